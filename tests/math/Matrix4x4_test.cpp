// Matrix4x4: transforms, inverse and the OpenGL camera matrices in the left-handed world.
#include <gtest/gtest.h>

#include "math/Expect.h"
#include "platform/math/Math.h"

using namespace kx;
using kx::test::Near;

namespace {

// The tolerance is absolute and applies to each of the sixteen stored elements on its own, so
// large entries get no extra slack. It suits matrices whose entries stay small, such as the
// identity.
bool NearMatrix(const Matrix4x4& a, const Matrix4x4& b, float tol = 1e-4f) {
    for (int i = 0; i < 16; ++i)
        if (std::fabs(a.m[i] - b.m[i]) > tol) return false;
    return true;
}

}  // namespace

TEST(Matrix4x4, LayoutIsColumnMajor) {
    // The storage index is row + 4 * column, so t(0, 3) is m[12] and the translation fills m[12]
    // to m[14]. Row-major storage would put it at m[3], m[7] and m[11] instead.
    Matrix4x4 t = Matrix4x4::Translate({1, 2, 3});
    EXPECT_EQ(t.m[12], 1);
    EXPECT_EQ(t.m[13], 2);
    EXPECT_EQ(t.m[14], 3);
    EXPECT_EQ(t(0, 3), 1);
    EXPECT_EQ(t.GetColumn(3), Vector4(1, 2, 3, 1));
    // The first 1 is the unscaled x axis and the last is the x translation.
    EXPECT_EQ(t.GetRow(0), Vector4(1, 0, 0, 1));
    EXPECT_TRUE(Near(t.GetPosition(), {1, 2, 3}));
    EXPECT_TRUE(Matrix4x4::identity().isIdentity());
}

TEST(Matrix4x4, TrsScalesThenRotatesThenMoves) {
    const Vector3 pos(1, -2, 5), scale(2, 3, 0.5f);
    const Quaternion rot = Quaternion::Euler(30, -60, 10);
    Matrix4x4 trs = Matrix4x4::TRS(pos, rot, scale);
    const Vector3 points[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 2, 3}, {-4, 0.5f, 7}};
    for (Vector3 p : points) {
        // Worked out without any matrix: scale, then rotate, then add the position. This keeps the
        // check independent of the matrix product.
        Vector3 expected = pos + rot * Vector3::Scale(scale, p);
        EXPECT_TRUE(Near(trs.MultiplyPoint3x4(p), expected)) << FormatVector3(p);
        // MultiplyPoint also divides by w. The bottom row of a TRS matrix is (0, 0, 0, 1), so w
        // stays 1 and both point forms must agree.
        EXPECT_TRUE(Near(trs.MultiplyPoint(p), expected)) << FormatVector3(p);
        // A direction ignores the translation, so pos is missing from the expected value.
        EXPECT_TRUE(Near(trs.MultiplyVector(p), rot * Vector3::Scale(scale, p))) << FormatVector3(p);
    }
    EXPECT_TRUE(NearMatrix(trs, Matrix4x4::Translate(pos) * Matrix4x4::Rotate(rot) * Matrix4x4::Scale(scale)));
    // The right-hand factor acts first: (1, 1, 1) is doubled to (2, 2, 2), then moved to (3, 2,
    // 2).
    EXPECT_TRUE(Near((Matrix4x4::Translate({1, 0, 0}) * Matrix4x4::Scale({2, 2, 2})).MultiplyPoint({1, 1, 1}),
                     {3, 2, 2}));
    // With the factors swapped, the point moves to (2, 1, 1) before doubling, which also doubles
    // the offset and gives (4, 2, 2).
    EXPECT_TRUE(Near((Matrix4x4::Scale({2, 2, 2}) * Matrix4x4::Translate({1, 0, 0})).MultiplyPoint({1, 1, 1}),
                     {4, 2, 2}));
}

