// Picture decoding: PNG and JPEG made in the test decode to RGBA8; anything else is refused.
#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <cstring>

#include "net/TestPictures.h"
#include "platform/net/Http.h"

using kx::DecodeImage;
using kx::Picture;

namespace {

// Output callback for the stb writers, with ctx pointing at the target string. It appends because
// a writer may deliver one file in several pieces.
void Append(void* ctx, void* data, int size) {
    static_cast<std::string*>(ctx)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

}  // namespace

namespace kxtest {

// Pixels are packed row by row with no padding, so the row stride is w * comp. The vector must
// hold w * h * comp bytes.
std::string WritePng(int w, int h, int comp, const std::vector<uint8_t>& pixels) {
    std::string out;
    stbi_write_png_to_func(Append, &out, w, h, comp, pixels.data(), w * comp);
    return out;
}

// JPEG has no alpha and is lossy, so tests compare its colours with a tolerance.
std::string WriteJpeg(int w, int h, int comp, const std::vector<uint8_t>& pixels, int quality) {
    std::string out;
    stbi_write_jpg_to_func(Append, &out, w, h, comp, pixels.data(), quality);
    return out;
}

std::string WriteBmp(int w, int h, int comp, const std::vector<uint8_t>& pixels) {
    std::string out;
    stbi_write_bmp_to_func(Append, &out, w, h, comp, pixels.data());
    return out;
}

// Repeats colour w * h times, so its size is the channel count and must match the comp given to
// the writer. A 2 x 2 picture with four channels gives 16 bytes.
std::vector<uint8_t> SolidPixels(int w, int h, std::vector<uint8_t> colour) {
    std::vector<uint8_t> px;
    for (int i = 0; i < w * h; ++i) px.insert(px.end(), colour.begin(), colour.end());
    return px;
}

}  // namespace kxtest

namespace {

// PNG stores its header numbers with the highest byte first. This overwrites four bytes in place,
// so the string must already reach at + 3.
void PutBigEndian32(std::string& s, size_t at, uint32_t v) {
    s[at] = static_cast<char>(v >> 24);
    s[at + 1] = static_cast<char>(v >> 16);
    s[at + 2] = static_cast<char>(v >> 8);
    s[at + 3] = static_cast<char>(v);
}

}  // namespace

TEST(DecodeImage, PngKeepsEveryPixelAndRowOrder) {
    // 3 x 2, RGBA, every pixel different so a swapped row or channel shows.
    std::vector<uint8_t> px = {
        255, 0,   0,   255, /**/ 0,  255, 0,  128, /**/ 0,  0,  255, 0,
        10,  20,  30,  40,  /**/ 50, 60,  70, 80,  /**/ 90, 100, 110, 255,
    };
    Picture img = DecodeImage(kxtest::WritePng(3, 2, 4, px));
    ASSERT_TRUE(img.valid());
    EXPECT_EQ(img.width, 3);
    EXPECT_EQ(img.height, 2);
    // Exact equality also covers the fully transparent pixel, whose colour must survive although
    // its alpha is 0.
    EXPECT_EQ(img.rgba, px);
}

TEST(DecodeImage, PngWithoutAlphaGetsOpaqueAlpha) {
    std::vector<uint8_t> rgb = {1, 2, 3, /**/ 4, 5, 6};
    Picture img = DecodeImage(kxtest::WritePng(2, 1, 3, rgb));
    ASSERT_TRUE(img.valid());
    EXPECT_EQ(img.rgba, (std::vector<uint8_t>{1, 2, 3, 255, 4, 5, 6, 255}));
}

TEST(DecodeImage, JpegDecodesToRgbaNearTheColour) {
    const int w = 16, h = 8;
    // High quality and a single colour keep the compression error small, so a tolerance of 8 per
    // channel suffices. Alpha is added by the decoder and must be exactly 255.
    Picture img = DecodeImage(kxtest::WriteJpeg(w, h, 3, kxtest::SolidPixels(w, h, {200, 40, 90}), 95));
    ASSERT_TRUE(img.valid());
    EXPECT_EQ(img.width, w);
    EXPECT_EQ(img.height, h);
    for (int i = 0; i < w * h; ++i) {
        EXPECT_NEAR(img.rgba[i * 4 + 0], 200, 8) << "pixel " << i;
        EXPECT_NEAR(img.rgba[i * 4 + 1], 40, 8) << "pixel " << i;
        EXPECT_NEAR(img.rgba[i * 4 + 2], 90, 8) << "pixel " << i;
        EXPECT_EQ(img.rgba[i * 4 + 3], 255) << "pixel " << i;
    }
}

TEST(DecodeImage, RefusesWhatIsNotAWholePngOrJpeg) {
    std::string png = kxtest::WritePng(8, 8, 4, kxtest::SolidPixels(8, 8, {1, 2, 3, 4}));
    std::string jpg = kxtest::WriteJpeg(8, 8, 3, kxtest::SolidPixels(8, 8, {9, 9, 9}), 90);
    // The inputs break off at different stages of decoding. The 33 bytes of "png header only" are
    // the 8-byte signature plus the 25-byte IHDR chunk, so the size is known but no pixel data
    // follows.
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"text", "<html>not found</html>"},
        {"png signature then garbage", png.substr(0, 8) + std::string(64, '\x5a')},
        {"png cut in half", png.substr(0, png.size() / 2)},
        {"png header only", png.substr(0, 33)},
        {"jpeg cut after the header", jpg.substr(0, 20)},
        {"bmp is not an accepted format", kxtest::WriteBmp(4, 4, 3, kxtest::SolidPixels(4, 4, {1, 2, 3}))},
        {"gif signature", std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14)},
        {"zero bytes", std::string(100, '\0')},
    };
    for (const auto& c : cases) {
        Picture img = DecodeImage(c.bytes);
        EXPECT_FALSE(img.valid()) << c.name;
        // A refused picture must be empty throughout, with no partly decoded pixels or leftover
        // size.
        EXPECT_TRUE(img.rgba.empty()) << c.name;
        EXPECT_EQ(img.width, 0) << c.name;
    }
}

