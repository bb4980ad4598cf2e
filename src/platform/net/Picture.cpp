// PNG and JPEG decoding through stb_image. This is the one translation unit that compiles stb_image;
// other engine code decodes pictures through DecodeImage.
#include "platform/net/Picture.h"

#include <algorithm>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_HDR
#define STBI_NO_LINEAR
#define STBI_MAX_DIMENSIONS 8192

#include <climits>
#include <cstring>

namespace {
// stb copies zero bytes from or to a null buffer on some corrupt files (an empty first IDAT chunk);
// that is undefined behaviour for memcpy, so its copies go through this instead.
void* CopyBytes(void* to, const void* from, size_t n) { return n ? std::memcpy(to, from, n) : to; }
}  // namespace
#define memcpy(to, from, n) CopyBytes(to, from, n)
#include <stb_image.h>  // a system header here, so its own warnings stay out of -Werror
#undef memcpy

namespace kx {

static_assert(STBI_MAX_DIMENSIONS == MaxImageSide, "stb's own limit must match ours");

namespace {

bool LooksLikePng(const std::string& b) {
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return b.size() >= 8 && std::memcmp(b.data(), sig, 8) == 0;
}

bool LooksLikeJpeg(const std::string& b) {
    return b.size() >= 3 && static_cast<unsigned char>(b[0]) == 0xFF &&
           static_cast<unsigned char>(b[1]) == 0xD8 && static_cast<unsigned char>(b[2]) == 0xFF;
}

// stb_image 2.27 (the system's) writes past its Huffman tables when a JPEG table declares more than
// 256 codes. Every FF C4 (define-Huffman-table) marker in the file is checked first, wherever it
// is, so no way of reaching one in stb's own walk through the file gets past this.
bool JpegHuffmanTablesFit(const std::string& b) {
    const auto* d = reinterpret_cast<const unsigned char*>(b.data());
    const size_t n = b.size();
    for (size_t i = 0; i + 3 < n; ++i) {
        if (d[i] != 0xFF || d[i + 1] != 0xC4) continue;
        size_t end = i + 2 + ((static_cast<size_t>(d[i + 2]) << 8) | d[i + 3]);
        size_t pos = i + 4;
        while (pos < end && pos < n) {
            size_t codes = 0;
            for (size_t k = 1; k <= 16; ++k) codes += pos + k < n ? d[pos + k] : 0;
            if (codes > 256) return false;
            pos += 17 + codes;
        }
    }
    return true;
}

}  // namespace

namespace {
// Each destination pixel is the mean of the source pixels its area covers (a box filter).
void ScaleDown(const stbi_uc* src, int sw, int sh, int dw, int dh, std::vector<uint8_t>& out) {
    out.resize(static_cast<size_t>(dw) * static_cast<size_t>(dh) * 4);
    for (int y = 0; y < dh; ++y) {
        const int y0 = static_cast<int>(static_cast<int64_t>(y) * sh / dh);
        const int y1 = std::max(y0 + 1, static_cast<int>(static_cast<int64_t>(y + 1) * sh / dh));
        for (int x = 0; x < dw; ++x) {
            const int x0 = static_cast<int>(static_cast<int64_t>(x) * sw / dw);
            const int x1 = std::max(x0 + 1, static_cast<int>(static_cast<int64_t>(x + 1) * sw / dw));
            uint64_t sum[4] = {0, 0, 0, 0};
            for (int yy = y0; yy < y1; ++yy) {
                const stbi_uc* row = src + (static_cast<size_t>(yy) * static_cast<size_t>(sw) + static_cast<size_t>(x0)) * 4;
                for (int xx = x0; xx < x1; ++xx, row += 4)
                    for (int c = 0; c < 4; ++c) sum[c] += row[c];
            }
            const uint64_t n = static_cast<uint64_t>(y1 - y0) * static_cast<uint64_t>(x1 - x0);
            uint8_t* px = &out[(static_cast<size_t>(y) * static_cast<size_t>(dw) + static_cast<size_t>(x)) * 4];
            for (int c = 0; c < 4; ++c) px[c] = static_cast<uint8_t>((sum[c] + n / 2) / n);
        }
    }
}
}  // namespace

Picture DecodeImage(const std::string& bytes, int maxSide) {
    Picture out;
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX)) return out;
    if (!LooksLikePng(bytes) && !LooksLikeJpeg(bytes)) return out;
    if (LooksLikeJpeg(bytes) && !JpegHuffmanTablesFit(bytes)) return out;

    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int len = static_cast<int>(bytes.size());
    int w = 0, h = 0, comp = 0;
    // Read the header first so an absurd size is refused without allocating for it.
    if (!stbi_info_from_memory(data, len, &w, &h, &comp)) return out;
    if (w <= 0 || h <= 0 || w > MaxImageSide || h > MaxImageSide ||
        static_cast<int64_t>(w) * h > MaxImagePixels)
        return out;

    stbi_uc* pixels = stbi_load_from_memory(data, len, &w, &h, &comp, 4);
    if (!pixels) return out;
    if (maxSide > 0 && (w > maxSide || h > maxSide)) {
        // The longer side becomes maxSide; the other keeps the proportion (at least 1 pixel).
        const double f = static_cast<double>(maxSide) / std::max(w, h);
        out.width = std::max(1, static_cast<int>(w * f + 0.5));
        out.height = std::max(1, static_cast<int>(h * f + 0.5));
        ScaleDown(pixels, w, h, out.width, out.height, out.rgba);
    } else {
        out.width = w;
        out.height = h;
        out.rgba.assign(pixels, pixels + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    }
    stbi_image_free(pixels);
    return out;
}

}  // namespace kx
