// The software mixer: voices (one-shots and loops) on an effects bus and a music bus, a master
// (listener) volume, global pause and a music gain in dB. Pure arithmetic with no device and no
// locking: AudioDevice serialises the calls with its audio thread.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/SoundData.h"

namespace kx {

enum class AudioBus { Effects, Music };

struct VoiceParams {
    float volume = 1;
    bool loop = false;
    AudioBus bus = AudioBus::Effects;
};

class SoundMixer {
public:
    using VoiceId = uint32_t;  // 0 is never a voice

    explicit SoundMixer(int sampleRate = 44100, int channels = 2);
    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }

    // Starts a voice; 0 when the sound is missing or empty.
    VoiceId Play(std::shared_ptr<const SoundData> sound, const VoiceParams& params);
    void Stop(VoiceId id);
    void StopAll();
    bool IsPlaying(VoiceId id) const;
    void SetVolume(VoiceId id, float volume);
    size_t voiceCount() const;  // voices still playing

    // The listener's volume, clamped to 0..1.
    void SetMasterVolume(float volume);
    float masterVolume() const { return master_; }
    // Paused output is silent and no voice advances.
    void SetPaused(bool paused) { paused_ = paused; }
    bool paused() const { return paused_; }
    void SetMusicGainDb(float db);
    float musicGainDb() const { return musicDb_; }

    // Fills frames x channels interleaved samples: every voice times its volume and bus gain,
    // times the master volume, summed and clipped to 16 bits. Called on the audio thread.
    void Mix(int16_t* out, size_t frames);
    // Releases voices that finished during Mix (done on the caller's thread, not the audio one).
    void CollectFinished();

    // 10^(dB / 20); -80 dB and below is silence, as a mixer fader's bottom.
    static float DbToGain(float db);

private:
    struct Voice {
        VoiceId id;
        std::shared_ptr<const SoundData> sound;
        double position;  // in source frames
        double step;      // source frames per output frame
        VoiceParams params;
        bool finished;
    };
    int sampleRate_;
    int channels_;
    std::vector<Voice> voices_;
    std::vector<float> accum_;
    VoiceId nextId_ = 1;
    float master_ = 1;
    bool paused_ = false;
    float musicDb_ = 0;
    float musicGain_ = 1;
};

}  // namespace kx
