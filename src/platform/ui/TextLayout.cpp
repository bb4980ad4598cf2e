// Line breaking, alignment and glyph placement for UI text.
#include "platform/ui/TextLayout.h"

#include <cmath>

namespace kx {
namespace {

// Build uses pos to turn character indices back into byte offsets of the original string, and
// reuses advance when it moves the pen, so breaking and drawing work from the same widths.
struct Char {
    uint32_t codepoint;
    size_t pos;  // byte offset
    float advance;
};

struct RawLine {
    size_t first, last;  // char index range [first, last)
    float width;
};

std::vector<Char> Decode(const TrueTypeFont::Atlas& atlas, std::string_view text) {
    std::vector<Char> chars;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t at = pos;
        uint32_t cp = TextLayout::NextCodepoint(text, &pos);
        // A newline is not in the atlas, so Find would return the '?' glyph and its advance; zero
        // keeps the break from adding width.
        float advance = cp == '\n' ? 0.0f : atlas.Find(cp).advance;
        chars.push_back({cp, at, advance});
    }
    return chars;
}

// Greedy breaking: explicit newlines always break; with a width, a line breaks at its last space
// that keeps it within the width, and a single word wider than the width breaks between letters.
std::vector<RawLine> BreakLines(const std::vector<Char>& chars, float wrapWidth) {
    std::vector<RawLine> lines;
    if (chars.empty()) return lines;
    size_t start = 0;
    float width = 0;
    // SIZE_MAX means the current line has no space to break at yet, so it is reset whenever a new
    // line starts from a newline or a wrap.
    size_t breakAt = SIZE_MAX;  // index of the space that ends the line if we wrap here
    float widthAtBreak = 0;
    size_t i = 0;
    while (i < chars.size()) {
        const Char& c = chars[i];
        if (c.codepoint == '\n') {
            lines.push_back({start, i, width});
            start = i + 1;
            width = 0;
            breakAt = SIZE_MAX;
            ++i;
            continue;
        }
        if (c.codepoint == ' ') {
            // A space never causes a wrap by itself; it marks where the line may end.
            if (i == start || chars[i - 1].codepoint != ' ') {
                // Only the first space of a run is recorded, so the spaces before a wrap count
                // neither in the line's range nor in its width.
                breakAt = i;
                widthAtBreak = width;
            }
            width += c.advance;
            ++i;
            continue;
        }
        // The i > start test gives each wrapped line at least one character; without it a glyph
        // wider than wrapWidth would loop forever. The 0.01 absorbs rounding in the summed
        // advances. With advances of 10 and a width of 50, "abc defg" reaches 50 at 'd' and breaks
        // at 'e': the first line is "abc", 30 wide, and "d" is carried over.
        if (wrapWidth > 0 && width + c.advance > wrapWidth + 0.01f && i > start) {
            if (breakAt != SIZE_MAX) {
                lines.push_back({start, breakAt, widthAtBreak});
                size_t next = breakAt;
                while (next < chars.size() && chars[next].codepoint == ' ') ++next;
                start = next;
                width = 0;
                // The letters between the break and i move to the new line, so their width is
                // summed again. Skipping spaces cannot pass i, because chars[i] is not a space.
                for (size_t k = start; k < i; ++k) width += chars[k].advance;
                breakAt = SIZE_MAX;
                continue;  // re-check this char on the new line
            }
            // With no space to break at, character i opens the next line: at a width of 25 and
            // advances of 10, "abcde" becomes "ab", "cd", "e".
            lines.push_back({start, i, width});
            start = i;
            width = 0;
            continue;
        }
        width += c.advance;
        ++i;
    }
    // The last line has no terminator, so it is added here. Text ending in a newline therefore
    // gets an empty last line, which counts towards the height.
    lines.push_back({start, chars.size(), width});
    return lines;
}

}  // namespace

// The caller must pass *pos < text.size(). Each call advances by at least one byte, which is what
// ends the loop in Decode.
uint32_t TextLayout::NextCodepoint(std::string_view text, size_t* pos) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    uint8_t b0 = byte(*pos);
    if (b0 < 0x80) {
        ++*pos;
        return b0;
    }
    int extra = (b0 & 0xE0) == 0xC0 ? 1 : (b0 & 0xF0) == 0xE0 ? 2 : (b0 & 0xF8) == 0xF0 ? 3 : -1;
    // A bad lead byte or a sequence cut off by the end of the text uses up one byte only, so
    // decoding resumes at the very next byte.
    if (extra < 0 || *pos + static_cast<size_t>(extra) >= text.size()) {
        ++*pos;
        return 0xFFFD;
    }
    // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or three
    // continuation bytes. C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9.
    uint32_t cp = b0 & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        uint8_t b = byte(*pos + static_cast<size_t>(k));
        if ((b & 0xC0) != 0x80) {
            ++*pos;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    *pos += static_cast<size_t>(extra) + 1;
    return cp;
}

