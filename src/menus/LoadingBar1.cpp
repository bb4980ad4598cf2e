// Stepped loading bar. The step counter is single-precision on purpose: 100 additions of 0.01f
// end at 0.9999993, still <= 1, which gives the 101st fill; the next step passes 1 and ends.
#include "menus/LoadingBar1.h"

using namespace kx;

void LoadingBar1::Start() {
    rectComponent = GetComponent<RectTransform>();
    imageComp = GetComponent<Image>();
    if (imageComp) imageComp->fillAmount = 0;
    StartCoroutine(load());
}

Co LoadingBar1::load() {
    float i = 0;
    do {
        co_await wait_seconds(speed);
        if (imageComp) imageComp->fillAmount = i;
        i = i + 0.01f;
    } while (i <= 1);
}

void LoadingBar1::Reflect(TypeBuilder<LoadingBar1>& t) {
    t.field("rectComponent", &LoadingBar1::rectComponent)
        .field("imageComp", &LoadingBar1::imageComp)
        .field("speed", &LoadingBar1::speed);
}
KX_REGISTER(LoadingBar1, kx::Behaviour)
