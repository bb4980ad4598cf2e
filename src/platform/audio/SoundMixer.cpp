// Mixing arithmetic for the audio device.
#include "platform/audio/SoundMixer.h"

#include <algorithm>
#include <cmath>

namespace kx {

// Mixes active voices into one interleaved 16-bit stream. Play adds a voice, and Mix advances it
// by its step, scales it by its volume and bus gain, and marks it finished when a non-looping
// sound runs out. Mix never erases voices; that is left to CollectFinished, which Play and Stop
// call, so sound data is not released inside Mix. Rate and channel count are forced into a usable
// range here because Play divides by the rate and Mix sizes its frames by the channels.
SoundMixer::SoundMixer(int sampleRate, int channels)
    : sampleRate_(std::max(sampleRate, 1)), channels_(std::clamp(channels, 1, 8)) {}

float SoundMixer::DbToGain(float db) {
    if (!(db > -80.0f)) return 0.0f;  // also NaN
    return std::pow(10.0f, std::min(db, 20.0f) / 20.0f);
}

SoundMixer::VoiceId SoundMixer::Play(std::shared_ptr<const SoundData> sound, const VoiceParams& params) {
    if (!sound || sound->frameCount() == 0 || sound->sampleRate <= 0) return 0;
    CollectFinished();
    VoiceId id = nextId_++;
    // When the 32-bit counter wraps it skips 0, which callers read as "no voice".
    if (nextId_ == 0) nextId_ = 1;
    // A 22050 Hz sound on a 44100 Hz output gets step 0.5, so each source frame lasts two output
    // frames.
    double step = static_cast<double>(sound->sampleRate) / static_cast<double>(sampleRate_);
    Voice v{id, std::move(sound), 0.0, step, params, false};
    // NaN also becomes 0, since std::max returns its first argument when the comparison is false.
    v.params.volume = std::max(0.0f, v.params.volume);
    voices_.push_back(std::move(v));
    return id;
}

void SoundMixer::Stop(VoiceId id) {
    for (Voice& v : voices_)
        if (v.id == id) v.finished = true;
    CollectFinished();
}

void SoundMixer::StopAll() { voices_.clear(); }

bool SoundMixer::IsPlaying(VoiceId id) const {
    for (const Voice& v : voices_)
        if (v.id == id) return !v.finished;
    return false;
}

void SoundMixer::SetVolume(VoiceId id, float volume) {
    for (Voice& v : voices_)
        if (v.id == id) v.params.volume = std::max(0.0f, volume);
}

size_t SoundMixer::voiceCount() const {
    return static_cast<size_t>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.finished; }));
}

void SoundMixer::SetMasterVolume(float volume) { master_ = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f); }

void SoundMixer::SetMusicGainDb(float db) {
    musicDb_ = db;
    musicGain_ = DbToGain(db);
}

void SoundMixer::CollectFinished() {
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.finished; }),
                  voices_.end());
}

void SoundMixer::Mix(int16_t* out, size_t frames) {
    const size_t outChannels = static_cast<size_t>(channels_);
    const size_t total = frames * outChannels;
    if (paused_ || voices_.empty()) {
        std::fill(out, out + total, int16_t{0});
        return;
    }
    // Summing in float lets loud voices exceed 16 bits here; clipping waits until the master
    // volume is applied.
    accum_.assign(total, 0.0f);
    for (Voice& v : voices_) {
        if (v.finished) continue;
        const SoundData& s = *v.sound;
        const size_t srcFrames = s.frameCount();
        const size_t srcChannels = static_cast<size_t>(s.channels);
        const float gain = v.params.volume * (v.params.bus == AudioBus::Music ? musicGain_ : 1.0f);
        const bool sameRate = v.step == 1.0;
        for (size_t f = 0; f < frames; ++f) {
            if (v.position >= static_cast<double>(srcFrames)) {
                if (!v.params.loop) {
                    v.finished = true;
                    break;
                }
                // Keeps the fraction so the loop stays in time: position 1000.25 in a 1000-frame
                // sound becomes 0.25. fmod also copes with a step longer than the sound.
                v.position = std::fmod(v.position, static_cast<double>(srcFrames));
            }
            size_t i0 = static_cast<size_t>(v.position);
            float frac = sameRate ? 0.0f : static_cast<float>(v.position - static_cast<double>(i0));
            // Linear interpolation for sounds at another rate; a loop wraps to its start.
            size_t i1 = i0 + 1 < srcFrames ? i0 + 1 : (v.params.loop ? 0 : i0);
            for (size_t c = 0; c < outChannels; ++c) {
                // Mono feeds every channel; otherwise channel c (or the last one the sound has).
                size_t sc = std::min(c, srcChannels - 1);
                float a = s.samples[i0 * srcChannels + sc];
                float b = s.samples[i1 * srcChannels + sc];
                accum_[f * outChannels + c] += (a + (b - a) * frac) * gain;
            }
            v.position += v.step;
        }
    }
    for (size_t i = 0; i < total; ++i) {
        float x = accum_[i] * master_;
        out[i] = static_cast<int16_t>(std::lround(std::clamp(x, -32768.0f, 32767.0f)));
    }
}

}  // namespace kx