// Uses the same size rounding and line breaking as Build, so both agree on the block size. Empty
// text has no lines and measures 0 by 0.
TextSize TextLayout::Measure(TrueTypeFont* font, std::string_view text, float size, float wrapWidth, float lineSpacing) {
    TextSize result;
    if (!font) return result;
    const TrueTypeFont::Atlas& atlas = font->AtlasFor(static_cast<int>(std::lround(size)));
    auto lines = BreakLines(Decode(atlas, text), wrapWidth);
    for (const RawLine& l : lines) result.width = std::max(result.width, l.width);
    result.height = static_cast<float>(lines.size()) * atlas.lineHeight * lineSpacing;
    return result;
}

TextLayout TextLayout::Build(TrueTypeFont* font, std::string_view text, const TextStyle& style, const UiRect& rect) {
    TextLayout layout;
    if (!font) return layout;
    const TrueTypeFont::Atlas& atlas = font->AtlasFor(static_cast<int>(std::lround(style.size)));
    layout.atlas = atlas.texture;
    layout.lineHeight = atlas.lineHeight * style.lineSpacing;
    std::vector<Char> chars = Decode(atlas, text);
    std::vector<RawLine> raw = BreakLines(chars, style.wrap ? rect.width : 0.0f);

    for (const RawLine& l : raw) layout.size.width = std::max(layout.size.width, l.width);
    layout.size.height = static_cast<float>(raw.size()) * layout.lineHeight;

    const int anchor = static_cast<int>(style.alignment);
    // Relies on TextAnchor listing its values row by row, left to right: MiddleRight is 5, so 5 %
    // 3 = 2 gives 1.0 across and 5 / 3 = 1 gives 0.5 down.
    const float hFactor = static_cast<float>(anchor % 3) * 0.5f;  // left, center, right
    const float vFactor = static_cast<float>(anchor / 3) * 0.5f;  // upper, middle, lower
    const float top = rect.y + (rect.height - layout.size.height) * vFactor;

    for (size_t n = 0; n < raw.size(); ++n) {
        const RawLine& l = raw[n];
        Line line;
        // An empty last line starts at chars.size(), which has no entry to read, so it maps to the
        // end of the text.
        line.begin = l.first < chars.size() ? chars[l.first].pos : text.size();
        line.end = l.last < chars.size() ? chars[l.last].pos : text.size();
        line.width = l.width;
        // Whole pixels keep the glyphs crisp.
        line.x = std::round(rect.x + (rect.width - l.width) * hFactor);
        line.baseline = std::round(top + atlas.ascent + static_cast<float>(n) * layout.lineHeight);
        float pen = line.x;
        for (size_t k = l.first; k < l.last; ++k) {
            const TrueTypeFont::Glyph& g = atlas.Find(chars[k].codepoint);
            // Glyphs without area, such as the space, add no quad but still move the pen.
            if (g.x1 > g.x0 && g.y1 > g.y0) {
                layout.glyphs.push_back({pen + g.x0, line.baseline + g.y0, pen + g.x1, line.baseline + g.y1, g.u0,
                                         g.v0, g.u1, g.v1});
            }
            pen += chars[k].advance;
        }
        layout.lines.push_back(line);
    }
    return layout;
}

bool TextLayout::Wraps(std::string_view text, const TextStyle& style, const UiRect& rect) {
    TrueTypeFont* font = TrueTypeFont::Default(style.font);
    if (!font) return true;
    const TextSize wrapped = Measure(font, text, style.size, rect.width, style.lineSpacing);
    // Half a pixel of tolerance keeps a block that only just exceeds the height wrapped.
    if (wrapped.height <= rect.height + 0.5f) return true;
    const TextSize single = Measure(font, text, style.size, 0, style.lineSpacing);
    // Explicit newlines still break here, so equal heights mean that wrapping added no line and
    // can stay on. With 20-pixel lines in a 30-pixel rectangle, a text that wraps to two lines
    // measures 40 against 20 and is left unwrapped.
    return single.height >= wrapped.height;
}

}  // namespace kx
