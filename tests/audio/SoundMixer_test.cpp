// Mixing arithmetic: sums and clipping, volumes, the music bus gain, loops, pause and rate changes.
#include "platform/audio/SoundMixer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kx {
namespace {

// Checks the mixer sample by sample, without a device or a thread. Sound builds a clip, Params
// sets its volume, loop and bus, and Mix pulls a given number of frames. Each Mix call moves the
// playing voices on, so the expected values depend on how many frames earlier calls in the same
// test have consumed.
std::shared_ptr<const SoundData> Sound(std::vector<int16_t> samples, int channels = 1, int rate = 44100) {
    auto s = std::make_shared<SoundData>();
    s->samples = std::move(samples);
    s->channels = channels;
    s->sampleRate = rate;
    return s;
}

std::vector<int16_t> Mix(SoundMixer& m, size_t frames) {
    // The buffer starts filled with 123, so a mixer that adds to old contents or leaves them
    // untouched when silent cannot pass the checks for exact values.
    std::vector<int16_t> out(frames * static_cast<size_t>(m.channels()), 123);
    m.Mix(out.data(), frames);
    return out;
}

VoiceParams Params(float volume, bool loop = false, AudioBus bus = AudioBus::Effects) {
    VoiceParams p;
    p.volume = volume;
    p.loop = loop;
    p.bus = bus;
    return p;
}

TEST(SoundMixer, OverlappingShotsSumAndClip) {
    struct Case {
        int16_t a, b;
        int16_t expected;
    };
    // The sum must saturate, not wrap: 20000 + 20000 is 40000, held at 32767, whereas wrapping to
    // 16 bits would give -25536.
    const Case cases[] = {{10000, 15000, 25000}, {20000, 20000, 32767}, {-20000, -20000, -32768}, {12000, -2000, 10000}};
    for (const Case& c : cases) {
        SoundMixer m(44100, 1);
        m.Play(Sound({c.a, c.a}), Params(1));
        m.Play(Sound({c.b, c.b}), Params(1));
        auto out = Mix(m, 2);
        EXPECT_EQ(out[0], c.expected) << c.a << " + " << c.b;
        EXPECT_EQ(out[1], c.expected);
    }
}

TEST(SoundMixer, VoiceMasterAndMusicGains) {
    SoundMixer m(44100, 1);
    // Eight samples outlast the five single-frame mixes below. The effects voice does not loop, so
    // a shorter tone would end midway and change the sums.
    auto tone = Sound(std::vector<int16_t>(8, 8000));
    m.Play(tone, Params(0.5f));                           // effects: 4000
    m.Play(tone, Params(1.0f, true, AudioBus::Music));    // music: 8000 x bus gain
    m.SetMusicGainDb(-6.0206f);                           // half
    EXPECT_EQ(Mix(m, 1)[0], 4000 + 4000);
    m.SetMasterVolume(0.5f);
    EXPECT_EQ(Mix(m, 1)[0], 4000);
    m.SetMusicGainDb(-80);  // the fader's bottom silences music only
    // Music adds nothing now, and the effects voice gives 8000 x 0.5 x 0.5 = 2000.
    EXPECT_EQ(Mix(m, 1)[0], 2000);
    m.SetMasterVolume(3.0f);  // clamped to 1
    EXPECT_FLOAT_EQ(m.masterVolume(), 1.0f);
    EXPECT_EQ(Mix(m, 1)[0], 4000);
    m.SetMasterVolume(0);
    EXPECT_EQ(Mix(m, 1)[0], 0);
}

TEST(SoundMixer, DecibelsToGain) {
    EXPECT_FLOAT_EQ(SoundMixer::DbToGain(0), 1.0f);
    EXPECT_NEAR(SoundMixer::DbToGain(-6.0206f), 0.5f, 1e-4);
    EXPECT_NEAR(SoundMixer::DbToGain(-20), 0.1f, 1e-6);
    EXPECT_NEAR(SoundMixer::DbToGain(6.0206f), 2.0f, 1e-3);
    EXPECT_EQ(SoundMixer::DbToGain(-80), 0.0f);
    EXPECT_EQ(SoundMixer::DbToGain(-200), 0.0f);
    // NaN fails every ordered comparison, so a plain "at or below -80" test would let it through
    // into the samples.
    EXPECT_EQ(SoundMixer::DbToGain(std::nanf("")), 0.0f);
}

TEST(SoundMixer, OneShotsEndAndLoopsWrap) {
    SoundMixer m(44100, 1);
    auto shot = m.Play(Sound({100, 200, 300}), Params(1));
    auto loop = m.Play(Sound({1, 2, 3}), Params(1, true));
    auto out = Mix(m, 7);
    // The first three frames hold both voices, such as 300 + 3; after that the loop runs alone.
    // Seven frames leave it at its second sample, which is why the next mix starts with 2.
    EXPECT_EQ(out, (std::vector<int16_t>{101, 202, 303, 1, 2, 3, 1}));
    EXPECT_FALSE(m.IsPlaying(shot));
    EXPECT_TRUE(m.IsPlaying(loop));
    m.CollectFinished();
    // An ended voice already reports that it is not playing, but the count is checked only after
    // CollectFinished has dropped it.
    EXPECT_EQ(m.voiceCount(), 1u);
    EXPECT_EQ(Mix(m, 3), (std::vector<int16_t>{2, 3, 1}));
    m.Stop(loop);
    EXPECT_FALSE(m.IsPlaying(loop));
    EXPECT_EQ(Mix(m, 2), (std::vector<int16_t>{0, 0}));
    // A null or empty sound gets id 0, the same answer as for no voice; an empty loop would have
    // no sample to wrap to.
    EXPECT_EQ(m.Play(nullptr, Params(1)), 0u);
    EXPECT_EQ(m.Play(Sound({}), Params(1)), 0u);
}

TEST(SoundMixer, PauseHoldsEveryVoiceWhereItIs) {
    SoundMixer m(44100, 1);
    m.Play(Sound({10, 20, 30, 40}), Params(1));
    EXPECT_EQ(Mix(m, 2), (std::vector<int16_t>{10, 20}));
    m.SetPaused(true);
    EXPECT_EQ(Mix(m, 2), (std::vector<int16_t>{0, 0}));
    m.SetPaused(false);
    EXPECT_EQ(Mix(m, 2), (std::vector<int16_t>{30, 40}));
}

TEST(SoundMixer, ChannelsAndSampleRates) {
    SoundMixer stereo(44100, 2);
    stereo.Play(Sound({1000, -1000}), Params(1));                   // mono goes to both sides
    stereo.Play(Sound({10, 20, 30, 40}, 2), Params(1));             // stereo keeps its sides
    // Output is interleaved left, right. Frame one is 1000 + 10 and 1000 + 20; frame two is -1000
    // + 30 and -1000 + 40.
    EXPECT_EQ(Mix(stereo, 2), (std::vector<int16_t>{1010, 1020, -970, -960}));

    // A 22050 Hz sound plays at half speed in a 44100 Hz mixer, interpolated, for twice the frames.
    SoundMixer m(44100, 1);
    auto id = m.Play(Sound({0, 1000, 2000}, 1, 22050), Params(1));
    // The read position moves half a sample per frame: 0, 0.5, 1, 1.5, 2, 2.5. The last has no
    // following sample to blend with, so it holds 2000 instead of fading towards zero.
    EXPECT_EQ(Mix(m, 6), (std::vector<int16_t>{0, 500, 1000, 1500, 2000, 2000}));
    EXPECT_EQ(Mix(m, 1), (std::vector<int16_t>{0}));
    EXPECT_FALSE(m.IsPlaying(id));
}

}  // namespace
}  // namespace kx
