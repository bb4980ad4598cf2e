// Splash: a 5 s wait in scaled time, then the main menu by build index; the big banner hide at 1 s.
#include "menus/SplashPanel.h"

#include "ads/AdmobAds.h"

using namespace kx;

void SplashPanel::Start() {
    StartCoroutine(changeScene());
    Invoke("HiddenBigBanner", 1);
}

Co SplashPanel::changeScene() {
    co_await wait_seconds(5);
    SceneManager::LoadScene(1);  // the main menu is entry 1 of the build's scene list
}

void SplashPanel::HiddenBigBanner() {
    if (AdmobAds::instance) AdmobAds::instance->HideBigBanner_1();
}

void SplashPanel::Reflect(TypeBuilder<SplashPanel>& t) {
    t.method("HiddenBigBanner", &SplashPanel::HiddenBigBanner);
}
KX_REGISTER(SplashPanel, kx::Behaviour)