TEST(Matrix4x4, RotateMatchesQuaternionRotation) {
    // The single-axis turns show a swapped axis or sign at once; the last two mix all three
    // angles.
    const Vector3 eulers[] = {{90, 0, 0}, {0, 90, 0}, {0, 0, 90}, {12, 34, 56}, {-80, 170, -5}};
    for (Vector3 e : eulers) {
        Quaternion q = Quaternion::Euler(e);
        Matrix4x4 r = Matrix4x4::Rotate(q);
        for (Vector3 v : {Vector3::forward(), Vector3::right(), Vector3::up(), Vector3(1, -2, 3)})
            EXPECT_TRUE(Near(r.MultiplyVector(v), q * v)) << FormatVector3(e) << " on " << FormatVector3(v);
    }
}

TEST(Matrix4x4, InverseTransposeAndDeterminant) {
    Matrix4x4 m = Matrix4x4::TRS({3, -1, 2}, Quaternion::Euler(20, 40, 60), {2, 0.5f, 4});
    EXPECT_TRUE(NearMatrix(m * m.inverse(), Matrix4x4::identity()));
    EXPECT_TRUE(NearMatrix(m.inverse() * m, Matrix4x4::identity()));
    // Rotation and translation leave the determinant alone, so it is the product of the scales: 2
    // * 0.5 * 4 = 4.
    EXPECT_NEAR(m.determinant(), 4.0f, 1e-4f);
    // A perspective matrix does not end in the row (0, 0, 0, 1), so a shortcut inverse meant for
    // affine transforms would fail here.
    Matrix4x4 p = Matrix4x4::Perspective(60, 1.5f, 0.3f, 1000);
    EXPECT_TRUE(NearMatrix(p * p.inverse(), Matrix4x4::identity()));
    EXPECT_TRUE(m.inverse().MultiplyPoint(m.MultiplyPoint({1, 2, 3})) == Vector3(1, 2, 3) ||
                Near(m.inverse().MultiplyPoint(m.MultiplyPoint({1, 2, 3})), {1, 2, 3}));
    // Singular: zero matrix rather than infinities.
    Matrix4x4 flat = Matrix4x4::Scale({1, 0, 1});
    EXPECT_EQ(flat.inverse(), Matrix4x4::zero());
    Matrix4x4 t = m.transpose();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(t(r, c), m(c, r));
    EXPECT_EQ(t.transpose(), m);
}

TEST(Matrix4x4, CameraSeesWhatIsInFront) {
    const float nearZ = 0.3f, farZ = 100.0f;
    const Matrix4x4 proj = Matrix4x4::Perspective(60, 16.0f / 9.0f, nearZ, farZ);
    const Vector3 eye(0, 0, -10);
    const Matrix4x4 view = Matrix4x4::LookAt(eye, Vector3::zero());
    // The view sits on the right because it must act first: world to eye space, then eye to clip
    // space.
    const Matrix4x4 vp = proj * view;

    // The eye sits at the origin of eye space; the target lies down -z at its distance.
    EXPECT_TRUE(Near(view.MultiplyPoint3x4(eye), Vector3::zero()));
    // The camera looks along world +z, but eye space looks down -z, so a point 10 units ahead
    // reads as z = -10.
    EXPECT_TRUE(Near(view.MultiplyPoint3x4(Vector3::zero()), {0, 0, -10}));

    struct Case {
        Vector3 world;
        bool visible;
        int sx, sy;  // expected sign of NDC x and y (0 = centre)
    };
    // At distance 10, tan(30) gives a half extent of about 5.77, or 10.26 when stretched by 16:9,
    // so x = 1 is inside and x = 30 is outside. World z = 95 lies 105 from the eye, beyond farZ =
    // 100.
    const Case cases[] = {
        {{0, 0, 0}, true, 0, 0},      {{1, 0, 0}, true, 1, 0},     {{-1, 0, 0}, true, -1, 0},
        {{0, 1, 0}, true, 0, 1},      {{0, -1, 0}, true, 0, -1},   {{0, 0, 50}, true, 0, 0},
        {{0, 0, -20}, false, 0, 0},   // behind the camera
        {{0, 0, 95}, false, 0, 0},    // past the far plane
        {{30, 0, 0}, false, 1, 0},    // outside the side of the frustum
    };
    for (const Case& c : cases) {
        Vector4 clip = vp * Vector4(c.world, 1);
        // The test is made before the divide: |x| <= w means the same as x / w lying in -1..1 once
        // w is positive. The point at z = -20 is 10 behind the eye and has a negative w, so it is
        // rejected.
        bool inside = clip.w > 0 && std::fabs(clip.x) <= clip.w && std::fabs(clip.y) <= clip.w &&
                      std::fabs(clip.z) <= clip.w;
        EXPECT_EQ(inside, c.visible) << FormatVector3(c.world);
        // Dividing by a negative w would flip the signs of x and y, so sx and sy are not checked
        // for the point behind the camera.
        if (clip.w > 0) {
            float nx = clip.x / clip.w, ny = clip.y / clip.w;
            if (c.sx == 0) EXPECT_NEAR(nx, 0, 1e-5f) << FormatVector3(c.world);
            else EXPECT_EQ(nx > 0, c.sx > 0) << FormatVector3(c.world);
            if (c.sy == 0) EXPECT_NEAR(ny, 0, 1e-5f) << FormatVector3(c.world);
            else EXPECT_EQ(ny > 0, c.sy > 0) << FormatVector3(c.world);
        }
    }
    // Depth runs -1 at the near plane to +1 at the far plane.
    EXPECT_NEAR(vp.MultiplyPoint(eye + Vector3(0, 0, nearZ)).z, -1, 1e-4f);
    // The far plane lies at world z = -10 + 100 = 90, and MultiplyPoint has already divided by w.
    EXPECT_NEAR(vp.MultiplyPoint(eye + Vector3(0, 0, farZ)).z, 1, 1e-3f);
}

