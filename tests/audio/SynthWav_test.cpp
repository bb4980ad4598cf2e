// Generated sounds: WAV round trip through SDL's decoder, determinism, and loop seams.
#include "platform/audio/SynthWav.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "platform/audio/SoundData.h"

namespace kx {
namespace {

// Checks the generated sounds as raw samples, as encoded WAV bytes and as files, decoding them
// again through SoundData. Rms gives the loudness used to reject a sound that is practically
// silent. The decoder is also given broken input and an unusable output format, which it must
// refuse with a null result.
double Rms(const SynthWav::Samples& s) {
    double sum = 0;
    for (int16_t x : s) sum += static_cast<double>(x) * x;
    return s.empty() ? 0 : std::sqrt(sum / static_cast<double>(s.size()));
}

TEST(SynthWav, EverySoundSurvivesAWavRoundTrip) {
    for (const auto& [name, samples] : SynthWav::All()) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(samples.empty());
        EXPECT_GT(Rms(samples), 500.0);  // audible, not silence
        std::vector<uint8_t> wav = SynthWav::EncodeWav(samples);
        // A 44-byte header, then two bytes for each mono sample.
        EXPECT_EQ(wav.size(), 44 + samples.size() * 2);

        std::string error;
        auto same = SoundData::FromWav(wav.data(), wav.size(), SynthWav::SampleRate, 1, &error);
        ASSERT_NE(same, nullptr) << error;
        // Rate and channel count match the source, so no conversion may touch the samples and
        // equality is exact.
        EXPECT_EQ(same->samples, samples);

        auto device = SoundData::FromWav(wav.data(), wav.size(), 44100, 2, &error);
        ASSERT_NE(device, nullptr) << error;
        EXPECT_EQ(device->channels, 2);
        // The target rate is twice the generator's, so frames double; the second channel does not
        // add frames. The resampler may differ by up to 16 frames at the ends.
        EXPECT_NEAR(static_cast<double>(device->frameCount()), 2.0 * static_cast<double>(samples.size()), 16.0);
        EXPECT_NEAR(device->length(), static_cast<float>(samples.size()) / SynthWav::SampleRate, 1e-3);
    }
}

TEST(SynthWav, SameBytesEveryTime) {
    EXPECT_EQ(SynthWav::EncodeWav(SynthWav::Gunshot()), SynthWav::EncodeWav(SynthWav::Gunshot()));
    EXPECT_EQ(SynthWav::GameplayMusic(), SynthWav::GameplayMusic());
    EXPECT_NE(SynthWav::DeerBleat(), SynthWav::BoarGrunt());
}

TEST(SynthWav, MusicLoopsAreWholeBeatsAndWrapWithoutAJump) {
    struct Case {
        SynthWav::Samples samples;
        int bpm;
    };
    const Case cases[] = {{SynthWav::MenuMusic(), 90}, {SynthWav::GameplayMusic(), 105}};
    for (const Case& c : cases) {
        // With the generator at half of 44100, a beat is 22050 x 60 / 90 = 14700 samples for the
        // menu and 12600 for gameplay, both without a remainder.
        const size_t beat = static_cast<size_t>(SynthWav::SampleRate * 60 / c.bpm);
        EXPECT_EQ(c.samples.size(), beat * 16);
        // Both ends stay within 199 of zero, so the step from last sample to first is under 400 on
        // a scale of 32767.
        EXPECT_LT(std::abs(c.samples.front()), 200);
        EXPECT_LT(std::abs(c.samples.back()), 200);
        EXPECT_GT(c.samples.size() / SynthWav::SampleRate, 8u);
    }
}

TEST(SynthWav, WritesFilesThatReadBack) {
    auto dir = std::filesystem::temp_directory_path() / ("kxhunt_synth_" + std::to_string(::getpid()));
    ASSERT_EQ(SynthWav::WriteAll(dir.string()), 10);
    std::string error;
    auto chime = SoundData::FromWavFile((dir / "reward_chime.wav").string(), SynthWav::SampleRate, 1, &error);
    ASSERT_NE(chime, nullptr) << error;
    EXPECT_EQ(chime->samples, SynthWav::RewardChime());
    // The "missing" directory was never created, and WriteWav must report failure instead of
    // creating it.
    EXPECT_FALSE(SynthWav::WriteWav((dir / "missing" / "x.wav").string(), {1, 2}));
    std::filesystem::remove_all(dir);
}

TEST(SoundDataDecode, RejectsWhatIsNotAWav) {
    std::string error;
    // The RIFF and WAVE tags are right but no format or data chunk follows, so checking the tags
    // alone is not enough.
    const uint8_t junk[] = "RIFF\x10\0\0\0WAVEjunkjunkjunk";
    EXPECT_EQ(SoundData::FromWav(junk, sizeof junk, 44100, 2, &error), nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(SoundData::FromWav(nullptr, 0, 44100, 2, &error), nullptr);
    auto wav = SynthWav::EncodeWav({1, 2, 3});
    // The bytes are a valid WAV here; it is the output rate of 0 that must be refused.
    EXPECT_EQ(SoundData::FromWav(wav.data(), wav.size(), 0, 2, &error), nullptr);
}

}  // namespace
}  // namespace kx
