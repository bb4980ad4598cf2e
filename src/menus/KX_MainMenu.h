// KX_MainMenu: the main menu scene's controller: play, the stored sound switch, dialogs, links,
// rate-us, exit (also by the held back key on Android) and the menu's banners.
#pragma once
#include <string>

#include "platform/scene/Scene.h"
#include "profile/Scenes.h"

class KX_MainMenu : public kx::Behaviour {
public:
    Scenes NextScene = Scenes::KX_PlayerSelection;
    kx::Ref<kx::SceneObject> SettingDialogue;
    kx::Ref<kx::SceneObject> ExitDialogue;
    kx::Ref<kx::SceneObject> Shop;
    kx::Ref<kx::SceneObject> LoadingScreen;
    kx::Ref<kx::SceneObject> soundOnBtn;   // shown while the sound is off
    kx::Ref<kx::SceneObject> soundOffBtn;  // shown while the sound is on

    void Start() override;
    void Update() override;

    void InitializeUI();
    void checkSound();
    void soundOn();
    void soundOff();
    void PlayBtn();
    void showAds();
    void playBtnSound();
    void DialogueOpen(kx::Ref<kx::SceneObject> dialogue);
    void openLink(const std::string& link);
    void Exit();
    void rateus();
    void Showbanner();
    void hidebanner();

    // The store's details page of this app: the store host, the details path, and the package
    // identifier URL-encoded as the "id" query value.
    static std::string StorePageUrl(const std::string& storeHost, const std::string& package);

    static void Reflect(kx::TypeBuilder<KX_MainMenu>& t);
};
