// Left-handed camera matrices and frustum culling.
#include "platform/render/CameraMath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kx {
namespace {

using M = CameraMath::Matrix;
using V = CameraMath::Vec3;

std::array<float, 4> Clip(const M& m, V p) {
    std::array<float, 4> r{};
    for (int row = 0; row < 4; ++row)
        r[row] = m[row] * p[0] + m[4 + row] * p[1] + m[8 + row] * p[2] + m[12 + row];
    return r;
}

TEST(CameraMath, PerspectiveLooksAlongPlusZWithRightAndUpOnScreen) {
    M proj = CameraMath::Perspective(60, 16.0f / 9.0f, 0.5f, 100);
    M view = CameraMath::View({0, 1, -10}, {0, 0, 0, 1});
    M vp = CameraMath::Multiply(proj, view);
    auto ndc = [&](V p) {
        auto c = Clip(vp, p);
        EXPECT_GT(c[3], 0) << "behind the camera";
        return V{c[0] / c[3], c[1] / c[3], c[2] / c[3]};
    };
    V centre = ndc({0, 1, 0});
    EXPECT_NEAR(centre[0], 0, 1e-6);
    EXPECT_NEAR(centre[1], 0, 1e-6);
    EXPECT_GT(ndc({1, 1, 0})[0], 0);  // +x is to the right
    EXPECT_GT(ndc({0, 2, 0})[1], 0);  // +y is up
    EXPECT_NEAR(ndc({0, 1, -9.5f})[2], -1, 1e-5);  // near plane
    EXPECT_NEAR(ndc({0, 1, 90})[2], 1, 1e-4);      // far plane
    // The top edge of the view at distance d is d * tan(fov / 2) above the axis.
    EXPECT_NEAR(ndc({0, 1 + 10 * std::tan(30.0f * 3.14159265f / 180), 0})[1], 1, 1e-4);
}

TEST(CameraMath, RotatedCameraAndFrustumCulling) {
    // A quarter turn about y turns the forward axis from +z to +x.
    const float s = std::sqrt(0.5f);
    M view = CameraMath::View({0, 0, 0}, {0, s, 0, s});
    M vp = CameraMath::Multiply(CameraMath::Perspective(60, 1, 0.3f, 100), view);
    CameraMath::Frustum f = CameraMath::FrustumOf(vp);
    EXPECT_TRUE(f.Intersects({10, 0, 0}, 0.5f));
    EXPECT_FALSE(f.Intersects({-10, 0, 0}, 0.5f));  // behind
    EXPECT_FALSE(f.Intersects({0, 0, 10}, 0.5f));   // far off to the side
    EXPECT_TRUE(f.Intersects({0, 0, 10}, 12.0f));   // a huge sphere reaches in
    EXPECT_FALSE(f.Intersects({150, 0, 0}, 1.0f));  // past the far plane
    EXPECT_TRUE(f.Intersects({0.1f, 0, 0}, 0.5f));  // straddling the near plane
}

TEST(CameraMath, ModelMatricesAndNormals) {
    M model = CameraMath::Trs({1, 2, 3}, {0, 0, 0, 1}, {2, 4, 1});
    V p = CameraMath::TransformPoint(model, {1, 1, 1});
    EXPECT_FLOAT_EQ(p[0], 3);
    EXPECT_FLOAT_EQ(p[1], 6);
    EXPECT_FLOAT_EQ(p[2], 4);
    V c;
    float r;
    CameraMath::TransformSphere(model, {0, 0, 0}, 0.5f, &c, &r);
    EXPECT_FLOAT_EQ(r, 2.0f);
    EXPECT_FLOAT_EQ(c[1], 2.0f);
    // Normals under a non-uniform scale get the inverse scale.
    auto n = CameraMath::NormalMatrix(model);
    EXPECT_FLOAT_EQ(n[0], 0.5f);
    EXPECT_FLOAT_EQ(n[4], 0.25f);
    EXPECT_FLOAT_EQ(n[8], 1.0f);
    EXPECT_GT(CameraMath::Determinant3(model), 0);
    EXPECT_LT(CameraMath::Determinant3(CameraMath::Trs({0, 0, 0}, {0, 0, 0, 1}, {-1, 1, 1})), 0);
    // View undoes the camera's own placement.
    const float s = std::sqrt(0.5f);
    M cam = CameraMath::Trs({4, 5, 6}, {s, 0, 0, s}, {1, 1, 1});
    M both = CameraMath::Multiply(CameraMath::View({4, 5, 6}, {s, 0, 0, s}), cam);
    M id = CameraMath::Identity();
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(both[i], id[i], 1e-5) << i;
}

}  // namespace
}  // namespace kx
