// Matrix helpers for the renderer (kept here so drawing does not depend on the scene math types).
#include "platform/render/CameraMath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kx {
namespace {
// Builds the renderer's matrices and culls spheres with them, from arguments alone and without
// shared state. Matrices act on column vectors, so Multiply(a, b) applies b first and a projection
// times a view takes world points to clip space. FrustumOf cuts such a product into planes in
// world space. TransformSphere brings a model's sphere into that same space, where Intersects can
// test it.
float& At(CameraMath::Matrix& m, int row, int col) { return m[col * 4 + row]; }
float At(const CameraMath::Matrix& m, int row, int col) { return m[col * 4 + row]; }

// Rotation part of a unit quaternion as 3x3 (row, column).
void RotationOf(const CameraMath::Quat& q, float r[3][3]) {
    float x = q[0], y = q[1], z = q[2], w = q[3];
    float n = x * x + y * y + z * z + w * w;
    // Dividing by the squared length lets a quaternion that is not quite unit still give a pure
    // rotation. An all-zero one gives s = 0 and so the identity.
    float s = n > 0 ? 2.0f / n : 0.0f;
    r[0][0] = 1 - s * (y * y + z * z);
    r[0][1] = s * (x * y - z * w);
    r[0][2] = s * (x * z + y * w);
    r[1][0] = s * (x * y + z * w);
    r[1][1] = 1 - s * (x * x + z * z);
    r[1][2] = s * (y * z - x * w);
    r[2][0] = s * (x * z - y * w);
    r[2][1] = s * (y * z + x * w);
    r[2][2] = 1 - s * (x * x + y * y);
}
}  // namespace

CameraMath::Matrix CameraMath::Identity() {
    Matrix m{};
    m[0] = m[5] = m[10] = m[15] = 1;
    return m;
}

CameraMath::Matrix CameraMath::Multiply(const Matrix& a, const Matrix& b) {
    Matrix r{};
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += At(a, row, k) * At(b, k, col);
            At(r, row, col) = s;
        }
    return r;
}

CameraMath::Vec3 CameraMath::TransformPoint(const Matrix& m, const Vec3& p) {
    Vec3 r;
    // The bottom row is ignored and nothing is divided by w, so this suits model and view matrices
    // but not a projection.
    for (int row = 0; row < 3; ++row)
        r[row] = At(m, row, 0) * p[0] + At(m, row, 1) * p[1] + At(m, row, 2) * p[2] + At(m, row, 3);
    return r;
}

CameraMath::Matrix CameraMath::Trs(const Vec3& position, const Quat& rotation, const Vec3& scale) {
    float r[3][3];
    RotationOf(rotation, r);
    Matrix m = Identity();
    // Scaling whole columns applies the scale along the local axes, before the rotation.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) At(m, row, col) = r[row][col] * scale[col];
    for (int row = 0; row < 3; ++row) At(m, row, 3) = position[row];
    return m;
}

CameraMath::Matrix CameraMath::View(const Vec3& position, const Quat& rotation) {
    float r[3][3];
    RotationOf(rotation, r);
    Matrix m = Identity();
    // Inverse rotation is the transpose; then the camera position moves to the origin.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) At(m, row, col) = r[col][row];
    // The offset is the transposed rotation times the negated position. An unrotated camera at z =
    // -10 gets +10 here, so the world origin lies 10 in front of it.
    for (int row = 0; row < 3; ++row)
        At(m, row, 3) = -(r[0][row] * position[0] + r[1][row] * position[1] + r[2][row] * position[2]);
    return m;
}

CameraMath::Matrix CameraMath::Perspective(float fovDegrees, float aspect, float nearClip, float farClip) {
    // The limits keep the tangent below away from zero and from its pole at 90 degrees.
    fovDegrees = std::clamp(fovDegrees, 1.0f, 179.0f);
    // Written as a negated comparison so that NaN is replaced too, as in the farClip test.
    if (!(aspect > 0)) aspect = 1;
    nearClip = std::max(nearClip, 1e-4f);
    if (!(farClip > nearClip)) farClip = nearClip + 1;
    float f = 1.0f / std::tan(fovDegrees * std::numbers::pi_v<float> / 360.0f);
    Matrix m{};
    At(m, 0, 0) = f / aspect;
    At(m, 1, 1) = f;
    // With near 1 and far 3 these two terms are 2 and -3: z = 1 gives -1 / 1 = -1, and z = 3 gives
    // 3 / 3 = 1.
    At(m, 2, 2) = (farClip + nearClip) / (farClip - nearClip);
    At(m, 2, 3) = -2.0f * farClip * nearClip / (farClip - nearClip);
    At(m, 3, 2) = 1.0f;
    return m;
}

