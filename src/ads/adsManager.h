// adsManager: the interstitial scheduler. It shows an ad overlay (a canvas and an ad object) for
// 3 s: showAds in scaled time, showAds1 (behind the pause panel) in real time, leaving the time
// scale to the pause.
#pragma once
#include "platform/scene/Scene.h"

class adsManager : public kx::Behaviour {
public:
    static kx::Ref<adsManager> instance;
    kx::Ref<kx::SceneObject> canvasObject;
    kx::Ref<kx::SceneObject> adsObject;

    // How long the overlay stays, in seconds.
    static constexpr float OverlaySeconds = 3.0f;

    void Start() override;
    void showAds();
    void showAds1();

    static void Reflect(kx::TypeBuilder<adsManager>& t);

private:
    kx::Co HideOverlayLater(bool unscaled);
    void SetOverlay(bool on);
};
