// TrueType fonts through stb_truetype: glyph atlases baked per pixel size on first use.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/TextureData.h"

namespace kx {

enum class FontStyle { Regular, Bold };

class TrueTypeFont {
public:
    // One glyph of an atlas: its quad relative to the pen on the baseline (pixels, y down),
    // its atlas coordinates and how far it moves the pen.
    struct Glyph {
        float x0, y0, x1, y1;
        float u0, v0, u1, v1;
        float advance;
    };
    struct Atlas {
        int pixelSize = 0;
        float ascent = 0;   // above the baseline, positive
        float descent = 0;  // below the baseline, positive
        float lineHeight = 0;
        std::shared_ptr<TextureData> texture;  // R8 coverage
        std::unordered_map<uint32_t, Glyph> glyphs;
        // The glyph for a code point; characters the atlas lacks draw as '?'.
        const Glyph& Find(uint32_t codepoint) const;
    };

    // Reads a .ttf file; nullptr (and a reason in *error) when it is missing or not a font.
    static std::shared_ptr<TrueTypeFont> Load(const std::string& path, std::string* error = nullptr);
    static std::shared_ptr<TrueTypeFont> FromMemory(std::vector<uint8_t> bytes, std::string* error = nullptr);
    // The game's fonts (DejaVu Sans and DejaVu Sans Bold); nullptr, with a log line, when missing.
    static TrueTypeFont* Default(FontStyle style);

    ~TrueTypeFont();
    TrueTypeFont(const TrueTypeFont&) = delete;
    TrueTypeFont& operator=(const TrueTypeFont&) = delete;

    // The atlas for a size in pixels (the em size), clamped to 4..256 and baked on first use.
    const Atlas& AtlasFor(int pixelSize);

private:
    TrueTypeFont();
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::map<int, std::unique_ptr<Atlas>> atlases_;
};

}  // namespace kx
