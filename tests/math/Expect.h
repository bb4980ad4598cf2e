// Tolerant comparisons for maths tests, printing the values that differ.
#pragma once
#include <gtest/gtest.h>

#include "platform/math/Math.h"
#include "platform/math/TextForms.h"

namespace kx::test {

inline ::testing::AssertionResult Near(kx::Vector3 a, kx::Vector3 b, float tol = 1e-4f) {
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                                         << b.y << ", " << b.z << ")";
}

// Same rotation (q and -q count as equal), within `degrees`.
inline ::testing::AssertionResult SameRotation(kx::Quaternion a, kx::Quaternion b, float degrees = 0.01f) {
    float angle = kx::Quaternion::Angle(a, b);
    if (angle <= degrees) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rotations differ by " << angle << " degrees: (" << a.x << ", " << a.y
                                         << ", " << a.z << ", " << a.w << ") vs (" << b.x << ", " << b.y << ", "
                                         << b.z << ", " << b.w << ")";
}

}  // namespace kx::test
