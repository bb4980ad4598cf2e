// Quaternion maths. Angles and interpolation weights are worked in double where float would lose
// the small angles that aiming and camera smoothing care about.
#include "platform/math/Quaternion.h"

#include <algorithm>
#include <cmath>

namespace kx {

namespace {

constexpr double kDeg2Rad = 3.14159265358979323846 / 180.0;
constexpr double kRad2Deg = 180.0 / 3.14159265358979323846;

Quaternion FromDoubles(double x, double y, double z, double w) {
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), static_cast<float>(w)};
}

// Maps an angle in degrees into [0, 360), after rounding to float so that values just below 360
// that round up do not escape the range.
float WrapDegrees(double deg) {
    double wrapped = std::fmod(deg, 360.0);
    if (wrapped < 0) wrapped += 360.0;
    float f = static_cast<float>(wrapped);
    if (f >= 360.0f) f -= 360.0f;
    if (f == 0.0f) f = 0.0f;  // no negative zero
    return f;
}

}  // namespace

Quaternion operator*(Quaternion a, Quaternion b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Vector3 operator*(Quaternion q, Vector3 v) {
    // v' = v + w t + u x t with t = 2 (u x v), u the vector part; valid for unit q.
    Vector3 u(q.x, q.y, q.z);
    Vector3 t = 2.0f * Vector3::Cross(u, v);
    return v + q.w * t + Vector3::Cross(u, t);
}

bool operator==(Quaternion a, Quaternion b) { return std::fabs(Quaternion::Dot(a, b)) > 1.0f - 1e-6f; }

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
    double hx = xDeg * kDeg2Rad * 0.5, hy = yDeg * kDeg2Rad * 0.5, hz = zDeg * kDeg2Rad * 0.5;
    double sx = std::sin(hx), cx = std::cos(hx);
    double sy = std::sin(hy), cy = std::cos(hy);
    double sz = std::sin(hz), cz = std::cos(hz);
    // qy * qx * qz expanded.
    double x = cy * sx * cz + sy * cx * sz;
    double y = sy * cx * cz - cy * sx * sz;
    double z = cy * cx * sz - sy * sx * cz;
    double w = cy * cx * cz + sy * sx * sz;
    return FromDoubles(x, y, z, w);
}

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
    double len = std::sqrt(double(axis.x) * axis.x + double(axis.y) * axis.y + double(axis.z) * axis.z);
    if (len < 1e-20) return identity();
    double half = degrees * kDeg2Rad * 0.5;
    double s = std::sin(half) / len;
    return FromDoubles(axis.x * s, axis.y * s, axis.z * s, std::cos(half));
}

Quaternion Quaternion::FromBasis(Vector3 r, Vector3 u, Vector3 f) {
    // Rotation matrix with columns r, u, f; m[row][col]. Float is plenty here (the result is
    // normalised, and every creature turns this way each frame): one square root, one division.
    const float m00 = r.x, m10 = r.y, m20 = r.z;
    const float m01 = u.x, m11 = u.y, m21 = u.z;
    const float m02 = f.x, m12 = f.y, m22 = f.z;
    const float trace = m00 + m11 + m22;
    float x, y, z, w;
    if (trace > 0) {
        const float root = std::sqrt(trace + 1.0f), k = 0.5f / root;
        w = 0.5f * root;
        x = (m21 - m12) * k;
        y = (m02 - m20) * k;
        z = (m10 - m01) * k;
    } else if (m00 > m11 && m00 > m22) {
        const float root = std::sqrt(1.0f + m00 - m11 - m22), k = 0.5f / root;
        w = (m21 - m12) * k;
        x = 0.5f * root;
        y = (m01 + m10) * k;
        z = (m02 + m20) * k;
    } else if (m11 > m22) {
        const float root = std::sqrt(1.0f + m11 - m00 - m22), k = 0.5f / root;
        w = (m02 - m20) * k;
        x = (m01 + m10) * k;
        y = 0.5f * root;
        z = (m12 + m21) * k;
    } else {
        const float root = std::sqrt(1.0f + m22 - m00 - m11), k = 0.5f / root;
        w = (m10 - m01) * k;
        x = (m02 + m20) * k;
        y = (m12 + m21) * k;
        z = 0.5f * root;
    }
    return Normalize({x, y, z, w});
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
    Vector3 f = forward.normalized();
    if (f == Vector3::zero()) return identity();
    Vector3 r = Vector3::Cross(up, f);
    if (r.sqrMagnitude() < 1e-12f) return FromToRotation(Vector3::forward(), f);
    r = r.normalized();
    Vector3 u = Vector3::Cross(f, r);
    return FromBasis(r, u, f);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
    Vector3 a = from.normalized(), b = to.normalized();
    if (a == Vector3::zero() || b == Vector3::zero()) return identity();
    float d = Vector3::Dot(a, b);
    if (d >= 1.0f - 1e-6f) return identity();
    if (d <= -1.0f + 1e-6f) {
        // Opposite directions: half a turn about any axis perpendicular to `from`.
        Vector3 axis = Vector3::Cross(Vector3::right(), a);
        if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up(), a);
        axis = axis.normalized();
        return {axis.x, axis.y, axis.z, 0.0f};
    }
    Vector3 c = Vector3::Cross(a, b);
    return Normalize({c.x, c.y, c.z, 1.0f + d});
}

