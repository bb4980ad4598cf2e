// Procedural meshes: sizes, normals, winding and closedness; heightfield terrain.
#include "platform/render/MeshData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace kx {
namespace {

using F3 = MeshData::Float3;

// Judges generated meshes by their geometry instead of comparing them with stored vertex lists.
// The small vector helpers feed two measures: ExpectWellFormed checks array sizes, index range,
// unit normals and winding, and SignedVolume checks that a solid is closed and faces outwards. The
// primitives and the heightfield go through the first, and the primitives with a volume also
// through the second. Exact counts, positions and slopes are then checked on shapes small enough
// to work out by hand.
F3 Sub(F3 a, F3 b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
F3 Cross(F3 a, F3 b) { return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}; }
float Dot(F3 a, F3 b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Signed volume by the divergence theorem: positive only when every face winds outwards, and
// equal to the solid's volume only when the surface is closed.
double SignedVolume(const MeshData& m) {
    // Each triangle forms a tetrahedron with the origin, of signed volume a . (b x c) / 6. On a
    // closed surface the parts outside the solid cancel out.
    double v = 0;
    for (size_t i = 0; i < m.indices.size(); i += 3) {
        F3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]], c = m.positions[m.indices[i + 2]];
        v += Dot(a, Cross(b, c)) / 6.0;
    }
    return v;
}

// The order matters: sizes and index range are checked before the winding loop uses the indices. A
// failed ASSERT leaves only this function, and the calling test carries on.
void ExpectWellFormed(const MeshData& m) {
    ASSERT_EQ(m.positions.size(), m.normals.size());
    ASSERT_EQ(m.positions.size(), m.uvs.size());
    ASSERT_EQ(m.indices.size() % 3, 0u);
    for (uint32_t i : m.indices) ASSERT_LT(i, m.positions.size());
    for (const F3& n : m.normals) ASSERT_NEAR(std::sqrt(Dot(n, n)), 1.0, 1e-5);
    // Winding rule: cross(b - a, c - a) points the way the vertex normals do.
    for (size_t i = 0; i < m.indices.size(); i += 3) {
        uint32_t a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
        F3 face = Cross(Sub(m.positions[b], m.positions[a]), Sub(m.positions[c], m.positions[a]));
        // The three normals are summed without dividing, since only the sign of the dot product is
        // used.
        F3 n{m.normals[a][0] + m.normals[b][0] + m.normals[c][0], m.normals[a][1] + m.normals[b][1] + m.normals[c][1],
             m.normals[a][2] + m.normals[b][2] + m.normals[c][2]};
        // The comparison is strict, so a triangle with no area fails too: its cross product is
        // zero.
        ASSERT_GT(Dot(face, n), 0) << "triangle " << i / 3;
    }
}

struct PrimitiveCase {
    const char* name;
    F3 min, max;
    double volume;  // 0 for the open plane
};

