// The audio device without an output: it runs silently, says so once, and still loads and keeps settings.
#include "platform/audio/AudioDevice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/audio/SynthWav.h"
#include "platform/core/Log.h"

namespace kx {
namespace {

class DummyDriver {
public:
    DummyDriver() {
        if (const char* old = std::getenv("SDL_AUDIODRIVER")) previous_ = old;
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    ~DummyDriver() {
        if (previous_) setenv("SDL_AUDIODRIVER", previous_->c_str(), 1);
        else unsetenv("SDL_AUDIODRIVER");
    }

private:
    std::optional<std::string> previous_;
};

int AudioLines() {
    int n = 0;
    for (const std::string& line : Log::captured())
        if (line.rfind("Audio:", 0) == 0) ++n;
    return n;
}

TEST(AudioDevice, DummyDriverRunsSilentlyAndSaysSoOnce) {
    DummyDriver dummy;
    Log::clearCaptured();
    AudioDevice device;
    EXPECT_TRUE(device.silent());
    EXPECT_EQ(AudioLines(), 1);

    auto sound = device.LoadWav(SynthWav::EncodeWav(SynthWav::Click()));
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->sampleRate, device.sampleRate());
    EXPECT_EQ(sound->channels, device.channels());
    EXPECT_NEAR(sound->length(), static_cast<float>(SynthWav::Click().size()) / SynthWav::SampleRate, 1e-3);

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

}  // namespace
}  // namespace kx
