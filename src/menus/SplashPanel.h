// The splash screen: shows for 5 s, hides the big banner on the way, then loads the main menu
// (build index 1).
#pragma once
#include "platform/scene/Scene.h"

class SplashPanel : public kx::Behaviour {
public:
    void Start() override;
    kx::Co changeScene();
    void HiddenBigBanner();
    static void Reflect(kx::TypeBuilder<SplashPanel>& t);
};
