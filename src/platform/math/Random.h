// The engine's one random source: a seedable std::mt19937 behind static helpers.
// Not thread-safe; use it from the main thread only.
#pragma once
#include <cstdint>
#include <random>

#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

namespace kx {

class Random {
public:
    // Restarts the sequence; the same seed gives the same draws on every platform (the mapping
    // from engine output to values is our own, not the standard library's distributions).
    // Until called, the engine is seeded from std::random_device.
    static void InitState(uint32_t seed);

    // Uniform in [min, max], both bounds included (also when min > max).
    static float Range(float min, float max);
    // Uniform in [min, max), upper bound excluded; an empty range (min >= max) yields min.
    static int Range(int min, int max);
    // Uniform in [0, 1], both bounds included.
    static float value();
    // Uniform point inside (or on) the unit sphere / circle; uniform direction on the sphere.
    static Vector3 insideUnitSphere();
    static Vector2 insideUnitCircle();
    static Vector3 onUnitSphere();
    // The engine itself, for std::shuffle and friends.
    static std::mt19937& engine();
};

}  // namespace kx
