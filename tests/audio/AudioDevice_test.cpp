// The audio device without an output: it runs silently, says so once, and still loads and keeps settings.
#include "platform/audio/AudioDevice.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <optional>
#include <string>

#include "platform/audio/SynthWav.h"
#include "platform/core/Log.h"
#include "support/ScopedEnv.h"

namespace kx {
namespace {

using test::ScopedEnv;

// Checks an audio device under two SDL drivers, each chosen by environment variable before the
// device is constructed. Under the dummy driver it must report itself silent yet still decode
// sounds and keep settings; under the disk driver its mixed output lands in a file that is read
// back. AudioLines counts captured log lines, so the log is cleared before the device is built and
// counted again after the play calls.
int AudioLines() {
    int n = 0;
    for (const std::string& line : Log::captured())
        if (line.rfind("Audio:", 0) == 0) ++n;
    return n;
}

TEST(AudioDevice, DummyDriverRunsSilentlyAndSaysSoOnce) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    Log::clearCaptured();
    AudioDevice device;
    EXPECT_TRUE(device.silent());
    EXPECT_EQ(AudioLines(), 1);

    auto sound = device.LoadWav(SynthWav::EncodeWav(SynthWav::Click()));
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->sampleRate, device.sampleRate());
    EXPECT_EQ(sound->channels, device.channels());
    EXPECT_NEAR(sound->length(), static_cast<float>(SynthWav::Click().size()) / SynthWav::SampleRate, 1e-3);

    // Without an output a play call answers with id 0 instead of a voice, and IsPlaying and Stop
    // must accept an id that was never handed out. The second count shows that none of these calls
    // logs again.
    EXPECT_EQ(device.PlayOneShot(sound, 1), 0u);
    EXPECT_EQ(device.PlayMusic(sound), 0u);
    EXPECT_FALSE(device.IsPlaying(1));
    device.Stop(1);
    EXPECT_EQ(AudioLines(), 1);

    device.SetMasterVolume(0.25f);
    device.SetPaused(true);
    device.SetMusicGainDb(-12);
    EXPECT_FLOAT_EQ(device.masterVolume(), 0.25f);
    EXPECT_TRUE(device.paused());
    EXPECT_FLOAT_EQ(device.musicGainDb(), -12);

    std::string error;
    EXPECT_EQ(device.LoadWav({'n', 'o', 'p', 'e'}, &error), nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(device.LoadWavFile("/nonexistent/shot.wav", &error), nullptr);
    EXPECT_NE(error.find("/nonexistent/shot.wav"), std::string::npos);
}

// SDL's disk driver is a real device that writes its output to a file: the whole path from a
// play call through the locked mixer and the audio thread's callback.
TEST(AudioDevice, MixesOnTheAudioThreadIntoTheDevice) {
    auto file = std::filesystem::temp_directory_path() / ("kxhunt_audio_" + std::to_string(::getpid()) + ".raw");
    {
        ScopedEnv driver("SDL_AUDIODRIVER", "disk");
        ScopedEnv out("SDL_DISKAUDIOFILE", file.string());
        // The device is declared after both variables, so leaving the block closes it first, and
        // the file is read only after that.
        AudioDevice device;
        if (device.silent()) GTEST_SKIP() << "SDL has no disk audio driver here";
        auto shot = device.LoadWav(SynthWav::EncodeWav(SynthWav::Gunshot()));
        ASSERT_NE(shot, nullptr);
        AudioDevice::VoiceId id = device.PlayOneShot(shot, 1);
        EXPECT_NE(id, 0u);
        EXPECT_TRUE(device.IsPlaying(id));
        // The callback runs on SDL's own thread, so the test must wait for it to pull some of the
        // shot before the device closes.
        SDL_Delay(250);
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(file);
    ASSERT_GE(bytes.size(), 4096u);
    int peak = 0;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        // Low byte first; the casts to uint8_t keep a negative char from sign-extending over the
        // high byte. Bytes 0x10, 0x27 give 0x2710, which is 10000.
        int16_t v = static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8);
        peak = std::max(peak, std::abs(static_cast<int>(v)));
    }
    EXPECT_GT(peak, 10000);
}

}  // namespace
}  // namespace kx
