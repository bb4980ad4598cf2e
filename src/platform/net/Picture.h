// A picture decoded into tightly packed RGBA8 pixels, and the decoder for downloaded bytes.
// Rows run top to bottom (row 0 is the top of the picture); a GL upload flips or uses flipped UVs.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kx {

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes

    bool valid() const {
        return width > 0 && height > 0 &&
               rgba.size() == static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    }
};

// Largest picture the decoder accepts; bigger headers are refused before any pixel memory is taken,
// so a small hostile file cannot ask for gigabytes.
inline constexpr int MaxImageSide = 8192;
inline constexpr int64_t MaxImagePixels = 16 * 1024 * 1024;

// Decodes a PNG or JPEG file held in memory. Anything else (other formats, truncated or corrupt
// data, pictures past the limits above) gives an invalid Picture. With maxSide > 0, a bigger
// picture comes back scaled down (averaging) to fit within maxSide x maxSide, its aspect kept:
// pictures from the network are kept no larger than what shows them. Safe to call from any thread.
Picture DecodeImage(const std::string& bytes, int maxSide = 0);

}  // namespace kx