TEST(DecodeImage, RefusesAbsurdSizesFromTheHeader) {
    // A 1 x 1 PNG whose header claims a huge size: it must be refused, not allocated.
    std::string png = kxtest::WritePng(1, 1, 4, {1, 2, 3, 4});
    // IHDR follows the 8-byte signature and a 4-byte length, so its name is at 12, the width at 16
    // and the height at 20. This confirms the layout before those offsets are patched.
    ASSERT_EQ(png.substr(12, 4), "IHDR");
    struct Case {
        // The cases cover both sides huge, one side huge, a total that is too large (8000 x 8000
        // is 64 million pixels) and a zero width.
        uint32_t w, h;
    } cases[] = {{100000, 100000}, {1, 0x7fffffff}, {8000, 8000} /* within a side, too many pixels */,
                 {0, 10}};
    for (const auto& c : cases) {
        std::string patched = png;
        PutBigEndian32(patched, 16, c.w);
        PutBigEndian32(patched, 20, c.h);
        EXPECT_FALSE(DecodeImage(patched).valid()) << c.w << " x " << c.h;
    }

    // The same for a JPEG's frame header (SOF0: FF C0, length, precision, height, width).
    std::string jpg = kxtest::WriteJpeg(8, 8, 3, kxtest::SolidPixels(8, 8, {9, 9, 9}), 90);
    // The search starts at 2 to skip the start-of-image marker.
    size_t sof = jpg.find("\xFF\xC0", 2);
    ASSERT_NE(sof, std::string::npos);
    // The marker, length and precision take five bytes, so height is at 5 and width at 7. All four
    // bytes set to FF claim 65535 x 65535.
    jpg[sof + 5] = '\xFF';
    jpg[sof + 6] = '\xFF';
    jpg[sof + 7] = '\xFF';
    jpg[sof + 8] = '\xFF';
    EXPECT_FALSE(DecodeImage(jpg).valid());
}

TEST(DecodeImage, BigButSanePictureDecodes) {
    // The limits are a guard, not a squeeze: a big but sane picture still decodes.
    const int w = 2048, h = 1024;
    Picture img = DecodeImage(kxtest::WritePng(w, h, 3, kxtest::SolidPixels(w, h, {7, 8, 9})));
    ASSERT_TRUE(img.valid());
    EXPECT_EQ(img.rgba.size(), static_cast<size_t>(w) * h * 4);
    // Looks at the blue channel of the very last pixel, which shows that decoding reached the end
    // of the picture.
    EXPECT_EQ(img.rgba[(static_cast<size_t>(w) * h - 1) * 4 + 2], 9);
}

// A picture bigger than maxSide comes back fitting within it, its aspect kept, each pixel the
// mean of the ones it stands for; one that fits is untouched.
TEST(DecodeImage, ScalesDownToFitWithinMaxSide) {
    // 4 x 2: the left 2 x 2 block averages to (20, 40, 60, 255), the right one to (100, 0, 200, 128).
    std::vector<uint8_t> px = {
        10, 30, 50, 255, /**/ 30, 50, 70, 255, /**/ 100, 0, 200, 128, /**/ 100, 0, 200, 128,
        10, 30, 50, 255, /**/ 30, 50, 70, 255, /**/ 100, 0, 200, 128, /**/ 100, 0, 200, 128,
    };
    std::string png = kxtest::WritePng(4, 2, 4, px);
    // Scaling by two turns each 2 x 2 block into one pixel: the left red value is (10 + 30 + 10 +
    // 30) / 4 = 20.
    Picture half = DecodeImage(png, 2);
    ASSERT_TRUE(half.valid());
    EXPECT_EQ(half.width, 2);
    EXPECT_EQ(half.height, 1);
    EXPECT_EQ(half.rgba, (std::vector<uint8_t>{20, 40, 60, 255, 100, 0, 200, 128}));
    // A longer side equal to maxSide already fits, and a maxSide of 0 means no limit, so both
    // return the original pixels.
    EXPECT_EQ(DecodeImage(png, 4).rgba, px);
    EXPECT_EQ(DecodeImage(png, 0).rgba, px);

    struct Size {
        int w, h, maxSide, wantW, wantH;
    };
    // The longer side becomes maxSide and the other follows in proportion: 300 x 1024 / 5000 is
    // 61.4, giving 61. For 5000 x 3 the result is about 0.6, and the short side must still be 1,
    // never 0.
    for (Size c : {Size{4096, 4096, 1024, 1024, 1024}, Size{4096, 1024, 1024, 1024, 256},
                   Size{300, 5000, 1024, 61, 1024}, Size{5000, 3, 1024, 1024, 1}}) {
        Picture p = DecodeImage(kxtest::WritePng(c.w, c.h, 3, kxtest::SolidPixels(c.w, c.h, {7, 8, 9})), c.maxSide);
        ASSERT_TRUE(p.valid()) << c.w << "x" << c.h;
        EXPECT_EQ(p.width, c.wantW) << c.w << "x" << c.h;
        EXPECT_EQ(p.height, c.wantH) << c.w << "x" << c.h;
        // The second to last byte is the last pixel's blue. Averaging equal pixels must leave it
        // at 9.
        EXPECT_EQ(p.rgba[p.rgba.size() - 2], 9);
    }
}
