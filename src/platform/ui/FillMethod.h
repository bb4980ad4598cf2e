// How an image shows a fill amount below 1; shared by the Image widget and the UI draw list.
#pragma once

namespace kx {

// Numbered as scene files store them; None (a plain, whole quad) exists only in draw lists.
// Fill origins: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top;
// Radial360 0 bottom, 1 right, 2 top, 3 left.
enum class FillMethod { Horizontal = 0, Vertical = 1, Radial360 = 2, None = 3 };

}  // namespace kx
