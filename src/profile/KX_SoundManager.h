// The run-long sound service: the menu and gameplay music objects and the common button click.
// First one of a run stays; later copies remove their own object.
#pragma once
#include <memory>

#include "platform/audio/Audio.h"
#include "platform/scene/Scene.h"

class KX_SoundManager : public kx::Behaviour {
public:
    static kx::Ref<KX_SoundManager> instance;

    std::shared_ptr<kx::AudioClip> buttonMainSound;  // the common click
    kx::Ref<kx::AudioSource> soundSource;            // plays the clicks
    kx::Ref<kx::SceneObject> mainMenuSound;          // menu music plays while this is active
    kx::Ref<kx::SceneObject> gamePlaySound;          // gameplay music

    void Awake() override;
    void Start() override;

    void onButtonClickSound(std::shared_ptr<kx::AudioClip> Sound);
    void playMainMenuSound();
    void playGamePlaySound();

    // The common click: the singleton's source plays buttonMainSound once; skipped without one.
    static void PlayClick();

    // One volume for every screen: the stored "audio" volume, silenced while the main menu's
    // sound switch ("sound") is off. Stored volumes read and write clamped to [0, 1].
    static float StoredVolume();
    static void SetStoredVolume(float vol);  // stores it and applies it (silence stays while off)
    static bool SoundOff();
    static void ApplyVolume();

    static void Reflect(kx::TypeBuilder<KX_SoundManager>& t);
};
