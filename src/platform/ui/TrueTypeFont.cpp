// stb_truetype adapter: font loading and per-size glyph atlas baking.
#include "platform/ui/TrueTypeFont.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

#include "platform/core/Log.h"

namespace kx {
namespace {

// Printable ASCII and Latin-1, which covers the game's texts.
struct CodeRange {
    int first;
    int count;
};
// Covers 32 to 126 and 160 to 255. The first range must keep '?' (63), because Atlas::Find falls
// back to it without checking that it is there.
constexpr CodeRange kRanges[] = {{32, 95}, {160, 96}};

}  // namespace

// stb_truetype keeps a pointer into the font data instead of copying it, so bytes must live as
// long as info and must not be changed or reallocated after stbtt_InitFont.
struct TrueTypeFont::Impl {
    std::vector<uint8_t> bytes;
    stbtt_fontinfo info{};
};

TrueTypeFont::TrueTypeFont() : impl_(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares that type.
TrueTypeFont::~TrueTypeFont() = default;

const TrueTypeFont::Glyph& TrueTypeFont::Atlas::Find(uint32_t codepoint) const {
    auto it = glyphs.find(codepoint);
    if (it != glyphs.end()) return it->second;
    it = glyphs.find('?');
    return it->second;
}

std::shared_ptr<TrueTypeFont> TrueTypeFont::FromMemory(std::vector<uint8_t> bytes, std::string* error) {
    // The constructor is private, so make_shared could not call it.
    std::shared_ptr<TrueTypeFont> font(new TrueTypeFont());
    font->impl_->bytes = std::move(bytes);
    const unsigned char* data = font->impl_->bytes.data();
    // Data shorter than the 12-byte header of a font file is refused before stb_truetype reads it.
    // Index 0 picks the first font when the file is a collection.
    int offset = font->impl_->bytes.size() >= 12 ? stbtt_GetFontOffsetForIndex(data, 0) : -1;
    if (offset < 0 || !stbtt_InitFont(&font->impl_->info, data, offset)) {
        if (error) *error = "not a TrueType font";
        return nullptr;
    }
    return font;
}

std::shared_ptr<TrueTypeFont> TrueTypeFont::Load(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open " + path;
        return nullptr;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string reason;
    auto font = FromMemory(std::move(bytes), &reason);
    if (!font && error) *error = path + ": " + reason;
    return font;
}

// The static pointers own the fonts until the program exits, so callers may keep the raw pointer
// and must not delete it.
TrueTypeFont* TrueTypeFont::Default(FontStyle style) {
    static std::shared_ptr<TrueTypeFont> fonts[2];
    static bool tried[2] = {false, false};
    int slot = style == FontStyle::Bold ? 1 : 0;
    if (!tried[slot]) {
        // Set before loading, so a missing font is logged once and not looked for on disk again at
        // each call.
        tried[slot] = true;
        const char* path = slot == 1 ? "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
                                     : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
        std::string error;
        fonts[slot] = Load(path, &error);
        if (!fonts[slot]) Log::line("TrueTypeFont: " + error);
    }
    return fonts[slot].get();
}

const TrueTypeFont::Atlas& TrueTypeFont::AtlasFor(int pixelSize) {
    // Clamped before the lookup, so a request for 300 shares the atlas of 256 instead of baking
    // another.
    pixelSize = std::clamp(pixelSize, 4, 256);
    auto found = atlases_.find(pixelSize);
    if (found != atlases_.end()) return *found->second;

    auto atlas = std::make_unique<Atlas>();
    atlas->pixelSize = pixelSize;
    const stbtt_fontinfo& info = impl_->info;
    float scale = stbtt_ScaleForMappingEmToPixels(&info, static_cast<float>(pixelSize));
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
    atlas->ascent = static_cast<float>(ascent) * scale;
    // The font stores descent as a negative number below the baseline; it is negated here, and
    // subtracted for the line height, so that both come out positive.
    atlas->descent = static_cast<float>(-descent) * scale;
    atlas->lineHeight = static_cast<float>(ascent - descent + lineGap) * scale;

    // Grow the atlas until every glyph fits.
    std::vector<stbtt_packedchar> packed[std::size(kRanges)];
    // Each turn starts again with an empty texture and cleared glyph records at twice the side,
    // because a failed pass leaves only part of the glyphs placed. Growth ends at 4096 whether or
    // not they all fit.
    for (int side = 128;; side *= 2) {
        auto texture = std::make_shared<TextureData>(side, side, TextureData::Format::R8);
        stbtt_pack_context pc;
        // Stride 0 means tightly packed rows. The one pixel of padding keeps linear filtering from
        // picking up a neighbouring glyph.
        if (!stbtt_PackBegin(&pc, texture->pixels().data(), side, side, 0, 1, nullptr)) break;
        stbtt_pack_range ranges[std::size(kRanges)];
        for (size_t i = 0; i < std::size(kRanges); ++i) {
            packed[i].assign(static_cast<size_t>(kRanges[i].count), stbtt_packedchar{});
            ranges[i] = {};
            // STBTT_POINT_SIZE makes the size an em size, matching the em-based scale used for the
            // metrics above; a plain number would set the ascent-to-descent height and the glyphs
            // would not fit the line height.
            ranges[i].font_size = STBTT_POINT_SIZE(static_cast<float>(pixelSize));
            ranges[i].first_unicode_codepoint_in_range = kRanges[i].first;
            ranges[i].num_chars = kRanges[i].count;
            ranges[i].chardata_for_range = packed[i].data();
        }
        int ok = stbtt_PackFontRanges(&pc, impl_->bytes.data(), 0, ranges, static_cast<int>(std::size(kRanges)));
        stbtt_PackEnd(&pc);
        if (ok || side >= 4096) {
            atlas->texture = texture;
            break;
        }
    }
    // The atlas is square, so one factor serves both u and v: in a 128-pixel atlas, texel 32
    // becomes 0.25.
    const float inv = 1.0f / static_cast<float>(atlas->texture->width());
    for (size_t i = 0; i < std::size(kRanges); ++i) {
        for (int k = 0; k < kRanges[i].count; ++k) {
            const stbtt_packedchar& p = packed[i][static_cast<size_t>(k)];
            Glyph g{p.xoff,         p.yoff,         p.xoff2,        p.yoff2,   p.x0 * inv,
                    p.y0 * inv,     p.x1 * inv,     p.y1 * inv,     p.xadvance};
            atlas->glyphs.emplace(static_cast<uint32_t>(kRanges[i].first + k), g);
        }
    }
    atlas->texture->linearFilter = true;
    // Taken before the move, which leaves atlas null. The map holds pointers, so references handed
    // out earlier stay valid when more sizes are baked.
    Atlas& ref = *atlas;
    atlases_.emplace(pixelSize, std::move(atlas));
    return ref;
}

}  // namespace kx
