// Loading slider: starts empty and grows by the frame's scaled time x 0.31; the slider's range caps it.
#include "menus/Loading.h"

using namespace kx;

void Loading::Start() {
    if (loadingImage) loadingImage->SetValue(0);
}

void Loading::Update() {
    if (loadingImage) loadingImage->SetValue(loadingImage->value() + Time::deltaTime() * 0.31f);
}

void Loading::Reflect(TypeBuilder<Loading>& t) {
    t.field("loadingImage", &Loading::loadingImage);
}
KX_REGISTER(Loading, kx::Behaviour)
