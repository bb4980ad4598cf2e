// Where the interface's texts land on screen, as drawn: the box around each visible text's glyphs
// at the current screen size, in drawing order, and which of them collide. Layout checks and
// screenshot tests use it to find labels printed over one another.
#pragma once
#include <string>
#include <vector>

#include "platform/ui/TextLayout.h"

namespace kx {

struct TextBox {
    std::string path;  // the text's object, "/Root/Child" (GUI-pass labels: "GUI")
    std::string text;
    UiRect ink;     // around the drawn glyphs, screen pixels, origin top-left
    int order = 0;  // drawing order: a later box draws over an earlier one
};

struct TextOverlap {
    TextBox under, over;
};

// Every text the interface would draw now (active, enabled, under an enabled canvas, not fully
// transparent, not empty), then the GUI pass's labels, in the order they are drawn.
std::vector<TextBox> VisibleTextBoxes();

// Pairs of visible texts whose glyph boxes intersect, unless an opaque picture or panel drawn after
// the lower one covers the whole intersection (it is hidden there, not overprinted).
std::vector<TextOverlap> OverlappingTextBoxes();

}  // namespace kx
