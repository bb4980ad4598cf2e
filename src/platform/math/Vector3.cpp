// Out-of-line parts of Vector3.
#include "platform/math/Vector3.h"

#include <stdexcept>

namespace kx {

// Implements checked indexing, stepping, angles, projection and damped following for 3D vectors.
// Most functions are pure; SmoothDamp also updates the caller's velocity, which carries the motion
// from one step to the next. ProjectOnPlane builds on Project, SignedAngle on Angle, and
// SmoothDamp on ClampMagnitude.
float& Vector3::operator[](int i) {
    switch (i) {
        case 0: return x;
        case 1: return y;
        case 2: return z;
        default: throw std::out_of_range("Vector3 index out of range");
    }
}
float Vector3::operator[](int i) const { return const_cast<Vector3&>(*this)[i]; }

Vector3 Vector3::MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta) {
    Vector3 d = target - current;
    float dist = d.magnitude();
    if (dist <= maxDistanceDelta || dist == 0.0f) return target;
    return current + d / dist * maxDistanceDelta;
}

float Vector3::Angle(Vector3 from, Vector3 to) {
    // Work in double: the product of squared lengths underflows float for short vectors.
    double denom = std::sqrt(double(from.sqrMagnitude()) * double(to.sqrMagnitude()));
    // denom is the product of both lengths: two vectors 1e-6 long give 1e-12 and still get a real
    // angle.
    if (denom < 1e-15) return 0.0f;
    double c = std::clamp(double(Dot(from, to)) / denom, -1.0, 1.0);
    return static_cast<float>(std::acos(c) * (180.0 / 3.14159265358979323846));
}

// The axis only picks the sign: right to up is +90 around forward and -90 around back.
float Vector3::SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
    return Angle(from, to) * Mathf::Sign(Dot(axis, Cross(from, to)));
}

Vector3 Vector3::Project(Vector3 v, Vector3 onNormal) {
    float sq = Dot(onNormal, onNormal);
    if (sq < 1e-15f) return zero();
    // Dividing by the squared length lets onNormal have other lengths than 1: (2, 3, 0) onto (2,
    // 0, 0) gives 4 / 4, so (2, 0, 0).
    return onNormal * (Dot(v, onNormal) / sq);
}

// A zero normal projects to zero, which leaves v unchanged.
Vector3 Vector3::ProjectOnPlane(Vector3 v, Vector3 planeNormal) { return v - Project(v, planeNormal); }

Vector3 Vector3::Reflect(Vector3 inDirection, Vector3 inNormal) {
    // (1, -1, 0) off normal (0, 1, 0): the dot product is -1, so the result is (1, 1, 0).
    return inDirection - 2.0f * Dot(inNormal, inDirection) * inNormal;
}

Vector3 Vector3::ClampMagnitude(Vector3 v, float maxLength) {
    float sq = v.sqrMagnitude();
    if (sq > maxLength * maxLength) return v / std::sqrt(sq) * maxLength;
    return v;
}

Vector3 Vector3::SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime, float deltaTime,
                            float maxSpeed) {
    // Same critically damped step as Mathf::SmoothDamp, with the speed limit on the whole vector.
    if (!(deltaTime > 0.0f)) return current;
    // The floor keeps omega finite when smoothTime is zero or negative.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // Approximates exp(-x) without calling it: smoothTime 0.2 and deltaTime 0.1 give x = 1 and 1 /
    // 2.715, about 0.368.
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    // Kept because target is shifted below to match the limited change, while the overshoot test
    // needs the real one.
    const Vector3 originalTarget = target;
    Vector3 change = ClampMagnitude(current - target, maxSpeed * smoothTime);
    target = current - change;
    const Vector3 temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    Vector3 output = target + (change + temp) * decay;
    // Never overshoot the target.
    if (Dot(originalTarget - current, output - originalTarget) > 0.0f) {
        // Snapping also clears the velocity, so the next step does not carry on past the target.
        output = originalTarget;
        velocity = zero();
    }
    return output;
}

}  // namespace kx
