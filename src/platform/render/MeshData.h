// CPU-side triangle meshes: the procedural primitives, heightfield terrain and their bounds.
// Pure data with no GPU state, so headless runs and tests build the same meshes the renderer draws.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace kx {

enum class PrimitiveType { Cube, Sphere, Capsule, Cylinder, Plane };

// Triangles are wound so that cross(b - a, c - a) points along the outward normal; in our
// left-handed space that is clockwise as seen from the front.
class MeshData {
public:
    using Float3 = std::array<float, 3>;
    using Float2 = std::array<float, 2>;

    std::vector<Float3> positions;
    std::vector<Float3> normals;
    std::vector<Float2> uvs;
    std::vector<uint32_t> indices;

    // Axis-aligned bounds and the bounding sphere around their centre (for culling).
    Float3 boundsMin{0, 0, 0};
    Float3 boundsMax{0, 0, 0};
    Float3 sphereCenter{0, 0, 0};
    float sphereRadius = 0;

    MeshData();
    // A copy is a new mesh with its own id; a move keeps the id.
    MeshData(const MeshData& other);
    MeshData& operator=(const MeshData& other);
    MeshData(MeshData&& other) noexcept = default;
    MeshData& operator=(MeshData&& other) noexcept = default;
    // Every mesh gets a process-unique id; the renderer keys its GPU buffers by it.
    uint64_t id() const { return id_; }
    // Bump after editing the arrays so a renderer re-uploads the buffers.
    uint32_t version() const { return version_; }
    void MarkChanged() { ++version_; }

    // Recomputes boundsMin/Max and the bounding sphere from positions.
    void RecalculateBounds();
    size_t triangleCount() const { return indices.size() / 3; }

    // Unit cube 1x1x1, sphere of diameter 1, capsule of height 2 and radius 0.5 along y,
    // cylinder of height 2 and diameter 1 along y, plane of 10x10 on XZ facing +y. All centred
    // on the origin.
    static MeshData Cube();
    static MeshData Sphere(int segments = 24, int rings = 16);
    static MeshData Capsule(int segments = 24, int capRings = 8);
    static MeshData Cylinder(int segments = 24);
    static MeshData Plane(int subdivisions = 10);
    static MeshData Primitive(PrimitiveType type);
    // Shared immutable primitive meshes (built once).
    static std::shared_ptr<const MeshData> SharedPrimitive(PrimitiveType type);
    // "cube", "sphere", ... -> type; false for an unknown name.
    static bool PrimitiveFromName(std::string_view name, PrimitiveType* type);

    // Terrain from a row-major height grid of columns x rows samples (heights in metres),
    // spanning [0, sizeX] x [0, sizeZ] with sample (0, 0) at the origin; normals from the
    // slopes of neighbouring samples. Needs at least 2 x 2 samples; returns an empty mesh otherwise.
    static MeshData Heightfield(const std::vector<float>& heights, int columns, int rows, float sizeX,
                                float sizeZ);

private:
    uint64_t id_;
    uint32_t version_ = 0;
};

}  // namespace kx
