// Synthesised game sounds (gunshot, UI click, music loops, animal calls, hit, reward) as 16-bit
// mono 22050 Hz samples, and WAV encoding. Deterministic: the same build writes the same bytes.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kx {

class SynthWav {
public:
    static constexpr int SampleRate = 22050;
    using Samples = std::vector<int16_t>;

    static Samples Gunshot();
    static Samples Click();
    static Samples HitThud();
    static Samples RewardChime();
    static Samples DeerBleat();
    static Samples BoarGrunt();
    static Samples BirdChirp();
    static Samples WolfGrowl();
    // Loops: a whole number of beats that ends where it starts, so playback can wrap without a click.
    static Samples MenuMusic();
    static Samples GameplayMusic();

    // Every sound under its file name without extension ("gunshot", "music_menu", ...).
    static std::vector<std::pair<std::string, Samples>> All();

    // A RIFF/WAVE file: PCM, 16-bit, mono.
    static std::vector<uint8_t> EncodeWav(const Samples& samples, int sampleRate = SampleRate);
    static bool WriteWav(const std::string& path, const Samples& samples, int sampleRate = SampleRate);
    // Writes every sound as folder/<name>.wav; returns how many were written.
    static int WriteAll(const std::string& folder);
};

}  // namespace kx
