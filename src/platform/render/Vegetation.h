// The generated pieces of the outdoors that need no artist: grass tufts and shrubs scattered over
// the ground around the eye, their meshes, the far ring of ground that runs from the terrain's
// edge to the horizon, and the tiling detail texture the ground, bark, leaves and clouds share.
// Pure data, so tests check placement without a GPU.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/render/FrameRenderer.h"
#include "platform/render/MeshData.h"
#include "platform/render/TextureData.h"

namespace kx {

class Vegetation {
public:
    // One plant: where it stands, how big it is, which way it faces, a tint and a sway phase.
    struct Instance {
        float x, y, z, scale;
        float angle, tint, phase, kind;  // kind 0: grass tuft, 1: shrub
    };

    // Height of the ground grid above its origin at world x/z (bilinear), and the slope there
    // (0 flat .. 1 vertical, 1 - the normal's y).
    static float HeightAt(const RenderGround& ground, float x, float z);
    static float SlopeAt(const RenderGround& ground, float x, float z);

    // Grass and shrubs within `radius` of (cx, cz) at `density` tufts per square metre, on a
    // jittered grid fixed in the world (the same plant stands at the same place every time it is
    // made), none off the ground, on steep slopes or where the ground's style grows none. Desert
    // and snow grow sparse shrubs and dry tufts instead of a meadow.
    static std::vector<Instance> Scatter(const RenderGround& ground, float cx, float cz, float radius,
                                         float density);

    // A tuft of thin blades about 0.5 m tall (uv.y 0 at the root, 1 at the tip) and a shrub of
    // broader leaves about 0.8 m across.
    static MeshData GrassTuft();
    static MeshData Shrub();

    // The ground beyond the terrain: rows pushed out from the terrain's edge to `reach` metres,
    // rising into far hills (their height by style), in the terrain's local space.
    static MeshData HorizonRing(const RenderGround& ground, float reach);

    // A tiling RGBA detail texture of size x size: r fine grain, g clumps, b streaks, a broad patches.
    static std::shared_ptr<TextureData> DetailTexture(int size, uint32_t seed);
};

}  // namespace kx
