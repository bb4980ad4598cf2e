// Lays out a string inside a rectangle: lines (explicit breaks and word wrap), alignment, and one
// quad per glyph in window pixels with the origin at the top-left.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/TextAnchor.h"
#include "platform/ui/TrueTypeFont.h"

namespace kx {

// A rectangle in pixels, origin at the top-left, y growing downwards.
struct UiRect {
    float x = 0, y = 0, width = 0, height = 0;
};


struct TextStyle {
    FontStyle font = FontStyle::Regular;
    float size = 14;  // em size in pixels
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = false;        // break lines at spaces to fit the rectangle's width
    float lineSpacing = 1.0f; // multiple of the font's line height
};

struct TextSize {
    float width = 0, height = 0;
};

class TextLayout {
public:
    struct GlyphQuad {
        float x0, y0, x1, y1;
        float u0, v0, u1, v1;
    };
    struct Line {
        size_t begin = 0, end = 0;  // byte range of the text, trailing wrap spaces excluded
        float width = 0;
        float x = 0;         // left edge after alignment
        float baseline = 0;  // y of the baseline
    };

    std::vector<GlyphQuad> glyphs;
    std::vector<Line> lines;
    std::shared_ptr<TextureData> atlas;  // the R8 atlas the glyph UVs refer to
    float lineHeight = 0;
    TextSize size;  // of the whole block (widest line x number of lines)

    // Builds the layout; an empty layout when the font is missing.
    static TextLayout Build(TrueTypeFont* font, std::string_view text, const TextStyle& style, const UiRect& rect);
    // The block size of a text without alignment; wrapWidth <= 0 means no wrapping.
    static TextSize Measure(TrueTypeFont* font, std::string_view text, float size, float wrapWidth = 0,
                            float lineSpacing = 1.0f);

    // Whether a text is drawn wrapped in rect: it wraps at spaces unless the extra lines would not fit
    // the rectangle's height (a title laid out for another font's widths): then it stays on one line
    // and may overflow sideways, which reads better than lines cut off or spilling over what is above.
    static bool Wraps(std::string_view text, const TextStyle& style, const UiRect& rect);

    // Decodes one UTF-8 code point at text[*pos] and advances *pos; malformed bytes give U+FFFD.
    static uint32_t NextCodepoint(std::string_view text, size_t* pos);
};

}  // namespace kx
