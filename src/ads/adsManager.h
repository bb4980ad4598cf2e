// adsManager: the interstitial scheduler. It shows an ad overlay (a canvas and an ad object) for
// 3 s of scaled time; showAds1 lets the game run meanwhile and pauses it afterwards.
#pragma once
#include "platform/scene/Scene.h"

class adsManager : public kx::Behaviour {
public:
    static kx::Ref<adsManager> instance;
    kx::Ref<kx::SceneObject> canvasObject;
    kx::Ref<kx::SceneObject> adsObject;

    // How long the overlay stays, in scaled seconds.
    static constexpr float OverlaySeconds = 3.0f;

    void Start() override;
    void showAds();
    void showAds1();

    static void Reflect(kx::TypeBuilder<adsManager>& t);

private:
    kx::Co HideOverlayLater(bool pauseAfter);
    void SetOverlay(bool on);
};
