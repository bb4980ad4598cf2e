// Sound manager: singleton rule at creation, menu music on its first frame, one-shot clicks.
#include "profile/KX_SoundManager.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/store/KeyValueStore.h"

using namespace kx;

// Keeps one manager reachable across scenes, switches between menu and gameplay music, and turns
// the stored volume and sound switch into the listener's volume. Awake settles which object is the
// instance, and Start then selects the menu music. PlayClick needs that instance, while the static
// volume functions work from the key-value store alone.
Ref<KX_SoundManager> KX_SoundManager::instance;

void KX_SoundManager::Awake() {
    if (!instance)
        instance = this;
    else
        SceneObject::Destroy(gameObject());  // a later scene's copy: the first one keeps playing
    SceneObject::DontDestroyOnLoad(gameObject());
}

void KX_SoundManager::Start() {
    playMainMenuSound();
}

void KX_SoundManager::onButtonClickSound(std::shared_ptr<AudioClip> Sound) {
    if (soundSource) soundSource->PlayOneShot(Sound);  // one-shot: overlapping clicks are fine
}

// Each switch sets both objects, so the two tracks are not left active together; an unset one is
// skipped.
void KX_SoundManager::playMainMenuSound() {
    if (mainMenuSound) mainMenuSound->SetActive(true);
    if (gamePlaySound) gamePlaySound->SetActive(false);
}

void KX_SoundManager::playGamePlaySound() {
    if (mainMenuSound) mainMenuSound->SetActive(false);
    if (gamePlaySound) gamePlaySound->SetActive(true);
}

void KX_SoundManager::PlayClick() {
    if (instance) instance->onButtonClickSound(instance->buttonMainSound);
}

namespace {
float Clamped(float v) {
    // Must come first: comparisons with NaN are false, so it would pass through the range test
    // below unchanged.
    if (std::isnan(v)) return 1.0f;  // an unreadable volume is the default, not silence
    return v < 0 ? 0.0f : v > 1 ? 1.0f : v;
}
}  // namespace

float KX_SoundManager::StoredVolume() {
    return Clamped(kx::KeyValueStore::Current().GetFloat("audio", 1.0f));
}

void KX_SoundManager::SetStoredVolume(float vol) {
    float v = Clamped(vol);
    // True for out-of-range input and also for NaN, which is unequal to everything: 1.5 is logged
    // and stored as 1.
    if (v != vol)
        kx::Log::line("KX_SoundManager: volume " + std::to_string(vol) + " is stored as " +
                      std::to_string(v));
    kx::KeyValueStore::Current().SetFloat("audio", v);
    ApplyVolume();
}

bool KX_SoundManager::SoundOff() {
    // Only the exact string "off" silences; a missing key counts as on.
    return kx::KeyValueStore::Current().GetString("sound", "on") == "off";
}

void KX_SoundManager::ApplyVolume() {
    // Silence leaves the stored volume alone: with 0.6 stored and the switch off the listener gets
    // 0, and the next call after switching on gives 0.6 again.
    kx::AudioListener::SetVolume(SoundOff() ? 0.0f : StoredVolume());
}

void KX_SoundManager::Reflect(TypeBuilder<KX_SoundManager>& t) {
    t.field("buttonMainSound", &KX_SoundManager::buttonMainSound)
        .field("soundSource", &KX_SoundManager::soundSource)
        .field("mainMenuSound", &KX_SoundManager::mainMenuSound)
        .field("gamePlaySound", &KX_SoundManager::gamePlaySound)
        .method("onButtonClickSound", &KX_SoundManager::onButtonClickSound)
        .method("playMainMenuSound", &KX_SoundManager::playMainMenuSound)
        .method("playGamePlaySound", &KX_SoundManager::playGamePlaySound)
        .staticField("instance", &KX_SoundManager::instance);
}
KX_REGISTER(KX_SoundManager, kx::Behaviour)
