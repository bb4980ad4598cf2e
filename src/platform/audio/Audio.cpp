// Audio models and their hand-off to the output back end.
#include "platform/audio/Audio.h"

namespace kx {

namespace {
// Keeps one process-wide audio state and passes changes on to the output back end when one is set.
// Listener calls store the master volume and pause before forwarding them, so a back end attached
// later can be brought up to date. Sources pass their own address as the voice's identity, which
// is how Stop finds what Play started. With no output, one-shots are still counted and sources
// still report that they are playing. The mixer's music gain is not held in this state; it is sent
// from the mixer's own parameters.
struct AudioState {
    // Not owned: nothing here deletes it, so whoever sets it must keep it alive until it is
    // replaced or set to null.
    AudioOutput* out = nullptr;
    std::map<std::string, int> oneShots;
    float volume = 1;
    bool paused = false;
};
AudioState& A() {
    // Built on first use, so it is ready even for a call made while other files' globals are being
    // initialised.
    static AudioState s;
    return s;
}
}  // namespace

void AudioSystem::SetOutput(AudioOutput* out) {
    A().out = out;
    if (out) {
        // Replays what was set before the output existed: SetVolume(0.5) in a run without output
        // reaches the new one here as 0.5.
        out->SetMasterVolume(A().volume);
        out->SetPaused(A().paused);
    }
}
AudioOutput* AudioSystem::output() { return A().out; }
int AudioSystem::OneShots(const std::string& clipName) {
    // A lookup with find keeps a query for an unplayed clip from adding an entry.
    auto it = A().oneShots.find(clipName);
    return it == A().oneShots.end() ? 0 : it->second;
}
void AudioSystem::CountOneShot(const std::string& clipName) { ++A().oneShots[clipName]; }
void AudioSystem::ResetCounts() {
    A().oneShots.clear();
    A().volume = 1;
    A().paused = false;
}

float AudioListener::volume() { return A().volume; }
void AudioListener::SetVolume(float v) {
    A().volume = v;
    if (A().out) A().out->SetMasterVolume(v);
}
bool AudioListener::pause() { return A().paused; }
void AudioListener::SetPause(bool p) {
    A().paused = p;
    if (A().out) A().out->SetPaused(p);
}
void AudioListener::Reflect(TypeBuilder<AudioListener>&) {}

void AudioSource::Play() {
    if (!clip) return;
    // Set whether or not a voice starts, so isPlaying answers the same with no output or when
    // muted.
    playing_ = true;
    if (A().out && !mute) A().out->StartVoice(this, *clip, loop, volume, music);
}

void AudioSource::Stop() {
    // Disabling a source ends up here as well, so one that was never played sends nothing to the
    // output.
    if (!playing_) return;
    playing_ = false;
    if (A().out) A().out->StopVoice(this);
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& c, float volumeScale) {
    if (!c) return;
    // Counted before the mute and output tests, so the count covers requests, not audible sounds.
    AudioSystem::CountOneShot(c->name);
    // The source's volume scales the shot: 0.5 with a scale of 0.5 plays at 0.25.
    if (A().out && !mute) A().out->PlayOneShot(*c, volume * volumeScale);
}

// The position is ignored and no source is involved, so vol goes out as given, without any mute.
void AudioSource::PlayClipAtPoint(const std::shared_ptr<AudioClip>& c, Vector3, float vol) {
    if (!c) return;
    AudioSystem::CountOneShot(c->name);
    if (A().out) A().out->PlayOneShot(*c, vol);
}

// Music objects play while active, as the game switches music by activating them.
void AudioSource::OnEnable() {
    // Tested on each enable, not just the first, so reactivating the object starts the clip again.
    if (playOnAwake) Play();
}
void AudioSource::OnDisable() { Stop(); }

void AudioSource::Reflect(TypeBuilder<AudioSource>& t) {
    t.field("clip", &AudioSource::clip)
        .field("loop", &AudioSource::loop)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .field("volume", &AudioSource::volume)
        .field("mute", &AudioSource::mute)
        .field("music", &AudioSource::music)
        .property("isPlaying", [](AudioSource& s) { return s.isPlaying(); }, nullptr)
        .method("Play", &AudioSource::Play)
        .method("Stop", &AudioSource::Stop);
}

// Only parameters already in the map can be set; an unknown name returns false and adds nothing.
bool AudioMixer::SetFloat(const std::string& name, float value) {
    auto it = parameters.find(name);
    if (it == parameters.end()) return false;
    it->second = value;
    if (name == "MusicVol" && A().out) A().out->SetMusicGainDb(value);
    return true;
}

// On failure value is left untouched, which Get relies on to return 0 for an unknown name.
bool AudioMixer::GetFloat(const std::string& name, float& value) const {
    auto it = parameters.find(name);
    if (it == parameters.end()) return false;
    value = it->second;
    return true;
}

float AudioMixer::Get(const std::string& name) const {
    float v = 0;
    GetFloat(name, v);
    return v;
}

bool AudioMixer::GetDynamicMember(const std::string& name, nlohmann::json& out) const {
    float v;
    if (!GetFloat(name, v)) return false;
    out = v;
    return true;
}

bool AudioMixer::SetDynamicMember(const std::string& name, const nlohmann::json& value) {
    // Refused before the conversion, since get<float> on a JSON string would throw.
    if (!value.is_number()) return false;
    return SetFloat(name, value.get<float>());
}

void AudioMixer::OnEnable() {
    // A value placed straight into the parameters map does not pass through SetFloat, so the music
    // gain is sent to the output here.
    if (auto it = parameters.find("MusicVol"); it != parameters.end() && A().out) A().out->SetMusicGainDb(it->second);
}

void AudioMixer::Reflect(TypeBuilder<AudioMixer>& t) {
    t.field("parameters", &AudioMixer::parameters).method("SetFloat", &AudioMixer::SetFloat);
}

}  // namespace kx

KX_REGISTER(kx::AudioListener, kx::Component)
KX_REGISTER(kx::AudioSource, kx::Component)
KX_REGISTER(kx::AudioMixer, kx::Component)
