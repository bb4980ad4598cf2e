// Turns a UiDrawList into triangles and texture batches for the GPU (no GPU state here, so the
// fill and text geometry is testable on its own).
#pragma once
#include <array>
#include <memory>
#include <vector>

#include "platform/ui/UiDrawList.h"

namespace kx {

struct UiVertex {
    float x, y;  // window pixels, origin top-left
    float u, v;
    float r, g, b, a;
};

// A run of consecutive triangles that share a texture (none: untextured white).
struct UiBatch {
    std::shared_ptr<const TextureData> texture;
    size_t firstVertex = 0;
    size_t vertexCount = 0;
};

class UiTessellator {
public:
    // Appends triangles for every command; fonts come from TrueTypeFont::Default.
    static void Build(const UiDrawList& list, std::vector<UiVertex>* vertices, std::vector<UiBatch>* batches);

    // The visible part of a filled quad as a triangle list in the unit square (x right, y down);
    // empty when nothing shows.
    static std::vector<std::array<float, 2>> FillTriangles(FillMethod method, float amount, int origin,
                                                           bool clockwise);
};

}  // namespace kx
