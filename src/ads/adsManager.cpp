// adsManager: the 3 s ad overlay, in scaled time.
#include "ads/adsManager.h"

using namespace kx;

kx::Ref<adsManager> adsManager::instance;

void adsManager::Start() {
    if (!instance)
        instance = this;
    else
        SceneObject::Destroy(gameObject());  // the first scheduler of the run stays
    SceneObject::DontDestroyOnLoad(gameObject());
}

void adsManager::SetOverlay(bool on) {
    if (canvasObject) canvasObject->SetActive(on);
    if (adsObject) adsObject->SetActive(on);
}

void adsManager::showAds() {
    SetOverlay(true);
    StartCoroutine(HideOverlayLater(false));
}

void adsManager::showAds1() {
    SetOverlay(true);
    // The caller has just paused the game behind its pause panel; it runs during the overlay.
    Time::SetTimeScale(1);
    StartCoroutine(HideOverlayLater(true));
}

Co adsManager::HideOverlayLater(bool pauseAfter) {
    co_await wait_seconds(OverlaySeconds);
    SetOverlay(false);
    if (pauseAfter) Time::SetTimeScale(0);
}

void adsManager::Reflect(TypeBuilder<adsManager>& t) {
    t.field("canvasObject", &adsManager::canvasObject)
        .field("adsObject", &adsManager::adsObject)
        .method("showAds", &adsManager::showAds)
        .method("showAds1", &adsManager::showAds1)
        .staticField("instance", &adsManager::instance);
}
KX_REGISTER(adsManager, kx::Behaviour)
