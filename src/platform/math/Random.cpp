// Random: the shared mt19937 and the mapping of its 32-bit output to ranges.
#include "platform/math/Random.h"

#include <algorithm>
#include <cmath>

namespace kx {

std::mt19937& Random::engine() {
    static std::mt19937 gen{std::random_device{}()};
    return gen;
}

void Random::InitState(uint32_t seed) { engine().seed(seed); }

float Random::value() {
    // Dividing by 2^32 - 1 makes both 0 and 1 reachable.
    return static_cast<float>(static_cast<double>(engine()()) / 4294967295.0);
}

float Random::Range(float min, float max) {
    double u = static_cast<double>(engine()()) / 4294967295.0;
    double v = static_cast<double>(min) + (static_cast<double>(max) - static_cast<double>(min)) * u;
    float lo = std::min(min, max), hi = std::max(min, max);
    return std::clamp(static_cast<float>(v), lo, hi);
}

int Random::Range(int min, int max) {
    if (min >= max) return min;
    // Unbiased: reject the top partial block of the 32-bit output (Lemire's threshold).
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - static_cast<int64_t>(min));
    uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
    uint64_t r;
    do {
        r = engine()();
    } while (r >= limit);
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(r % span));
}

Vector3 Random::onUnitSphere() {
    // Uniform height and longitude give a uniform direction (Archimedes).
    float z = Range(-1.0f, 1.0f);
    float phi = Range(0.0f, 2.0f * Mathf::PI);
    float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return {r * std::cos(phi), r * std::sin(phi), z};
}

Vector3 Random::insideUnitSphere() {
    Vector3 dir = onUnitSphere();
    return dir * std::cbrt(value());
}

Vector2 Random::insideUnitCircle() {
    float phi = Range(0.0f, 2.0f * Mathf::PI);
    float r = std::sqrt(value());
    return {r * std::cos(phi), r * std::sin(phi)};
}

}  // namespace kx
