// Procedural primitives and heightfield terrain.
#include "platform/render/MeshData.h"

#include <atomic>
#include <cmath>
#include <numbers>

namespace kx {
namespace {

using Float3 = MeshData::Float3;

// Builds triangle meshes on the CPU and keeps their bounds and identity. The round shapes are
// lists of rings that AddRevolution turns into vertices and triangles, and AddOrientedTriangle
// settles the winding from the vertex normals, so normals have to be in place before indices are
// added. Cube and Heightfield write their indices directly because their winding is known
// beforehand. The builders that produce geometry finish with RecalculateBounds, since culling and
// level of detail read the bounding sphere. The counter below is shared by the whole process and
// starts at 1, so id 0 is not handed out.
std::atomic<uint64_t> nextMeshId{1};

Float3 Sub(const Float3& a, const Float3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Float3 Cross(const Float3& a, const Float3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
float Dot(const Float3& a, const Float3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
// A vector too short to divide by becomes straight up, so a caller gets a unit normal and not NaN.
Float3 Normalized(const Float3& v) {
    float len = std::sqrt(Dot(v, v));
    if (len < 1e-12f) return {0, 1, 0};
    return {v[0] / len, v[1] / len, v[2] / len};
}

// Appends a triangle wound to face along its vertices' normals (see the header's winding rule).
// Smooth convex shapes are easiest to build this way; degenerate triangles are dropped.
void AddOrientedTriangle(MeshData& m, uint32_t a, uint32_t b, uint32_t c) {
    // The cross product's length is twice the triangle's area, and the test compares its square:
    // below 1e-14 means an area under about 5e-8. This drops the triangles that collapse where a
    // ring shrinks to a pole.
    Float3 faceNormal = Cross(Sub(m.positions[b], m.positions[a]), Sub(m.positions[c], m.positions[a]));
    if (Dot(faceNormal, faceNormal) < 1e-14f) return;
    // The sum is left unnormalised because just the sign of the dot product with it matters. It
    // only works where the three normals roughly agree, as on one smooth side of a convex shape.
    Float3 n{m.normals[a][0] + m.normals[b][0] + m.normals[c][0],
             m.normals[a][1] + m.normals[b][1] + m.normals[c][1],
             m.normals[a][2] + m.normals[b][2] + m.normals[c][2]};
    if (Dot(faceNormal, n) < 0) std::swap(b, c);
    m.indices.insert(m.indices.end(), {a, b, c});
}

// Pushes to all three vertex arrays together, which keeps them the same length, and returns the
// new vertex's index for use in triangles.
uint32_t AddVertex(MeshData& m, const Float3& p, const Float3& n, float u, float v) {
    m.positions.push_back(p);
    m.normals.push_back(n);
    m.uvs.push_back({u, v});
    return static_cast<uint32_t>(m.positions.size() - 1);
}

// A surface of revolution around y: rings of (centre y, polar angle from +y), each ring a circle
// of segments + 1 vertices (the seam is duplicated so UVs wrap cleanly).
struct Ring {
    float centerY;
    float theta;   // 0 = pointing up, pi = pointing down; pi/2 gives a horizontal normal
    float radius;  // sphere radius of the cap this ring belongs to
    float v;       // texture coordinate along the height
};

// Appends to whatever the mesh already holds, hence the base offset. Each ring takes segments + 1
// vertices, so vertex j of ring i sits at base + i * (segments + 1) + j. With 24 segments, vertex
// 3 of ring 2 is base + 53.
void AddRevolution(MeshData& m, const std::vector<Ring>& rings, int segments) {
    const float twoPi = 2.0f * std::numbers::pi_v<float>;
    uint32_t base = static_cast<uint32_t>(m.positions.size());
    for (const Ring& r : rings) {
        float s = std::sin(r.theta), c = std::cos(r.theta);
        for (int j = 0; j <= segments; ++j) {
            float phi = twoPi * static_cast<float>(j) / static_cast<float>(segments);
            Float3 n{s * std::cos(phi), c, s * std::sin(phi)};
            // In float, sin(pi) is not exactly 0. Snapping the normal to the axis puts every
            // vertex of a pole ring at the very same point, so one triangle of each quad there has
            // no area and is dropped.
            if (std::fabs(s) < 1e-6f) n = {0, c > 0 ? 1.0f : -1.0f, 0};
            Float3 p{r.radius * n[0], r.centerY + r.radius * n[1], r.radius * n[2]};
            AddVertex(m, p, Normalized(n), static_cast<float>(j) / static_cast<float>(segments), r.v);
        }
    }
    uint32_t stride = static_cast<uint32_t>(segments + 1);
    for (size_t i = 0; i + 1 < rings.size(); ++i) {
        for (uint32_t j = 0; j < static_cast<uint32_t>(segments); ++j) {
            uint32_t a = base + static_cast<uint32_t>(i) * stride + j;
            uint32_t b = a + stride;
            // Splits the quad between two rings along the diagonal from a to b + 1. The order
            // given here need not be right, as AddOrientedTriangle swaps two corners if the face
            // points inwards.
            AddOrientedTriangle(m, a, b, b + 1);
            AddOrientedTriangle(m, a, b + 1, a + 1);
        }
    }
}

// A flat disc of the given radius at height y facing +y (up) or -y.
void AddDisc(MeshData& m, float y, float radius, bool up, int segments) {
    const float twoPi = 2.0f * std::numbers::pi_v<float>;
    Float3 n{0, up ? 1.0f : -1.0f, 0};
    // The disc gets its own vertices even where a side wall already has some at the same place:
    // they carry a vertical normal, which keeps the rim a hard edge in the shading.
    uint32_t center = AddVertex(m, {0, y, 0}, n, 0.5f, 0.5f);
    // The first rim point is repeated at j == segments, so a + 1 is valid for the last triangle
    // without wrapping the index.
    for (int j = 0; j <= segments; ++j) {
        float phi = twoPi * static_cast<float>(j) / static_cast<float>(segments);
        float x = std::cos(phi), z = std::sin(phi);
        AddVertex(m, {radius * x, y, radius * z}, n, 0.5f + 0.5f * x, 0.5f + 0.5f * z);
    }
    for (int j = 0; j < segments; ++j) {
        uint32_t a = center + 1 + static_cast<uint32_t>(j);
        AddOrientedTriangle(m, center, a, a + 1);
    }
}

}  // namespace

MeshData::MeshData() : id_(nextMeshId++) {}

// The version is not copied and starts again at 0; the fresh id already marks this as a different
// mesh.
MeshData::MeshData(const MeshData& other)
    : positions(other.positions),
      normals(other.normals),
      uvs(other.uvs),
      indices(other.indices),
      boundsMin(other.boundsMin),
      boundsMax(other.boundsMax),
      sphereCenter(other.sphereCenter),
      sphereRadius(other.sphereRadius),
      id_(nextMeshId++) {}

// Assignment keeps this mesh's id, so the version has to rise for a renderer to notice the new
// contents under the old key. Assigning a mesh to itself changes nothing and leaves the version
// alone.
MeshData& MeshData::operator=(const MeshData& other) {
    if (this != &other) {
        positions = other.positions;
        normals = other.normals;
        uvs = other.uvs;
        indices = other.indices;
        boundsMin = other.boundsMin;
        boundsMax = other.boundsMax;
        sphereCenter = other.sphereCenter;
        sphereRadius = other.sphereRadius;
        ++version_;
    }
    return *this;
}

// Works in two passes, since the sphere is centred on the box and the box must be complete first.
// The sphere encloses all positions but is not always the smallest possible one. For the unit cube
// the radius is sqrt(0.75), about 0.866. An empty mesh gets all zeros.
void MeshData::RecalculateBounds() {
    if (positions.empty()) {
        boundsMin = boundsMax = sphereCenter = {0, 0, 0};
        sphereRadius = 0;
        return;
    }
    boundsMin = boundsMax = positions[0];
    for (const Float3& p : positions) {
        for (int k = 0; k < 3; ++k) {
            boundsMin[k] = std::min(boundsMin[k], p[k]);
            boundsMax[k] = std::max(boundsMax[k], p[k]);
        }
    }
    for (int k = 0; k < 3; ++k) sphereCenter[k] = 0.5f * (boundsMin[k] + boundsMax[k]);
    float r2 = 0;
    for (const Float3& p : positions) {
        Float3 d = Sub(p, sphereCenter);
        r2 = std::max(r2, Dot(d, d));
    }
    sphereRadius = std::sqrt(r2);
}

// Each face has four vertices of its own, 24 in all, because a shared corner could not hold three
// different flat normals.
MeshData MeshData::Cube() {
    MeshData m;
    const Float3 faceNormals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    const Float3 faceUs[6] = {{0, 0, -1}, {0, 0, 1}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {-1, 0, 0}};
    for (int f = 0; f < 6; ++f) {
        const Float3& n = faceNormals[f];
        const Float3& u = faceUs[f];
        Float3 v = Cross(n, u);  // so that cross(u, v) == n
        uint32_t base = static_cast<uint32_t>(m.positions.size());
        const float corners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
        for (const auto& c : corners) {
            Float3 p{0.5f * n[0] + c[0] * u[0] + c[1] * v[0], 0.5f * n[1] + c[0] * u[1] + c[1] * v[1],
                     0.5f * n[2] + c[0] * u[2] + c[1] * v[2]};
            AddVertex(m, p, n, c[0] + 0.5f, c[1] + 0.5f);
        }
        // With u and v along the face and cross(u, v) == n, the corners run so that both triangles
        // face outwards as they stand.
        m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    m.RecalculateBounds();
    return m;
}

// Fewer than 3 segments or 2 ring intervals would enclose no volume, so smaller arguments are
// raised. The loop runs to i == rings inclusive, giving rings + 1 circles from the top pole (v =
// 1) to the bottom pole (v = 0).
MeshData MeshData::Sphere(int segments, int rings) {
    segments = std::max(segments, 3);
    rings = std::max(rings, 2);
    MeshData m;
    std::vector<Ring> list;
    for (int i = 0; i <= rings; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(rings);
        list.push_back({0.0f, std::numbers::pi_v<float> * t, 0.5f, 1.0f - t});
    }
    AddRevolution(m, list, segments);
    m.RecalculateBounds();
    return m;
}

// Two half spheres centred at y = +0.5 and -0.5. The equator appears twice, once as the last ring
// of the upper cap and once as the first of the lower, and the band between those two rings is the
// straight wall. Texture v follows height: the upper equator at y = 0.5 gets 0.75.
MeshData MeshData::Capsule(int segments, int capRings) {
    segments = std::max(segments, 3);
    capRings = std::max(capRings, 1);
    MeshData m;
    std::vector<Ring> list;
    const float halfPi = 0.5f * std::numbers::pi_v<float>;
    for (int k = 0; k <= capRings; ++k) {
        float theta = halfPi * static_cast<float>(k) / static_cast<float>(capRings);
        float y = 0.5f + 0.5f * std::cos(theta);
        list.push_back({0.5f, theta, 0.5f, 0.5f + 0.5f * y});
    }
    for (int k = 0; k <= capRings; ++k) {
        float theta = halfPi + halfPi * static_cast<float>(k) / static_cast<float>(capRings);
        float y = -0.5f + 0.5f * std::cos(theta);
        list.push_back({-0.5f, theta, 0.5f, 0.5f + 0.5f * y});
    }
    AddRevolution(m, list, segments);
    m.RecalculateBounds();
    return m;
}

MeshData MeshData::Cylinder(int segments) {
    segments = std::max(segments, 3);
    MeshData m;
    const float halfPi = 0.5f * std::numbers::pi_v<float>;
    // The side: two horizontal-normal rings at y = +1 and y = -1 (radius 0.5 around centre y).
    std::vector<Ring> side{{1.0f, halfPi, 0.5f, 1.0f}, {-1.0f, halfPi, 0.5f, 0.0f}};
    AddRevolution(m, side, segments);
    AddDisc(m, 1.0f, 0.5f, true, segments);
    AddDisc(m, -1.0f, 0.5f, false, segments);
    m.RecalculateBounds();
    return m;
}

MeshData MeshData::Plane(int subdivisions) {
    subdivisions = std::max(subdivisions, 1);
    MeshData m;
    // n is vertices per side, one more than the cells: 10 subdivisions give 121 vertices and 200
    // triangles.
    const int n = subdivisions + 1;
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            float u = static_cast<float>(c) / static_cast<float>(subdivisions);
            float v = static_cast<float>(r) / static_cast<float>(subdivisions);
            AddVertex(m, {-5.0f + 10.0f * u, 0.0f, -5.0f + 10.0f * v}, {0, 1, 0}, u, v);
        }
    }
    for (int r = 0; r < subdivisions; ++r) {
        for (int c = 0; c < subdivisions; ++c) {
            uint32_t a = static_cast<uint32_t>(r * n + c);
            uint32_t b = a + static_cast<uint32_t>(n);
            AddOrientedTriangle(m, a, b, b + 1);
            AddOrientedTriangle(m, a, b + 1, a + 1);
        }
    }
    m.RecalculateBounds();
    return m;
}

// A value outside the enum falls through the switch and yields a cube.
MeshData MeshData::Primitive(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Cube: return Cube();
        case PrimitiveType::Sphere: return Sphere();
        case PrimitiveType::Capsule: return Capsule();
        case PrimitiveType::Cylinder: return Cylinder();
        case PrimitiveType::Plane: return Plane();
    }
    return Cube();
}

// Repeated calls return the same object, so callers may compare the address to recognise a
// primitive, as SceneRenderer does for its coarser copies. The enum value is the array index, so a
// new PrimitiveType needs a larger cache.
std::shared_ptr<const MeshData> MeshData::SharedPrimitive(PrimitiveType type) {
    static std::shared_ptr<const MeshData> cache[5];
    auto& slot = cache[static_cast<int>(type)];
    if (!slot) slot = std::make_shared<const MeshData>(Primitive(type));
    return slot;
}

// The match is exact and case-sensitive. On failure the output is left untouched, so the return
// value must be checked before reading it.
bool MeshData::PrimitiveFromName(std::string_view name, PrimitiveType* type) {
    struct Entry {
        std::string_view name;
        PrimitiveType type;
    };
    static constexpr Entry entries[] = {{"cube", PrimitiveType::Cube},
                                        {"sphere", PrimitiveType::Sphere},
                                        {"capsule", PrimitiveType::Capsule},
                                        {"cylinder", PrimitiveType::Cylinder},
                                        {"plane", PrimitiveType::Plane}};
    for (const Entry& e : entries) {
        if (e.name == name) {
            *type = e.type;
            return true;
        }
    }
    return false;
}

MeshData MeshData::Heightfield(const std::vector<float>& heights, int columns, int rows, float sizeX,
                               float sizeZ) {
    MeshData m;
    // Surplus heights are tolerated and ignored; too few would make the lookups below run past the
    // end.
    if (columns < 2 || rows < 2 || heights.size() < static_cast<size_t>(columns) * static_cast<size_t>(rows))
        return m;
    // N samples span N - 1 intervals: 3 columns over 10 m are 5 m apart.
    const float stepX = sizeX / static_cast<float>(columns - 1);
    const float stepZ = sizeZ / static_cast<float>(rows - 1);
    auto h = [&](int c, int r) { return heights[static_cast<size_t>(r) * columns + c]; };
    m.positions.reserve(static_cast<size_t>(columns) * rows);
    m.normals.reserve(m.positions.capacity());
    m.uvs.reserve(m.positions.capacity());
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            // Slopes come from the neighbours on both sides, and at an edge from the sample itself
            // and its one neighbour. Dividing by c1 - c0 covers both cases, and two samples per
            // axis keep it above 0. With a 5 m step and neighbours at 1 m and 3 m, the slope is 2
            // / (5 * 2) = 0.2.
            int c0 = std::max(c - 1, 0), c1 = std::min(c + 1, columns - 1);
            int r0 = std::max(r - 1, 0), r1 = std::min(r + 1, rows - 1);
            float dhdx = (h(c1, r) - h(c0, r)) / (stepX * static_cast<float>(c1 - c0));
            float dhdz = (h(c, r1) - h(c, r0)) / (stepZ * static_cast<float>(r1 - r0));
            float u = static_cast<float>(c) / static_cast<float>(columns - 1);
            float v = static_cast<float>(r) / static_cast<float>(rows - 1);
            AddVertex(m, {static_cast<float>(c) * stepX, h(c, r), static_cast<float>(r) * stepZ},
                      Normalized({-dhdx, 1.0f, -dhdz}), u, v);
        }
    }
    m.indices.reserve(static_cast<size_t>(columns - 1) * (rows - 1) * 6);
    for (int r = 0; r + 1 < rows; ++r) {
        for (int c = 0; c + 1 < columns; ++c) {
            // In a grid 4 columns wide, the cell at row 2, column 1 has a = 9 and b = 13, giving
            // triangles 9, 13, 10 and 10, 13, 14.
            uint32_t a = static_cast<uint32_t>(r * columns + c);
            uint32_t b = a + static_cast<uint32_t>(columns);
            // cross(b - a, c - a) with b one row along +z and c one column along +x points up.
            m.indices.insert(m.indices.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    }
    m.RecalculateBounds();
    return m;
}

}  // namespace kx
