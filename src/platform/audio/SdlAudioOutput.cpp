// Clip decoding cache and per-source voices on top of AudioDevice.
#include "platform/audio/SdlAudioOutput.h"

#include "platform/core/Log.h"

namespace kx {

// Turns clips into device voices, decoding each clip once and remembering which voice belongs to
// which source. Both play paths test for a silent device first, so nothing is decoded that could
// not be heard. One-shots are started and forgotten, while StartVoice records the id so that the
// later calls can find it by source. The source pointer serves purely as a map key and is never
// dereferenced.
std::shared_ptr<const SoundData> SdlAudioOutput::Decode(const AudioClip& clip) {
    // Asset names are unique in the asset database; a clip made in code falls back to its path.
    const std::string key = !clip.name.empty() ? clip.name : clip.path;
    auto found = sounds_.find(key);
    if (found != sounds_.end()) return found->second;
    std::string error;
    std::shared_ptr<const SoundData> sound;
    if (!clip.bytes.empty()) {
        sound = device_.LoadWav(clip.bytes, &error);
    } else if (!clip.path.empty()) {
        sound = device_.LoadWavFile(clip.path, &error);
    } else {
        error = "no data";
    }
    if (!sound) Log::line("Audio: cannot play " + (key.empty() ? std::string("a clip") : key) + ": " + error);
    // Failures are stored as well, as null, so a broken clip is read and logged once and not at
    // every play.
    sounds_.emplace(key, sound);
    return sound;
}

void SdlAudioOutput::PlayOneShot(const AudioClip& clip, float volume) {
    if (device_.silent()) {
        device_.PlayOneShot(nullptr, volume);  // the device notes once that nothing plays
        return;
    }
    if (auto sound = Decode(clip)) device_.PlayOneShot(sound, volume);
}

void SdlAudioOutput::StartVoice(const void* source, const AudioClip& clip, bool loop, float volume, bool music) {
    // Keeps one voice per source. Without it the new id would overwrite the old one, and a looping
    // voice could no longer be stopped through its source.
    StopVoice(source);
    if (device_.silent()) {
        device_.PlayOneShot(nullptr, volume);
        return;
    }
    auto sound = Decode(clip);
    if (!sound) return;
    VoiceParams p;
    p.volume = volume;
    p.loop = loop;
    p.bus = music ? AudioBus::Music : AudioBus::Effects;
    // An id of 0 means nothing started, so no entry is made.
    if (AudioDevice::VoiceId id = device_.Play(sound, p)) voices_[source] = id;
}

void SdlAudioOutput::StopVoice(const void* source) {
    auto it = voices_.find(source);
    if (it == voices_.end()) return;
    device_.Stop(it->second);
    voices_.erase(it);
}

bool SdlAudioOutput::IsVoicePlaying(const void* source) const {
    auto it = voices_.find(source);
    // An entry outlives a voice that ran to its end, so being in the map is not enough and the
    // device is asked.
    return it != voices_.end() && device_.IsPlaying(it->second);
}

void SdlAudioOutput::SetVoiceVolume(const void* source, float volume) {
    auto it = voices_.find(source);
    if (it != voices_.end()) device_.SetVolume(it->second, volume);
}

}  // namespace kx
