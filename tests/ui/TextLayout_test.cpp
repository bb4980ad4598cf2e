// Text measuring, alignment inside a rectangle, word wrap and UTF-8 decoding.
#include "platform/ui/TextLayout.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kx {
namespace {

// Checks TextLayout against numbers worked out from the font atlas itself, so the expectations
// follow whatever metrics the loaded font has. SetUp fetches the default font, Advance adds up
// glyph widths independently of the code under test, and the fixture's tests compare measured
// sizes, line positions and line breaks with those sums. The UTF-8 test needs no font and stands
// outside the fixture.
class TextLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        font = TrueTypeFont::Default(FontStyle::Regular);
        // A skip in SetUp keeps the test body from running, so the tests can use font without a
        // null check.
        if (!font) GTEST_SKIP() << "DejaVu fonts are not installed";
    }
    // Works byte by byte, so it suits single-line ASCII text: a multi-byte character would be
    // looked up as several glyphs, and a newline as one.
    float Advance(const std::string& s, int size) {
        const TrueTypeFont::Atlas& atlas = font->AtlasFor(size);
        float w = 0;
        // Where char is signed, a byte above 127 would otherwise turn into a negative value.
        for (char c : s) w += atlas.Find(static_cast<unsigned char>(c)).advance;
        return w;
    }
    TrueTypeFont* font = nullptr;
};

TEST_F(TextLayoutTest, MeasureSumsAdvancesAndCountsLines) {
    EXPECT_EQ(TextLayout::Measure(font, "", 20).width, 0);
    EXPECT_EQ(TextLayout::Measure(font, "", 20).height, 0);
    const TrueTypeFont::Atlas& atlas = font->AtlasFor(20);
    TextSize one = TextLayout::Measure(font, "Hunter", 20);
    // An exact sum of advances means that no kerning is added between letters.
    EXPECT_FLOAT_EQ(one.width, Advance("Hunter", 20));
    EXPECT_FLOAT_EQ(one.height, atlas.lineHeight);
    TextSize two = TextLayout::Measure(font, "Hunter\nDeer season", 20);
    // The width of a block is that of its widest line, here the second, while the height counts
    // both.
    EXPECT_FLOAT_EQ(two.width, Advance("Deer season", 20));
    EXPECT_FLOAT_EQ(two.height, 2 * atlas.lineHeight);
    // Bigger text is wider; the atlas for each size is its own.
    EXPECT_GT(TextLayout::Measure(font, "Hunter", 40).width, one.width * 1.8f);
    EXPECT_GT(atlas.ascent, 10);
    EXPECT_GT(atlas.lineHeight, atlas.ascent + atlas.descent - 0.01f);
}

TEST_F(TextLayoutTest, AlignmentPlacesTheBlockInsideTheRectangle) {
    const UiRect rect{100, 50, 400, 200};
    const TrueTypeFont::Atlas& atlas = font->AtlasFor(24);
    // The cases below use these two sizes with the rectangle's edges: right is 100 + 400 = 500 and
    // bottom is 50 + 200 = 250. Centring halves the space left over.
    const float w = Advance("Level 1", 24);
    const float h = atlas.lineHeight;
    struct Case {
        TextAnchor anchor;
        float x, top;
    };
    const Case cases[] = {
        {TextAnchor::UpperLeft, 100, 50},
        {TextAnchor::UpperCenter, 100 + (400 - w) / 2, 50},
        {TextAnchor::UpperRight, 500 - w, 50},
        {TextAnchor::MiddleLeft, 100, 50 + (200 - h) / 2},
        {TextAnchor::MiddleCenter, 100 + (400 - w) / 2, 50 + (200 - h) / 2},
        {TextAnchor::MiddleRight, 500 - w, 50 + (200 - h) / 2},
        {TextAnchor::LowerLeft, 100, 250 - h},
        {TextAnchor::LowerCenter, 100 + (400 - w) / 2, 250 - h},
        {TextAnchor::LowerRight, 500 - w, 250 - h},
    };
    for (const Case& c : cases) {
        // Names the anchor in a failure message, since all nine cases share the same checks.
        SCOPED_TRACE(static_cast<int>(c.anchor));
        TextStyle style;
        style.size = 24;
        style.alignment = c.anchor;
        TextLayout layout = TextLayout::Build(font, "Level 1", style, rect);
        ASSERT_EQ(layout.lines.size(), 1u);
        // The tolerance leaves room for a position rounded to a whole pixel, which moves it by at
        // most 0.5.
        EXPECT_NEAR(layout.lines[0].x, c.x, 0.51f);
        EXPECT_NEAR(layout.lines[0].baseline, c.top + atlas.ascent, 0.51f);
        // Without this an empty glyph list would pass the loop below unchecked.
        ASSERT_FALSE(layout.glyphs.empty());
        // Glyph boxes sit on the line: within its horizontal extent (plus side bearings) and
        // between the ascender and descender.
        for (const auto& g : layout.glyphs) {
            EXPECT_GE(g.x0, layout.lines[0].x - 2);
            EXPECT_LE(g.x1, layout.lines[0].x + w + 2);
            EXPECT_GE(g.y0, layout.lines[0].baseline - atlas.ascent - 1);
            EXPECT_LE(g.y1, layout.lines[0].baseline + atlas.descent + 1);
        }
    }
}

