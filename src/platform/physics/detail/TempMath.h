// Stand-in vector and quaternion types for the physics interface until the engine's math library
// is in the tree; once platform/math/Math.h exists it is used instead and this file can go.
#pragma once

#if __has_include("platform/math/Math.h")
#include "platform/math/Math.h"
#else
namespace kx {

// Only what the physics interface needs: float members, brace-initialisable like the real types.
struct Vector3 {
    float x = 0, y = 0, z = 0;
};

struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
};

}  // namespace kx
#endif
