// Saves the current OpenGL framebuffer as a PNG (rows flipped so the picture is upright).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kx {

class Screenshot {
public:
    // Reads width x height RGBA pixels from the bound framebuffer, top row first.
    static std::vector<uint8_t> ReadPixels(int width, int height);
    // Writes RGBA rows (top row first) as a PNG; false when the file cannot be written.
    static bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height);
    static bool Save(const std::string& path, int width, int height);
};

}  // namespace kx
