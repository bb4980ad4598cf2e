// The sound output: SDL2's default audio device driving a SoundMixer. Without a device (none
// present, or SDL's dummy driver) it runs silently: playback calls do nothing and say so once in
// the log, while loading and the volume, pause and gain settings still work.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/SoundData.h"
#include "platform/audio/SoundMixer.h"

namespace kx {

class AudioDevice {
public:
    using VoiceId = SoundMixer::VoiceId;

    // Opens the default output device (44100 Hz stereo, 16-bit).
    AudioDevice();
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    bool silent() const { return device_ == 0; }
    int sampleRate() const { return mixer_.sampleRate(); }
    int channels() const { return mixer_.channels(); }

    // Decodes WAV bytes or a WAV file into the output format; nullptr (and a reason) when unreadable.
    std::shared_ptr<const SoundData> LoadWav(const std::vector<uint8_t>& bytes, std::string* error = nullptr) const;
    std::shared_ptr<const SoundData> LoadWavFile(const std::string& path, std::string* error = nullptr) const;

    // Overlapping one-shots on the effects bus.
    VoiceId PlayOneShot(std::shared_ptr<const SoundData> sound, float volume = 1);
    // A voice that keeps playing until stopped (loop) or until its end; music goes on the music bus.
    VoiceId Play(std::shared_ptr<const SoundData> sound, const VoiceParams& params);
    VoiceId PlayMusic(std::shared_ptr<const SoundData> sound, float volume = 1, bool loop = true);
    void Stop(VoiceId id);
    void StopAll();
    bool IsPlaying(VoiceId id) const;
    void SetVolume(VoiceId id, float volume);

    void SetMasterVolume(float volume);
    float masterVolume() const;
    void SetPaused(bool paused);
    bool paused() const;
    // The mixer's "MusicVol" fader in dB (0 = unchanged, -80 = silent).
    void SetMusicGainDb(float db);
    float musicGainDb() const;

private:
    void NoteSilent() const;
    static void Callback(void* self, uint8_t* stream, int length);

    uint32_t device_ = 0;  // SDL_AudioDeviceID; 0 when silent
    bool subsystem_ = false;
    mutable bool toldSilent_ = false;
    SoundMixer mixer_;
};

}  // namespace kx
