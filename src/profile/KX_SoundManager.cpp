// Sound manager: singleton rule at creation, menu music on its first frame, one-shot clicks.
#include "profile/KX_SoundManager.h"

using namespace kx;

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
