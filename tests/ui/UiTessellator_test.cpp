// Part-filled image geometry and UI batching.
#include "platform/ui/UiTessellator.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kx {
namespace {

using Tris = std::vector<std::array<float, 2>>;

// Checks fill shapes by their area and bounds instead of their exact triangles, so the tessellator
// may cut a shape in another way and still pass. Area and Bounds reduce a triangle list to numbers
// in the unit square, with y pointing down, for the linear, radial and limit cases. The last test
// goes through a draw list instead and looks at the vertices and batches that come out.
double Area(const Tris& t) {
    double a = 0;
    for (size_t i = 0; i < t.size(); i += 3) {
        // Half the cross product of two edges. The absolute value is taken per triangle, so
        // winding does not matter and opposite windings cannot cancel: (0,0), (1,0), (1,1) gives
        // 0.5.
        a += std::fabs((t[i + 1][0] - t[i][0]) * (t[i + 2][1] - t[i][1]) -
                       (t[i + 2][0] - t[i][0]) * (t[i + 1][1] - t[i][1])) / 2.0;
    }
    return a;
}

// Starts inside out, so the first point in the unit square sets both corners. An empty list stays
// at x0 = 1, x1 = 0.
struct Extent {
    float x0 = 1, y0 = 1, x1 = 0, y1 = 0;
};
Extent Bounds(const Tris& t) {
    Extent e;
    for (auto& p : t) {
        e.x0 = std::min(e.x0, p[0]);
        e.y0 = std::min(e.y0, p[1]);
        e.x1 = std::max(e.x1, p[0]);
        e.y1 = std::max(e.y1, p[1]);
    }
    return e;
}

TEST(UiTessellator, LinearFillsCoverTheirShareFromTheOrigin) {
    struct Case {
        FillMethod method;
        int origin;
        Extent expected;  // unit square, y down
    };
    // Origin 1 of a horizontal fill grows from the right edge, so 0.3 starts at 1 - 0.3 = 0.7.
    // With y down, the bottom share likewise starts at y = 0.7.
    const Case cases[] = {
        {FillMethod::Horizontal, 0, {0, 0, 0.3f, 1}},
        {FillMethod::Horizontal, 1, {0.7f, 0, 1, 1}},
        {FillMethod::Vertical, 0, {0, 0.7f, 1, 1}},  // bottom
        {FillMethod::Vertical, 1, {0, 0, 1, 0.3f}},  // top
    };
    for (const Case& c : cases) {
        Tris t = UiTessellator::FillTriangles(c.method, 0.3f, c.origin, true);
        // Area alone would accept the right amount in the wrong place, so the bounds are checked
        // as well.
        EXPECT_NEAR(Area(t), 0.3, 1e-6);
        Extent e = Bounds(t);
        EXPECT_NEAR(e.x0, c.expected.x0, 1e-6);
        EXPECT_NEAR(e.y0, c.expected.y0, 1e-6);
        EXPECT_NEAR(e.x1, c.expected.x1, 1e-6);
        EXPECT_NEAR(e.y1, c.expected.y1, 1e-6);
    }
}

TEST(UiTessellator, RadialFillSweepsFromItsOriginInItsDirection) {
    // At multiples of an eighth the sweep ends on a corner or an edge midpoint, where the share of
    // area equals the share of angle. At 0.999 the missing sliver is about 0.0008 and not 0.001,
    // which the wider tolerance covers.
    for (float amount : {0.125f, 0.25f, 0.5f, 0.625f, 0.75f, 0.999f}) {
        EXPECT_NEAR(Area(UiTessellator::FillTriangles(FillMethod::Radial360, amount, 0, true)), amount, 2e-3)
            << amount;
    }
    // A quarter clockwise from the bottom is the lower-left quarter (y down); counter-clockwise
    // the lower-right one; from the top clockwise the upper-right one.
    Extent cw = Bounds(UiTessellator::FillTriangles(FillMethod::Radial360, 0.25f, 0, true));
    EXPECT_NEAR(cw.x0, 0, 1e-6);
    EXPECT_NEAR(cw.x1, 0.5, 1e-6);
    EXPECT_NEAR(cw.y0, 0.5, 1e-6);
    Extent ccw = Bounds(UiTessellator::FillTriangles(FillMethod::Radial360, 0.25f, 0, false));
    EXPECT_NEAR(ccw.x0, 0.5, 1e-6);
    EXPECT_NEAR(ccw.x1, 1, 1e-6);
    EXPECT_NEAR(ccw.y0, 0.5, 1e-6);
    // Origin 2 starts the sweep at the top, where origin 0 starts at the bottom.
    Extent top = Bounds(UiTessellator::FillTriangles(FillMethod::Radial360, 0.25f, 2, true));
    EXPECT_NEAR(top.x0, 0.5, 1e-6);
    EXPECT_NEAR(top.y1, 0.5, 1e-6);
}

TEST(UiTessellator, EmptyAndFullFills) {
    for (FillMethod m : {FillMethod::Horizontal, FillMethod::Vertical, FillMethod::Radial360}) {
        EXPECT_TRUE(UiTessellator::FillTriangles(m, 0.0f, 0, true).empty());
        EXPECT_TRUE(UiTessellator::FillTriangles(m, -1.0f, 0, true).empty());
        // NaN fails every ordered comparison, so it needs a check of its own beside zero and
        // negative amounts.
        EXPECT_TRUE(UiTessellator::FillTriangles(m, std::nanf(""), 0, true).empty());
        // Amounts above 1 are held to the full square.
        EXPECT_NEAR(Area(UiTessellator::FillTriangles(m, 1.5f, 0, true)), 1.0, 1e-6);
    }
    // With no fill method the amount is ignored, and even 0 draws the whole square.
    EXPECT_NEAR(Area(UiTessellator::FillTriangles(FillMethod::None, 0.0f, 0, true)), 1.0, 1e-6);
}

TEST(UiTessellator, BuildMapsToRectanglesAndBatchesByTexture) {
    UiDrawList list;
    list.AddQuad({10, 20, 100, 50}, {1, 0, 0, 1});
    list.AddQuad({0, 0, 5, 5}, {0, 1, 0, 1});
    auto picture = std::make_shared<const TextureData>(2, 2);
    UiQuad filled;
    filled.rect = {200, 100, 40, 40};
    filled.texture = picture;
    filled.fillMethod = FillMethod::Horizontal;
    filled.fillAmount = 0.5f;
    list.AddQuad(filled);
    // The test still runs without the font; the text then adds no batch and two are expected.
    bool haveFont = TrueTypeFont::Default(FontStyle::Bold) != nullptr;
    TextStyle style;
    style.font = FontStyle::Bold;
    style.size = 16;
    list.AddText({0, 0, 300, 40}, "Coins 250", style, {1, 1, 0, 1});

    std::vector<UiVertex> verts;
    std::vector<UiBatch> batches;
    UiTessellator::Build(list, &verts, &batches);
    ASSERT_EQ(batches.size(), haveFont ? 3u : 2u);
    EXPECT_EQ(batches[0].texture, nullptr);
    EXPECT_EQ(batches[0].vertexCount, 12u);  // the two flat quads share one batch
    // Corner 0 is the top left and corner 2 the bottom right: 10 + 100 = 110 and 20 + 50 = 70.
    EXPECT_FLOAT_EQ(verts[0].x, 10);
    EXPECT_FLOAT_EQ(verts[0].y, 20);
    EXPECT_FLOAT_EQ(verts[2].x, 110);
    EXPECT_FLOAT_EQ(verts[2].y, 70);
    EXPECT_EQ(batches[1].texture, picture);
    float maxX = 0, maxU = 0;
    for (size_t i = 0; i < batches[1].vertexCount; ++i) {
        // firstVertex indexes the one vertex array that all batches share.
        maxX = std::max(maxX, verts[batches[1].firstVertex + i].x);
        maxU = std::max(maxU, verts[batches[1].firstVertex + i].u);
    }
    // Half of the 40-wide quad at x = 200 ends at 220. u stops at 0.5 too, so the picture is cut
    // off and not squeezed.
    EXPECT_FLOAT_EQ(maxX, 220);
    EXPECT_FLOAT_EQ(maxU, 0.5f);
    if (haveFont) {
        EXPECT_NE(batches[2].texture, nullptr);
        EXPECT_EQ(batches[2].vertexCount, 8u * 6u);  // eight visible glyphs, the space draws nothing
        // The last batch ends exactly where the array does, so no vertex is left without a batch.
        EXPECT_EQ(batches[2].firstVertex + batches[2].vertexCount, verts.size());
    }
}

}  // namespace
}  // namespace kx