TEST(MeshData, PrimitivesHaveEngineSizesOutwardFacesAndClosedSurfaces) {
    const double pi = std::numbers::pi;
    // The capsule is a cylinder of radius 0.5 and height 1 plus two half spheres, 2 high in total.
    // The cylinder is 2 high by itself, hence pi * 0.25 * 2.
    const PrimitiveCase cases[] = {
        {"cube", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, 1.0},
        {"sphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, 4.0 / 3.0 * pi * 0.125},
        {"capsule", {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}, pi * 0.25 + 4.0 / 3.0 * pi * 0.125},
        {"cylinder", {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}, pi * 0.25 * 2.0},
        {"plane", {-5.0f, 0.0f, -5.0f}, {5.0f, 0.0f, 5.0f}, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PrimitiveType type;
        // This fills in type, which has no value before, so a failure must end the test here.
        ASSERT_TRUE(MeshData::PrimitiveFromName(c.name, &type));
        MeshData m = MeshData::Primitive(type);
        ExpectWellFormed(m);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(m.boundsMin[k], c.min[k], 1e-5);
            EXPECT_NEAR(m.boundsMax[k], c.max[k], 1e-5);
        }
        // Tessellated round shapes are a little smaller than the exact solid.
        if (c.volume > 0) {
            // The margin is relative: the sphere's 0.5236 may be off by about 0.0157.
            EXPECT_NEAR(SignedVolume(m), c.volume, c.volume * 0.03);
        }
        // The bounding sphere may not exceed the one around the box, for the cube sqrt(3) / 2 =
        // 0.866, and the loop below checks that it still holds every vertex.
        float halfDiagonal = 0.5f * std::sqrt(Dot(Sub(c.max, c.min), Sub(c.max, c.min)));
        EXPECT_LE(m.sphereRadius, halfDiagonal + 1e-5f);
        for (const F3& p : m.positions) {
            F3 d = Sub(p, m.sphereCenter);
            EXPECT_LE(std::sqrt(Dot(d, d)), m.sphereRadius + 1e-5f);
        }
    }
    PrimitiveType unused;
    EXPECT_FALSE(MeshData::PrimitiveFromName("torus", &unused));
}

TEST(MeshData, CubeAndPlaneVertexCounts) {
    MeshData cube = MeshData::Cube();
    EXPECT_EQ(cube.positions.size(), 24u);  // faces keep their own vertices for flat normals
    // Six faces of two triangles with three indices each; the vertices are 6 * 4.
    EXPECT_EQ(cube.indices.size(), 36u);
    MeshData plane = MeshData::Plane();
    // 11 x 11 vertices span 10 x 10 cells of two triangles, which makes 200.
    EXPECT_EQ(plane.positions.size(), 121u);
    EXPECT_EQ(plane.triangleCount(), 200u);
    for (const F3& n : plane.normals) EXPECT_EQ(n[1], 1.0f);
}

TEST(MeshData, SphereNormalsPointAwayFromCentre) {
    MeshData s = MeshData::Sphere(16, 8);
    for (size_t i = 0; i < s.positions.size(); ++i) {
        const F3& p = s.positions[i];
        EXPECT_NEAR(std::sqrt(Dot(p, p)), 0.5, 1e-5);
        // With radius 0.5 the unit normal is p / 0.5, which is p * 2.
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(s.normals[i][k], p[k] * 2.0f, 1e-5);
    }
}

TEST(MeshData, HeightfieldFollowsGridAndSlopes) {
    // 4 x 3 samples over 6 m x 4 m: 2 m between columns, 2 m between rows; height rises 1 m per
    // column, so the slope along x is 0.5 everywhere.
    const int cols = 4, rows = 3;
    std::vector<float> heights;
    // Heights run row by row, so the sample at row r and column c has index r * cols + c.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) heights.push_back(static_cast<float>(c));
    MeshData m = MeshData::Heightfield(heights, cols, rows, 6.0f, 4.0f);
    ExpectWellFormed(m);
    EXPECT_EQ(m.positions.size(), 12u);
    // Four columns and three rows of samples leave 3 x 2 cells, so 12 triangles.
    EXPECT_EQ(m.triangleCount(), 2u * 3u * 2u);
    EXPECT_FLOAT_EQ(m.boundsMax[0], 6.0f);
    EXPECT_FLOAT_EQ(m.boundsMax[1], 3.0f);
    EXPECT_FLOAT_EQ(m.boundsMax[2], 4.0f);
    // Row 1, column 2 is vertex 6, at x = 2 * 2 = 4 and z = 1 * 2 = 2.
    EXPECT_FLOAT_EQ(m.positions[1 * cols + 2][0], 4.0f);
    EXPECT_FLOAT_EQ(m.positions[1 * cols + 2][2], 2.0f);
    // A slope of 0.5 along x gives the normal (-0.5, 1, 0) of length sqrt(1.25), so about (-0.447,
    // 0.894, 0). Border vertices must match it as well.
    const float len = std::sqrt(1.0f + 0.25f);
    for (const F3& n : m.normals) {
        EXPECT_NEAR(n[0], -0.5f / len, 1e-5);
        EXPECT_NEAR(n[1], 1.0f / len, 1e-5);
        EXPECT_NEAR(n[2], 0.0f, 1e-5);
    }
    // A single sample spans no cell, so the result is an empty mesh.
    EXPECT_TRUE(MeshData::Heightfield({1.0f}, 1, 1, 1, 1).positions.empty());
    EXPECT_TRUE(MeshData::Heightfield({1.0f, 2.0f}, 2, 2, 1, 1).positions.empty());  // too few heights
}

TEST(MeshData, CopiesAreDistinctMeshes) {
    MeshData a = MeshData::Cube();
    MeshData b = a;
    // A copy has equal contents but its own id, so an id identifies the object and not the data.
    EXPECT_NE(a.id(), b.id());
    EXPECT_EQ(a.positions, b.positions);
    uint32_t before = a.version();
    a.MarkChanged();
    // Only a different version is required, not a particular step.
    EXPECT_NE(a.version(), before);
}

}  // namespace
}  // namespace kx
