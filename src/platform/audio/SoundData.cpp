// SDL2 adapter for WAV decoding and sample-format conversion.
#include "platform/audio/SoundData.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace kx {

// Turns WAV bytes into interleaved 16-bit samples at the rate and channel count the caller asks
// for. FromWavFile reads the whole file and hands it to FromWav, which lets SDL parse and convert
// it and then copies the result into a SoundData. Failures come back as nullptr with a reason, and
// no exception is thrown for bad WAV data.
std::shared_ptr<const SoundData> SoundData::FromWav(const uint8_t* bytes, size_t size, int sampleRate, int channels,
                                                    std::string* error) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<const SoundData> {
        if (error) *error = why;
        return nullptr;
    };
    // SDL_RWFromConstMem takes its size as an int, so a larger size must be refused before the
    // cast.
    if (!bytes || size == 0 || size > static_cast<size_t>(INT32_MAX)) return fail("empty or oversized WAV data");
    if (sampleRate <= 0 || channels < 1 || channels > 8) return fail("bad output format");
    SDL_RWops* rw = SDL_RWFromConstMem(bytes, static_cast<int>(size));
    if (!rw) return fail(SDL_GetError());
    SDL_AudioSpec format;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    // The argument 1 makes SDL close rw even when loading fails, so no path here frees it.
    if (!SDL_LoadWAV_RW(rw, 1, &format, &buffer, &length)) return fail(std::string("not a readable WAV: ") + SDL_GetError());

    SDL_AudioCVT cvt;
    // Negative means the conversion is unsupported, 0 that the data already matches, and positive
    // that SDL_ConvertAudio must run.
    int needed = SDL_BuildAudioCVT(&cvt, format.format, format.channels, format.freq, AUDIO_S16SYS,
                                   static_cast<Uint8>(channels), sampleRate);
    if (needed < 0) {
        SDL_FreeWAV(buffer);
        return fail(std::string("cannot convert the WAV: ") + SDL_GetError());
    }
    // SDL converts in place, so the buffer needs room for the largest intermediate stage, len_mult
    // times the input.
    std::vector<Uint8> work(static_cast<size_t>(length) * static_cast<size_t>(std::max(cvt.len_mult, 1)));
    std::memcpy(work.data(), buffer, length);
    SDL_FreeWAV(buffer);
    cvt.buf = work.data();
    cvt.len = static_cast<int>(length);
    size_t outBytes = length;
    if (needed > 0) {
        if (SDL_ConvertAudio(&cvt) != 0) return fail(std::string("cannot convert the WAV: ") + SDL_GetError());
        outBytes = static_cast<size_t>(cvt.len_cvt);
    }
    auto sound = std::make_shared<SoundData>();
    sound->sampleRate = sampleRate;
    sound->channels = channels;
    // Whole frames only; a truncated last frame is dropped.
    size_t frameBytes = sizeof(int16_t) * static_cast<size_t>(channels);
    sound->samples.resize(outBytes / frameBytes * static_cast<size_t>(channels));
    std::memcpy(sound->samples.data(), work.data(), sound->samples.size() * sizeof(int16_t));
    return sound;
}

std::shared_ptr<const SoundData> SoundData::FromWavFile(const std::string& path, int sampleRate, int channels,
                                                        std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open " + path;
        return nullptr;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string reason;
    auto sound = FromWav(bytes.data(), bytes.size(), sampleRate, channels, &reason);
    // FromWav does not know the path, so it is added here.
    if (!sound && error) *error = path + ": " + reason;
    return sound;
}

}  // namespace kx
