// The SDL audio back end behind AudioSource: per-source voices, one decode per clip, bad clips.
#include "platform/audio/SdlAudioOutput.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "platform/audio/SynthWav.h"
#include "platform/core/Log.h"
#include "support/ScopedEnv.h"

namespace kx {
namespace {

using test::ScopedEnv;

// Drives the back end with in-memory clips built by Clip, first on SDL's disk driver and then on
// the dummy driver. Voices are keyed by the address of their source, and decoded sounds are shared
// between voices and one-shots of the same clip. The disk test runs in order on one output: start,
// replace, stop, settings, then a broken clip, so later checks rely on the voices left by earlier
// steps.
AudioClip Clip(const std::string& name, std::vector<uint8_t> bytes) {
    AudioClip c;
    c.name = name;
    c.bytes = std::move(bytes);
    return c;
}

int LinesStartingWith(const std::string& prefix) {
    int n = 0;
    for (const std::string& line : Log::captured())
        if (line.rfind(prefix, 0) == 0) ++n;
    return n;
}

TEST(SdlAudioOutput, VoicesFollowTheirSourcesOnARealDevice) {
    auto file = std::filesystem::temp_directory_path() / ("kxhunt_output_" + std::to_string(::getpid()) + ".raw");
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv out("SDL_DISKAUDIOFILE", file.string());
    {
        SdlAudioOutput output;
        if (output.device().silent()) GTEST_SKIP() << "SDL has no disk audio driver here";
        AudioClip music = Clip("audio/music_menu", SynthWav::EncodeWav(SynthWav::MenuMusic()));
        AudioClip shot = Clip("audio/gunshot", SynthWav::EncodeWav(SynthWav::Gunshot()));
        // Only the addresses of these ints are passed on, to tell two sources apart.
        int sourceA = 0, sourceB = 0;

        output.StartVoice(&sourceA, music, true, 1, true);
        EXPECT_TRUE(output.IsVoicePlaying(&sourceA));
        // Starting again on the same source replaces its voice; another source gets its own.
        output.StartVoice(&sourceA, music, true, 0.5f, true);
        output.StartVoice(&sourceB, music, true, 1, false);
        EXPECT_TRUE(output.IsVoicePlaying(&sourceA));
        EXPECT_TRUE(output.IsVoicePlaying(&sourceB));
        output.PlayOneShot(shot, 1);
        output.PlayOneShot(shot, 1);
        // Three voice starts and two one-shots over two clips give two decodes, so repeats must
        // reuse the first result.
        EXPECT_EQ(output.decodedCount(), 2u);

        output.StopVoice(&sourceA);
        EXPECT_FALSE(output.IsVoicePlaying(&sourceA));
        EXPECT_TRUE(output.IsVoicePlaying(&sourceB));

        output.SetMusicGainDb(-20);
        output.SetMasterVolume(0.5f);
        output.SetPaused(true);
        EXPECT_FLOAT_EQ(output.device().musicGainDb(), -20);
        EXPECT_FLOAT_EQ(output.device().masterVolume(), 0.5f);
        EXPECT_TRUE(output.device().paused());

        Log::clearCaptured();
        // Six bytes hold the RIFF tag but not even a complete chunk size, so decoding has to fail.
        AudioClip broken = Clip("audio/broken", {'R', 'I', 'F', 'F', 0, 0});
        output.PlayOneShot(broken, 1);
        output.StartVoice(&sourceA, broken, false, 1, false);
        EXPECT_FALSE(output.IsVoicePlaying(&sourceA));
        // The clip was tried twice, once as a one-shot and once as a voice, yet the failure may be
        // logged once only.
        EXPECT_EQ(LinesStartingWith("Audio: cannot play audio/broken"), 1);
    }
    // Removed after the block ends, when the output has been destroyed and no longer writes to the
    // file.
    std::filesystem::remove(file);
}

TEST(SdlAudioOutput, WithoutADeviceNothingPlays) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    SdlAudioOutput output;
    ASSERT_TRUE(output.device().silent());
    int source = 0;
    output.StartVoice(&source, Clip("audio/click", SynthWav::EncodeWav(SynthWav::Click())), true, 1, false);
    output.PlayOneShot(Clip("audio/click", SynthWav::EncodeWav(SynthWav::Click())), 1);
    EXPECT_FALSE(output.IsVoicePlaying(&source));
    // A silent device must not cost a decode: both calls return before the clip's bytes are turned
    // into samples.
    EXPECT_EQ(output.decodedCount(), 0u);
    output.StopVoice(&source);
}

}  // namespace
}  // namespace kx
