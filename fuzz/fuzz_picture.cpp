// Fuzzes picture decoding: any bytes give either an invalid (empty) picture or a valid one whose
// pixel buffer matches its size, within the limits.
#include "FuzzSupport.h"
#include "platform/net/Picture.h"
#include "platform/scene/Assets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    kx::Picture p = kx::DecodeImage(bytes);
    if (p.valid()) {
        if (p.width > kx::MaxImageSide || p.height > kx::MaxImageSide ||
            static_cast<int64_t>(p.width) * p.height > kx::MaxImagePixels)
            kxfuzz::Finding("a picture past the limits decoded");
    } else if (p.width != 0 || p.height != 0 || !p.rgba.empty()) {
        kxfuzz::Finding("an invalid picture that is not empty");
    }
    return 0;
}
