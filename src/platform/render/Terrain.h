// Procedural terrain: a height grid made from seeded value noise over a rectangle. The renderer
// draws it as a mesh and the physics builds its heightfield collider from the same grid.
#pragma once
#include <vector>

#include "platform/render/FrameRenderer.h"
#include "platform/scene/Scene.h"

namespace kx {

class Terrain : public Component {
public:
    // Extent in metres: x width, y the highest possible height, z depth. The object's position is
    // the terrain's corner with the lowest x and z.
    Vector3 size{200, 8, 200};
    int resolution = 65;       // samples per side
    int seed = 1;
    float roughness = 0.5f;    // share of each finer noise octave
    float flatRadius = 0;      // around the centre the ground is flat (a clearing for the player)
    Color color{0.3f, 0.55f, 0.25f, 1};  // multiplies the ground's layers
    // Which layers cover the ground (grass, dirt and rock; snow and rock; sand, gravel and rock)
    // and what grows on it.
    GroundStyle groundStyle = GroundStyle::Meadow;

    // Height above the object's position at world x/z, on the same triangles as the terrain's
    // collider: each cell is split along its diagonal from (x0, z0) to (x1, z1). Outside the
    // terrain, the height at the nearest edge.
    float SampleHeight(Vector3 worldPosition) const;
    const std::vector<float>& heights() const;  // samples()^2, row by row along z
    int samples() const { return resolution < 2 ? 2 : resolution; }  // per side
    float cellSize() const { return size.x / static_cast<float>(samples() - 1); }   // along x
    float cellSizeZ() const { return size.z / static_cast<float>(samples() - 1); }  // along z
    uint64_t revision() const { return revision_; }

    void Awake() override { Rebuild(); }
    void Rebuild();
    static void Reflect(TypeBuilder<Terrain>& t);

private:
    std::vector<float> heights_;
    uint64_t revision_ = 0;
};

}  // namespace kx
