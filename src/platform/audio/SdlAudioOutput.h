// The windowed game's audio back end: plays what AudioSource and friends ask for through the
// SDL device and its mixer, decoding each clip asset once.
#pragma once
#include <map>
#include <memory>
#include <string>

#include "platform/audio/Audio.h"
#include "platform/audio/AudioDevice.h"

namespace kx {

class SdlAudioOutput : public AudioOutput {
public:
    SdlAudioOutput() = default;
    AudioDevice& device() { return device_; }
    // Clips decoded so far (each clip asset is decoded on its first play).
    size_t decodedCount() const { return sounds_.size(); }
    bool IsVoicePlaying(const void* source) const;

    void PlayOneShot(const AudioClip& clip, float volume) override;
    void StartVoice(const void* source, const AudioClip& clip, bool loop, float volume, bool music) override;
    void StopVoice(const void* source) override;
    void SetVoiceVolume(const void* source, float volume) override;
    void SetMasterVolume(float v) override { device_.SetMasterVolume(v); }
    void SetPaused(bool paused) override { device_.SetPaused(paused); }
    void SetMusicGainDb(float db) override { device_.SetMusicGainDb(db); }

private:
    // nullptr for a clip that could not be decoded (reported once, then skipped).
    std::shared_ptr<const SoundData> Decode(const AudioClip& clip);

    AudioDevice device_;
    std::map<std::string, std::shared_ptr<const SoundData>> sounds_;
    std::map<const void*, AudioDevice::VoiceId> voices_;
};

}  // namespace kx
