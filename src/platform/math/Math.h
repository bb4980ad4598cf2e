// The maths area's interface: vectors, colours, quaternions, matrices, scalar helpers, the random
// source and the text forms of numbers. Include this rather than the single headers.
#pragma once
#include "platform/math/Color.h"
#include "platform/math/Mathf.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Random.h"
#include "platform/math/TextForms.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/math/Vector4.h"