Quaternion Quaternion::Inverse(Quaternion q) {
    float n = Dot(q, q);
    if (n <= 0.0f) return identity();
    return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
    // Angle of the relative rotation via atan2, which stays exact for small angles.
    Quaternion r = Inverse(a.normalized()) * b.normalized();
    double v = std::sqrt(double(r.x) * r.x + double(r.y) * r.y + double(r.z) * r.z);
    return static_cast<float>(2.0 * std::atan2(v, std::fabs(double(r.w))) * kRad2Deg);
}

Quaternion Quaternion::Normalize(Quaternion q) {
    // Float with one division in the usual range; double where the squares would leave float's.
    const float n2 = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (n2 > 1e-20f && n2 < 1e30f) {
        const float k = 1.0f / std::sqrt(n2);
        return {q.x * k, q.y * k, q.z * k, q.w * k};
    }
    double n = std::sqrt(double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z + double(q.w) * q.w);
    if (n < 1e-12) return identity();
    return FromDoubles(q.x / n, q.y / n, q.z / n, q.w / n);
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }

Quaternion Quaternion::LerpUnclamped(Quaternion a, Quaternion b, float t) {
    float sign = Dot(a, b) < 0.0f ? -1.0f : 1.0f;  // take the shorter arc
    float ta = 1.0f - t, tb = t * sign;
    return Normalize({a.x * ta + b.x * tb, a.y * ta + b.y * tb, a.z * ta + b.z * tb, a.w * ta + b.w * tb});
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) { return SlerpUnclamped(a, b, Mathf::Clamp01(t)); }

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
    a = a.normalized();
    b = b.normalized();
    double d = Dot(a, b);
    double sign = 1.0;
    if (d < 0) {  // take the shorter arc
        d = -d;
        sign = -1.0;
    }
    double wa, wb;
    if (d > 0.9999) {
        // Nearly the same rotation: sin(theta) is too small to divide by; linear is exact enough.
        wa = 1.0 - t;
        wb = t;
    } else {
        double theta = std::acos(std::min(d, 1.0));
        double s = std::sin(theta);
        wa = std::sin((1.0 - t) * theta) / s;
        wb = std::sin(t * theta) / s;
    }
    wb *= sign;
    return Normalize(FromDoubles(a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb,
                                 a.w * wa + b.w * wb));
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
    float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    float t = maxDegrees / angle;
    if (t >= 1.0f) return to;
    return SlerpUnclamped(from, to, t);
}

Vector3 Quaternion::eulerAngles() const {
    Quaternion q = normalized();
    double x = q.x, y = q.y, z = q.z, w = q.w;
    // Elements of the rotation matrix Ry * Rx * Rz (m[row][col]) that the angles come from:
    // m12 = -sin(ax), m02 = sin(ay)cos(ax), m22 = cos(ay)cos(ax), m10 = cos(ax)sin(az), m11 = cos(ax)cos(az).
    double m12 = 2.0 * (y * z - w * x);
    double m02 = 2.0 * (x * z + w * y);
    double m22 = 1.0 - 2.0 * (x * x + y * y);
    double m10 = 2.0 * (x * y + w * z);
    double m11 = 1.0 - 2.0 * (x * x + z * z);
    double cosX = std::sqrt(m02 * m02 + m22 * m22);
    double ax, ay, az;
    if (cosX > 1e-6) {
        ax = std::atan2(-m12, cosX);
        ay = std::atan2(m02, m22);
        az = std::atan2(m10, m11);
    } else {
        // Looking straight up or down: only y - z (or y + z) is defined; put it all in y.
        double m00 = 1.0 - 2.0 * (y * y + z * z);
        double m20 = 2.0 * (x * z - w * y);
        ax = m12 < 0 ? 3.14159265358979323846 / 2 : -3.14159265358979323846 / 2;
        ay = std::atan2(-m20, m00);
        az = 0.0;
    }
    return {WrapDegrees(ax * kRad2Deg), WrapDegrees(ay * kRad2Deg), WrapDegrees(az * kRad2Deg)};
}

void Quaternion::ToAngleAxis(float& degrees, Vector3& axis) const {
    Quaternion q = normalized();
    if (q.w < 0) q = {-q.x, -q.y, -q.z, -q.w};
    double s = std::sqrt(double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z);
    if (s < 1e-12) {
        degrees = 0.0f;
        axis = Vector3::right();
        return;
    }
    degrees = static_cast<float>(2.0 * std::atan2(s, double(q.w)) * kRad2Deg);
    axis = Vector3(static_cast<float>(q.x / s), static_cast<float>(q.y / s), static_cast<float>(q.z / s));
}

}  // namespace kx
