// Cost of decoding downloaded pictures (cross-promotion panels decode a few per scene).
#include <benchmark/benchmark.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <string>
#include <vector>

#include "platform/net/Picture.h"

namespace {

// Write callback for stb: ctx is the output string. It appends because the encoder may deliver its
// data in several chunks.
void Append(void* ctx, void* data, int size) {
    static_cast<std::string*>(ctx)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

// Tightly packed RGB rows, three bytes per pixel. The casts keep the low byte, so the pattern
// repeats every 256 pixels: x = 300 stores 44.
std::vector<uint8_t> Gradient(int side) {
    std::vector<uint8_t> px(static_cast<size_t>(side) * side * 3);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * side + x) * 3];
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
            p[2] = static_cast<uint8_t>(x ^ y);
        }
    return px;
}

void BM_DecodePng(benchmark::State& state) {
    int side = static_cast<int>(state.range(0));
    std::string png;
    // Encoding stays outside the timed loop. The temporary pixel vector lives until the call
    // returns, so its pointer remains valid throughout.
    stbi_write_png_to_func(Append, &png, side, side, 3, Gradient(side).data(), side * 3);
    for (auto _ : state) benchmark::DoNotOptimize(kx::DecodeImage(png));
    // Throughput counts four bytes per pixel, not the three encoded: 262,144 per pass at side 256.
    // Widening first keeps the product out of int range limits.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * side * side * 4);
}
BENCHMARK(BM_DecodePng)->Arg(256)->Arg(512)->Arg(1024);

void BM_DecodeJpeg(benchmark::State& state) {
    int side = static_cast<int>(state.range(0));
    std::string jpg;
    // The last argument is JPEG quality, not a row stride as in the PNG call.
    stbi_write_jpg_to_func(Append, &jpg, side, side, 3, Gradient(side).data(), 90);
    for (auto _ : state) benchmark::DoNotOptimize(kx::DecodeImage(jpg));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * side * side * 4);
}
BENCHMARK(BM_DecodeJpeg)->Arg(256)->Arg(512)->Arg(1024);

void BM_RejectGarbage(benchmark::State& state) {
    // A run of 'z' matches neither the PNG nor the JPEG signature.
    std::string garbage(64 * 1024, 'z');
    for (auto _ : state) benchmark::DoNotOptimize(kx::DecodeImage(garbage));
}
BENCHMARK(BM_RejectGarbage);

}  // namespace

BENCHMARK_MAIN();