CameraMath::Frustum CameraMath::FrustumOf(const Matrix& vp) {
    Frustum f;
    auto row = [&](int r) { return std::array<float, 4>{At(vp, r, 0), At(vp, r, 1), At(vp, r, 2), At(vp, r, 3)}; };
    auto combine = [](std::array<float, 4> a, std::array<float, 4> b, float sign) {
        std::array<float, 4> p{a[0] + sign * b[0], a[1] + sign * b[1], a[2] + sign * b[2], a[3] + sign * b[3]};
        // With a unit normal the plane's value is a distance, which Intersects needs to compare it
        // with a radius.
        float len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        if (len > 0)
            for (float& v : p) v /= len;
        return p;
    };
    // A visible point satisfies -w <= x <= w, and likewise for y and z. Each half becomes a plane:
    // the w row plus or minus the axis row, at least 0.
    auto w = row(3);
    for (int axis = 0; axis < 3; ++axis) {
        f.planes[axis * 2] = combine(w, row(axis), 1.0f);
        f.planes[axis * 2 + 1] = combine(w, row(axis), -1.0f);
    }
    return f;
}

bool CameraMath::Frustum::Intersects(const Vec3& c, float radius) const {
    // A sphere that just touches a plane is kept. One outside near a corner may pass as well,
    // since no single plane rejects it; that costs a draw but hides nothing visible.
    for (const auto& p : planes)
        if (p[0] * c[0] + p[1] * c[1] + p[2] * c[2] + p[3] < -radius) return false;
    return true;
}

void CameraMath::TransformSphere(const Matrix& model, const Vec3& center, float radius, Vec3* worldCenter,
                                 float* worldRadius) {
    *worldCenter = TransformPoint(model, center);
    float maxScale2 = 0;
    for (int col = 0; col < 3; ++col) {
        // A column's length is that axis's scale; squares are compared so that one root at the end
        // is enough. Scales 1, 2 and 3 triple the radius.
        float s2 = 0;
        for (int row = 0; row < 3; ++row) s2 += At(model, row, col) * At(model, row, col);
        maxScale2 = std::max(maxScale2, s2);
    }
    *worldRadius = radius * std::sqrt(maxScale2);
}

float CameraMath::Determinant3(const Matrix& m) {
    return At(m, 0, 0) * (At(m, 1, 1) * At(m, 2, 2) - At(m, 1, 2) * At(m, 2, 1)) -
           At(m, 0, 1) * (At(m, 1, 0) * At(m, 2, 2) - At(m, 1, 2) * At(m, 2, 0)) +
           At(m, 0, 2) * (At(m, 1, 0) * At(m, 2, 1) - At(m, 1, 1) * At(m, 2, 0));
}

std::array<float, 9> CameraMath::NormalMatrix(const Matrix& m) {
    // Inverse transpose = cofactor matrix / determinant.
    float det = Determinant3(m);
    // A flattened transform has no inverse; it yields a zero matrix instead of infinities.
    float inv = std::fabs(det) > 1e-20f ? 1.0f / det : 0.0f;
    auto a = [&](int r, int c) { return At(m, r, c); };
    float cof[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // Taking the indices cyclically builds in the cofactor's sign, so no alternating
            // factor is needed. Row 0, column 1 gives a(1,2) * a(2,0) - a(1,0) * a(2,2).
            int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
            cof[r][c] = a(r1, c1) * a(r2, c2) - a(r1, c2) * a(r2, c1);
        }
    std::array<float, 9> n;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) n[c * 3 + r] = cof[r][c] * inv;
    return n;
}

}  // namespace kx
