// SDL2 adapter for the audio output; every mixer call holds the device lock so the audio
// thread never sees a half-changed voice list.
#include "platform/audio/AudioDevice.h"

#include <SDL.h>

#include <cstring>

#include "platform/core/Log.h"

namespace kx {
namespace {

// Holds SDL's lock on the device for a scope (no-op when silent).
class DeviceLock {
public:
    // Opens SDL's default output and lets its audio thread pull samples from the mixer, while
    // other threads start, stop and adjust voices. The constructor either ends with a running
    // device or leaves the id at 0, which is what silent mode means everywhere else. Calls that
    // touch the mixer's voices or settings take this lock for their scope, as the callback reads
    // the same data. In silent mode there is no callback, so the lock does nothing and settings
    // still reach the mixer.
    explicit DeviceLock(SDL_AudioDeviceID id) : id_(id) {
        if (id_) SDL_LockAudioDevice(id_);
    }
    ~DeviceLock() {
        if (id_) SDL_UnlockAudioDevice(id_);
    }
    // A copy would unlock the device a second time when destroyed.
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

private:
    SDL_AudioDeviceID id_;
};

}  // namespace

AudioDevice::AudioDevice() : mixer_(44100, 2) {
    std::string reason;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        reason = SDL_GetError();
    } else {
        // Recorded apart from the device id, so the destructor balances a successful init even
        // when opening the device failed.
        subsystem_ = true;
        const char* driver = SDL_GetCurrentAudioDriver();
        // SDL's dummy driver opens like a real one but plays nothing, so it is treated as having
        // no device.
        if (driver && std::strcmp(driver, "dummy") == 0) {
            reason = "dummy audio driver";
        } else {
            SDL_AudioSpec want{};
            want.freq = mixer_.sampleRate();
            want.format = AUDIO_S16SYS;
            want.channels = static_cast<Uint8>(mixer_.channels());
            // Counted in frames: 1024 at 44100 Hz is about 23 ms per callback. Larger values add
            // delay, smaller ones leave less time to mix.
            want.samples = 1024;
            want.callback = &AudioDevice::Callback;
            want.userdata = this;
            SDL_AudioSpec have{};
            // No allowed changes: SDL converts to the hardware for us, so the mixer's format holds.
            device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
            if (device_ == 0) reason = SDL_GetError();
        }
    }
    if (device_) {
        // SDL opens devices paused, so the callback starts running only from here, when the mixer
        // is already built.
        SDL_PauseAudioDevice(device_, 0);
    } else {
        Log::line("Audio: no output device (" + reason + "), sound is off");
        toldSilent_ = true;  // the line above already says so
    }
}

AudioDevice::~AudioDevice() {
    // Closing comes first: it ends the callback, which uses mixer_, before the members are
    // destroyed and the subsystem shuts down.
    if (device_) SDL_CloseAudioDevice(device_);
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioDevice::Callback(void* self, uint8_t* stream, int length) {
    auto* device = static_cast<AudioDevice*>(self);
    // The length is in bytes: 4096 bytes of 16-bit stereo is 4096 / (2 * 2) = 1024 frames.
    size_t frames = static_cast<size_t>(length) / (sizeof(int16_t) * static_cast<size_t>(device->mixer_.channels()));
    // No DeviceLock here, because SDL already holds the device's lock while it runs the callback.
    device->mixer_.Mix(reinterpret_cast<int16_t*>(stream), frames);
}

void AudioDevice::NoteSilent() const {
    if (toldSilent_) return;
    // The constructor sets the same flag when it logs why there is no device, so that line counts
    // as the one notice.
    toldSilent_ = true;
    Log::line("Audio: no output device, sounds are not played");
}

std::shared_ptr<const SoundData> AudioDevice::LoadWav(const std::vector<uint8_t>& bytes, std::string* error) const {
    // Converting to the mixer's rate and channels happens at load time, outside the lock, so
    // decoding does not hold up the audio thread.
    return SoundData::FromWav(bytes.data(), bytes.size(), sampleRate(), channels(), error);
}

std::shared_ptr<const SoundData> AudioDevice::LoadWavFile(const std::string& path, std::string* error) const {
    return SoundData::FromWavFile(path, sampleRate(), channels(), error);
}

AudioDevice::VoiceId AudioDevice::Play(std::shared_ptr<const SoundData> sound, const VoiceParams& params) {
    if (silent()) {
        NoteSilent();
        // 0 stands for "no voice"; callers test for it before keeping an id.
        return 0;
    }
    DeviceLock lock(device_);
    return mixer_.Play(std::move(sound), params);
}

AudioDevice::VoiceId AudioDevice::PlayOneShot(std::shared_ptr<const SoundData> sound, float volume) {
    VoiceParams p;
    p.volume = volume;
    return Play(std::move(sound), p);
}

AudioDevice::VoiceId AudioDevice::PlayMusic(std::shared_ptr<const SoundData> sound, float volume, bool loop) {
    VoiceParams p;
    p.volume = volume;
    p.loop = loop;
    // The music bus is what sets this apart from a plain Play: it puts the voice under the gain
    // set by SetMusicGainDb.
    p.bus = AudioBus::Music;
    return Play(std::move(sound), p);
}

void AudioDevice::Stop(VoiceId id) {
    DeviceLock lock(device_);
    mixer_.Stop(id);
}

void AudioDevice::StopAll() {
    DeviceLock lock(device_);
    mixer_.StopAll();
}

bool AudioDevice::IsPlaying(VoiceId id) const {
    // Reading needs the lock too, since the callback may be changing the voices at that moment.
    DeviceLock lock(device_);
    return mixer_.IsPlaying(id);
}

void AudioDevice::SetVolume(VoiceId id, float volume) {
    DeviceLock lock(device_);
    mixer_.SetVolume(id, volume);
}

void AudioDevice::SetMasterVolume(float volume) {
    DeviceLock lock(device_);
    mixer_.SetMasterVolume(volume);
}

float AudioDevice::masterVolume() const {
    DeviceLock lock(device_);
    return mixer_.masterVolume();
}

void AudioDevice::SetPaused(bool paused) {
    DeviceLock lock(device_);
    mixer_.SetPaused(paused);
}

bool AudioDevice::paused() const {
    DeviceLock lock(device_);
    return mixer_.paused();
}

void AudioDevice::SetMusicGainDb(float db) {
    DeviceLock lock(device_);
    mixer_.SetMusicGainDb(db);
}

float AudioDevice::musicGainDb() const {
    DeviceLock lock(device_);
    return mixer_.musicGainDb();
}

}  // namespace kx

