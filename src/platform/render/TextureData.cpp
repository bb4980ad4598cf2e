// CPU-side texture storage.
#include "platform/render/TextureData.h"

#include <algorithm>
#include <atomic>

namespace kx {
namespace {
std::atomic<uint64_t> nextTextureId{1};
}

TextureData::TextureData(int width, int height, Format format)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), format_(format), id_(nextTextureId++) {
    pixels_.assign(static_cast<size_t>(width_) * height_ * bytesPerPixel(), 0);
}

TextureData::TextureData(int width, int height, std::vector<uint8_t> pixels, Format format)
    : TextureData(width, height, format) {
    // A short buffer is padded (transparent black) rather than read past its end.
    std::copy_n(pixels.begin(), std::min(pixels.size(), pixels_.size()), pixels_.begin());
}

}  // namespace kx
