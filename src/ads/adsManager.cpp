// adsManager: the 3 s ad overlay, in scaled time (showAds) or in real time behind a pause (showAds1).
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
    // The caller has just paused the game behind its pause panel and owns the time scale: the
    // overlay counts real time, so the hunt stands still under it and whatever button leaves
    // the pause meanwhile finds nothing here to undo.
    StartCoroutine(HideOverlayLater(true));
}

Co adsManager::HideOverlayLater(bool unscaled) {
    if (unscaled) {
        double until = Time::unscaledTime() + OverlaySeconds;
        co_await wait_until([until] { return Time::unscaledTime() + 1e-5 >= until; });
    } else {
        co_await wait_seconds(OverlaySeconds);
    }
    SetOverlay(false);
}

void adsManager::Reflect(TypeBuilder<adsManager>& t) {
    t.field("canvasObject", &adsManager::canvasObject)
        .field("adsObject", &adsManager::adsObject)
        .method("showAds", &adsManager::showAds)
        .method("showAds1", &adsManager::showAds1)
        .staticField("instance", &adsManager::instance);
}
KX_REGISTER(adsManager, kx::Behaviour)
