// Decoded sound: 16-bit PCM frames ready for the mixer, decoded from WAV and converted to the
// output's rate and channel count at load time so the audio thread only adds samples.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kx {

class SoundData {
public:
    int sampleRate = 44100;
    int channels = 2;
    std::vector<int16_t> samples;  // interleaved

    size_t frameCount() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
    float length() const {
        return sampleRate > 0 ? static_cast<float>(frameCount()) / static_cast<float>(sampleRate) : 0.0f;
    }

    // Decodes a WAV file held in memory (any format SDL reads) into sampleRate/channels.
    // nullptr, with the reason in *error, when the bytes are not a readable WAV.
    static std::shared_ptr<const SoundData> FromWav(const uint8_t* bytes, size_t size, int sampleRate, int channels,
                                                    std::string* error = nullptr);
    static std::shared_ptr<const SoundData> FromWavFile(const std::string& path, int sampleRate, int channels,
                                                        std::string* error = nullptr);
};

}  // namespace kx
