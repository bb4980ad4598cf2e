// CPU-side texture: pixels in memory that the renderer uploads on first use (and again after a change).
// Rows run from the top of the picture down, as image decoders deliver them.
#pragma once
#include <cstdint>
#include <vector>

namespace kx {

class TextureData {
public:
    enum class Format { Rgba8, R8 };

    TextureData(int width, int height, Format format = Format::Rgba8);
    TextureData(int width, int height, std::vector<uint8_t> pixels, Format format = Format::Rgba8);
    TextureData(const TextureData&) = delete;
    TextureData& operator=(const TextureData&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    Format format() const { return format_; }
    int bytesPerPixel() const { return format_ == Format::Rgba8 ? 4 : 1; }
    std::vector<uint8_t>& pixels() { return pixels_; }
    const std::vector<uint8_t>& pixels() const { return pixels_; }

    uint64_t id() const { return id_; }
    uint32_t version() const { return version_; }
    // Call after editing pixels so the renderer uploads them again.
    void MarkChanged() { ++version_; }

    // Sampling: repeat (tiling materials) or clamp (UI pictures, font atlases); linear or nearest.
    bool repeat = false;
    bool linearFilter = true;
    // Set by a maker whose source keeps the pixels (a texture asset, which makes a new TextureData
    // when they change): the renderer lets go of this copy once the GPU has it, so a picture is
    // held once in memory besides the GPU, not twice.
    bool releaseAfterUpload = false;
    void ReleasePixels() const { std::vector<uint8_t>().swap(pixels_); }

private:
    int width_;
    int height_;
    Format format_;
    mutable std::vector<uint8_t> pixels_;  // mutable for ReleasePixels only
    uint64_t id_;
    uint32_t version_ = 0;
};

}  // namespace kx