TEST_F(TextLayoutTest, WrapBreaksAtSpacesAndSplitsLongWords) {
    TextStyle style;
    style.size = 18;
    style.wrap = true;
    const std::string text = "Shoot the deer  before sunset";
    // Two pixels of slack let the first three words fit but leave no room for the fourth.
    const float width = Advance("Shoot the deer", 18) + 2;
    TextLayout layout = TextLayout::Build(font, text, style, {0, 0, width, 300});
    ASSERT_EQ(layout.lines.size(), 2u);
    // begin and end are byte offsets into the source text. The first line is 0 to 14 and the
    // second starts at 16, so the two spaces at the break belong to neither line.
    EXPECT_EQ(text.substr(layout.lines[0].begin, layout.lines[0].end - layout.lines[0].begin), "Shoot the deer");
    EXPECT_EQ(text.substr(layout.lines[1].begin, layout.lines[1].end - layout.lines[1].begin), "before sunset");
    EXPECT_FLOAT_EQ(layout.lines[0].width, Advance("Shoot the deer", 18));
    // Baselines step by a whole number of pixels even when lineHeight is fractional.
    EXPECT_FLOAT_EQ(layout.lines[1].baseline - layout.lines[0].baseline, std::round(layout.lineHeight));
    // Measure with a width limit has to wrap as Build does, or the heights would differ.
    TextSize measured = TextLayout::Measure(font, text, 18, width);
    EXPECT_FLOAT_EQ(measured.height, layout.size.height);

    // A word wider than the box is broken between letters, every piece within the width.
    const std::string word = "Unbelievablylongword";
    // Five letters wide, so the 20-letter word cannot fit in two lines.
    const float narrow = Advance("Unbel", 18);
    TextLayout split = TextLayout::Build(font, word, style, {0, 0, narrow, 300});
    ASSERT_GT(split.lines.size(), 2u);
    std::string joined;
    for (const auto& line : split.lines) {
        EXPECT_LE(line.width, narrow + 0.01f);
        // Every piece must take at least one byte; an empty one would mean that the splitter made
        // no progress.
        EXPECT_GT(line.end, line.begin);
        joined += word.substr(line.begin, line.end - line.begin);
    }
    // Joining the pieces shows that no letter was lost, repeated or replaced by a hyphen.
    EXPECT_EQ(joined, word);

    // Without wrap the same text stays on one line past the box.
    style.wrap = false;
    EXPECT_EQ(TextLayout::Build(font, text, style, {0, 0, width, 300}).lines.size(), 1u);
}

TEST(TextLayoutUtf8, DecodesAndSurvivesMalformedBytes) {
    // Sequences of one, two, three and four bytes, then a lead byte with nothing after it. pos
    // moves 0, 1, 3, 6, 10, 11.
    const std::string s = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xC3";
    size_t pos = 0;
    EXPECT_EQ(TextLayout::NextCodepoint(s, &pos), 0x41u);
    EXPECT_EQ(TextLayout::NextCodepoint(s, &pos), 0xE9u);
    EXPECT_EQ(TextLayout::NextCodepoint(s, &pos), 0x20ACu);
    EXPECT_EQ(TextLayout::NextCodepoint(s, &pos), 0x1F600u);
    EXPECT_EQ(TextLayout::NextCodepoint(s, &pos), 0xFFFDu);  // truncated sequence at the end
    EXPECT_EQ(pos, s.size());
    const std::string bad = "\x80Z";
    pos = 0;
    EXPECT_EQ(TextLayout::NextCodepoint(bad, &pos), 0xFFFDu);
    // The stray byte used up one position only, so the letter after it is still read.
    EXPECT_EQ(TextLayout::NextCodepoint(bad, &pos), static_cast<uint32_t>('Z'));
}

}  // namespace
}  // namespace kx
