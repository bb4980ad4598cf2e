// Column-major 4x4 matrices for the renderer: left-handed view and perspective projection (the
// camera looks along its local +z) and frustum culling of bounding spheres.
#pragma once
#include <array>

namespace kx {

class CameraMath {
public:
    using Matrix = std::array<float, 16>;  // column-major: element (row r, column c) at [c * 4 + r]
    using Vec3 = std::array<float, 3>;
    using Quat = std::array<float, 4>;  // x, y, z, w

    // Planes (a, b, c, d) with a*x + b*y + c*z + d >= 0 inside, normals of unit length.
    struct Frustum {
        std::array<std::array<float, 4>, 6> planes;
        // False when the sphere lies wholly outside one plane.
        bool Intersects(const Vec3& center, float radius) const;
    };

    static Matrix Identity();
    static Matrix Multiply(const Matrix& a, const Matrix& b);  // a * b
    static Vec3 TransformPoint(const Matrix& m, const Vec3& p);
    // Translation * rotation * scale, the usual model matrix of a transform.
    static Matrix Trs(const Vec3& position, const Quat& rotation, const Vec3& scale);
    // The inverse of a camera's translation * rotation.
    static Matrix View(const Vec3& position, const Quat& rotation);
    // Vertical field of view in degrees; maps view-space z in [nearClip, farClip] to clip depth
    // [-1, 1] with w = z (objects in front have positive z).
    static Matrix Perspective(float fovDegrees, float aspect, float nearClip, float farClip);
    static Frustum FrustumOf(const Matrix& viewProjection);
    // A model matrix's bounding sphere in world space (radius scaled by the largest axis scale).
    static void TransformSphere(const Matrix& model, const Vec3& center, float radius, Vec3* worldCenter,
                                float* worldRadius);
    // Determinant of the upper 3x3 (negative for a mirrored transform, which flips winding).
    static float Determinant3(const Matrix& m);
    // The normal matrix: inverse transpose of the upper 3x3, as 9 floats column-major.
    static std::array<float, 9> NormalMatrix(const Matrix& m);
};

}  // namespace kx
