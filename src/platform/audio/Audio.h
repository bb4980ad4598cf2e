// Audio as behaviours see it: sources (one-shots that overlap, music that plays while its object
// is active), the listener's master volume and global pause, and a mixer with parameters in dB.
// A back end (the window's SDL mixer) plugs in through AudioOutput; headless runs only count.
#pragma once
#include <map>
#include <memory>
#include <string>

#include "platform/scene/Scene.h"

namespace kx {

// Implemented by the device back end. Voices are identified by the source that plays them.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual void PlayOneShot(const AudioClip& clip, float volume) = 0;
    virtual void StartVoice(const void* source, const AudioClip& clip, bool loop, float volume, bool music) = 0;
    virtual void StopVoice(const void* source) = 0;
    virtual void SetVoiceVolume(const void* source, float volume) = 0;
    virtual void SetMasterVolume(float v) = 0;
    virtual void SetPaused(bool paused) = 0;
    virtual void SetMusicGainDb(float db) = 0;
};

class AudioSystem {
public:
    static void SetOutput(AudioOutput* out);
    static AudioOutput* output();
    // One-shot plays per clip asset name since the last reset.
    static int OneShots(const std::string& clipName);
    static void CountOneShot(const std::string& clipName);
    static void ResetCounts();
};

class AudioListener : public Component {
public:
    static float volume();
    static void SetVolume(float v);
    static bool pause();
    static void SetPause(bool p);
    static void Reflect(TypeBuilder<AudioListener>& t);
};

class AudioSource : public Component {
public:
    std::shared_ptr<AudioClip> clip;
    bool loop = false;
    bool playOnAwake = true;
    float volume = 1;
    bool mute = false;
    bool music = false;  // routed through the mixer's music bus

    void Play();
    void Stop();
    bool isPlaying() const { return playing_; }
    void PlayOneShot(const std::shared_ptr<AudioClip>& c, float volumeScale = 1);
    static void PlayClipAtPoint(const std::shared_ptr<AudioClip>& c, Vector3 position, float volume = 1);

    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(TypeBuilder<AudioSource>& t);

private:
    bool playing_ = false;
};

// Exposed float parameters in dB ("MusicVol"); each reads and sets as a member of its own name.
class AudioMixer : public Component {
public:
    std::map<std::string, float> parameters;
    bool SetFloat(const std::string& name, float value);
    bool GetFloat(const std::string& name, float& value) const;
    float Get(const std::string& name) const;
    bool GetDynamicMember(const std::string& name, nlohmann::json& out) const override;
    bool SetDynamicMember(const std::string& name, const nlohmann::json& value) override;
    void OnEnable() override;
    static void Reflect(TypeBuilder<AudioMixer>& t);
};

}  // namespace kx
