// Plants around the eye, the far ground and the detail texture, without a GPU: plants stand on
// the ground, in the world's own places, at the asked density, never on steep slopes; each style
// grows its own; the far ground carries on from the terrain's edge.
#include "platform/render/Vegetation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

namespace kx {
namespace {

// A 100 x 100 m ground of 51 x 51 samples: gentle waves for x < 50, a steep ramp for x >= 60.
RenderGround Ground(GroundStyle style = GroundStyle::Meadow) {
    auto h = std::make_shared<std::vector<float>>();
    const int n = 51;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            const float x = static_cast<float>(c) * 2;
            h->push_back(x < 60 ? 1.0f + 0.3f * std::sin(x * 0.1f) * std::cos(static_cast<float>(r) * 0.2f)
                                : 1.0f + (x - 60) * 1.5f);
        }
    RenderGround g;
    g.heights = h;
    g.samples = n;
    g.origin = {-50, 10, -50};
    g.sizeX = g.sizeZ = 100;
    g.maxHeight = 70;
    g.style = style;
    return g;
}

TEST(Vegetation, PlantsStandOnTheGroundAtTheAskedDensity) {
    const RenderGround g = Ground();
    const float radius = 20, density = 1.5f;
    auto plants = Vegetation::Scatter(g, -20, 0, radius, density);
    // A meadow covers nine cells in ten of the grid (a disc of 20 m: ~1,700 plants).
    const float expected = 3.14159f * radius * radius * density * 0.92f;
    EXPECT_NEAR(static_cast<float>(plants.size()), expected, expected * 0.1f);
    int shrubs = 0;
    for (const auto& p : plants) {
        EXPECT_LE(std::hypot(p.x + 20, p.z), radius + 1e-3f);
        EXPECT_NEAR(p.y, g.origin.y + Vegetation::HeightAt(g, p.x, p.z), 1e-4f);
        EXPECT_GE(p.scale, 0.7f);
        EXPECT_LE(p.scale, 1.3f);
        shrubs += p.kind > 0.5f;
    }
    EXPECT_GT(shrubs, 0);
    EXPECT_LT(shrubs, static_cast<int>(plants.size()) / 10);
    // Half the density, about half the plants.
    auto sparse = Vegetation::Scatter(g, -20, 0, radius, density / 2);
    EXPECT_NEAR(static_cast<float>(sparse.size()), expected / 2, expected * 0.08f);
}

TEST(Vegetation, APlantKeepsItsPlaceWhenTheEyeMoves) {
    const RenderGround g = Ground();
    std::set<std::pair<int, int>> first;
    for (const auto& p : Vegetation::Scatter(g, -20, 0, 10, 1))
        if (std::hypot(p.x + 16, p.z) < 4) first.insert({std::lround(p.x * 1000), std::lround(p.z * 1000)});
    std::set<std::pair<int, int>> second;
    for (const auto& p : Vegetation::Scatter(g, -14, 2, 10, 1))
        if (std::hypot(p.x + 16, p.z) < 4) second.insert({std::lround(p.x * 1000), std::lround(p.z * 1000)});
    ASSERT_GT(first.size(), 20u);
    EXPECT_EQ(first, second);
}

TEST(Vegetation, NothingGrowsOnSteepSlopesOffTheGroundOrWithoutOne) {
    const RenderGround g = Ground();
    EXPECT_GT(Vegetation::SlopeAt(g, 30, 0), 0.4f);
    EXPECT_LT(Vegetation::SlopeAt(g, -30, 0), 0.05f);
    for (const auto& p : Vegetation::Scatter(g, 40, 0, 30, 1)) {
        EXPECT_LT(p.x, 12.0f);  // the ramp starts at x = 10
        EXPECT_LE(p.z, 50.0f);
        EXPECT_GE(p.x, -50.0f);
    }
    EXPECT_TRUE(Vegetation::Scatter(g, 500, 500, 30, 1).empty());
    EXPECT_TRUE(Vegetation::Scatter(RenderGround{}, 0, 0, 30, 1).empty());
    EXPECT_TRUE(Vegetation::Scatter(g, 0, 0, 30, 0).empty());
}

TEST(Vegetation, DesertAndSnowGrowSparseShrubs) {
    const size_t meadow = Vegetation::Scatter(Ground(GroundStyle::Meadow), -20, 0, 20, 1).size();
    for (GroundStyle style : {GroundStyle::Desert, GroundStyle::Snow}) {
        auto plants = Vegetation::Scatter(Ground(style), -20, 0, 20, 1);
        EXPECT_GT(plants.size(), 0u);
        EXPECT_LT(plants.size(), meadow / 4);
    }
}

TEST(Vegetation, FarGroundRunsFromTheTerrainsEdgeToTheHorizon) {
    const RenderGround g = Ground(GroundStyle::Snow);
    MeshData ring = Vegetation::HorizonRing(g, 4000);
    ASSERT_FALSE(ring.indices.empty());
    EXPECT_EQ(ring.positions.size(), ring.normals.size());
    // Its inner edge is the terrain's edge, in the terrain's local space.
    int onEdge = 0;
    for (const auto& p : ring.positions) {
        const bool edge = (std::fabs(p[0]) < 1e-3f || std::fabs(p[0] - 100) < 1e-3f || std::fabs(p[2]) < 1e-3f ||
                           std::fabs(p[2] - 100) < 1e-3f) &&
                          p[0] > -1e-3f && p[0] < 100.001f && p[2] > -1e-3f && p[2] < 100.001f;
        if (!edge) continue;
        ++onEdge;
        EXPECT_NEAR(p[1], Vegetation::HeightAt(g, p[0] + g.origin.x, p[2] + g.origin.z), 1e-3f);
    }
    EXPECT_GE(onEdge, 100);
    EXPECT_GT(ring.boundsMax[0], 4000.0f);
    EXPECT_LT(ring.boundsMin[2], -3900.0f);
    // Every face looks up (the camera sees it from above), and mountains rise behind the snow.
    for (size_t t = 0; t + 2 < ring.indices.size(); t += 3) {
        const auto& a = ring.positions[ring.indices[t]];
        const auto& b = ring.positions[ring.indices[t + 1]];
        const auto& c = ring.positions[ring.indices[t + 2]];
        const float ny = (b[2] - a[2]) * (c[0] - a[0]) - (b[0] - a[0]) * (c[2] - a[2]);
        ASSERT_GT(ny, 0) << t;
    }
    EXPECT_GT(ring.boundsMax[1], 60.0f);
    EXPECT_TRUE(Vegetation::HorizonRing(RenderGround{}, 4000).indices.empty());
}

TEST(Vegetation, DetailTextureTilesAndVaries) {
    auto t = Vegetation::DetailTexture(64, 5);
    ASSERT_EQ(t->width(), 64);
    EXPECT_TRUE(t->repeat);
    const auto& px = t->pixels();
    auto at = [&](int x, int y, int ch) { return static_cast<int>(px[(static_cast<size_t>(y) * 64 + x) * 4 + ch]); };
    for (int ch = 0; ch < 4; ++ch) {
        // Across the seam the change is like that between any two neighbours.
        double seam = 0, inside = 0;
        int lo = 255, hi = 0;
        for (int y = 0; y < 64; ++y) {
            seam += std::abs(at(63, y, ch) - at(0, y, ch)) + std::abs(at(y, 63, ch) - at(y, 0, ch));
            inside += std::abs(at(31, y, ch) - at(32, y, ch)) + std::abs(at(y, 31, ch) - at(y, 32, ch));
            for (int x = 0; x < 64; ++x) lo = std::min(lo, at(x, y, ch)), hi = std::max(hi, at(x, y, ch));
        }
        EXPECT_LT(seam, inside * 2.5 + 64) << "channel " << ch;
        EXPECT_GT(hi - lo, 60) << "channel " << ch;
    }
}

}  // namespace
}  // namespace kx
