// The scene area's interface: objects, components, behaviours, time, sequences, scenes, reflection.
#pragma once
#include "platform/math/Math.h"
#include "platform/scene/Assets.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Coroutine.h"
#include "platform/scene/JsonDocument.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/SceneBuilder.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"
