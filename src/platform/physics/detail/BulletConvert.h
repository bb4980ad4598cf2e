// Conversions between the engine's vector/quaternion types and Bullet's, for the adapter files only.
// Both sides use the same component layout and the same quaternion algebra (q * v * q^-1), so a
// rotation means the same on either side: the engine's left-handedness is a matter of how the axes
// are drawn, not of the numbers, and nothing is mirrored here.
#pragma once
#include <LinearMath/btQuaternion.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

#include <cmath>

#include "platform/math/Math.h"

namespace kx::physics_detail {

inline btVector3 ToBt(const Vector3& v) {
    return btVector3(v.x, v.y, v.z);
}
inline Vector3 FromBt(const btVector3& v) {
    return Vector3{v.x(), v.y(), v.z()};
}

// A zero or non-finite quaternion is taken as the identity so Bullet never sees NaN rotations.
inline btQuaternion ToBt(const Quaternion& q) {
    btQuaternion r(q.x, q.y, q.z, q.w);
    btScalar len2 = r.length2();
    if (!(len2 > btScalar(1e-12)) || !std::isfinite(len2)) return btQuaternion::getIdentity();
    return r / btSqrt(len2);
}
inline Quaternion FromBt(const btQuaternion& q) {
    return Quaternion{q.x(), q.y(), q.z(), q.w()};
}

}  // namespace kx::physics_detail
