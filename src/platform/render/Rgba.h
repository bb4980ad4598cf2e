// A linear RGBA colour with components in 0..1, as the draw records carry it.
#pragma once

namespace kx {

struct Rgba {
    float r = 1, g = 1, b = 1, a = 1;
};

}  // namespace kx