TEST(Matrix4x4, TurnedCameraKeepsItsRightOnTheRightOfTheScreen) {
    // Looking along +x, the camera's right is -z in the left-handed world.
    const Matrix4x4 vp = Matrix4x4::Perspective(60, 1, 0.1f, 100) * Matrix4x4::LookAt({0, 0, 0}, {10, 0, 0});
    Vector4 right = vp * Vector4(10, 0, -1, 1);
    // The sign check below only means something with a positive w, so the test stops here if the
    // point is not in front.
    ASSERT_GT(right.w, 0);
    EXPECT_GT(right.x / right.w, 0);
    Vector4 above = vp * Vector4(10, 1, 0, 1);
    EXPECT_GT(above.y / above.w, 0);
    Vector4 behind = vp * Vector4(-10, 0, 0, 1);
    EXPECT_LT(behind.w, 0);
    // The view of a transform's camera equals the inverse of its pose with z flipped.
    Quaternion rot = Quaternion::LookRotation({1, -0.5f, 2});
    Vector3 eye(4, 3, -2);
    // LookAt is given no up vector here, so it cannot know of any roll. rot must therefore be
    // level, as LookRotation without an up vector makes it, or the two matrices would differ.
    Matrix4x4 view = Matrix4x4::LookAt(eye, eye + rot * Vector3::forward());
    Matrix4x4 fromPose = Matrix4x4::Scale({1, 1, -1}) * Matrix4x4::TRS(eye, rot, Vector3::one()).inverse();
    EXPECT_TRUE(NearMatrix(view, fromPose));
}

TEST(Matrix4x4, OrthoMapsTheBoxOntoClipSpace) {
    // Each axis maps linearly, for example x to 2 * x / 1280 - 1: 0 gives -1, 640 gives 0 and 1280
    // gives 1. The points use z = 0, the middle of the -1..1 depth range, so depth stays 0.
    Matrix4x4 o = Matrix4x4::Ortho(0, 1280, 0, 720, -1, 1);
    EXPECT_TRUE(Near(o.MultiplyPoint({0, 0, 0}), {-1, -1, 0}));
    EXPECT_TRUE(Near(o.MultiplyPoint({1280, 720, 0}), {1, 1, 0}));
    EXPECT_TRUE(Near(o.MultiplyPoint({640, 360, 0}), {0, 0, 0}));
}
