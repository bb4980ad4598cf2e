// A self-running progress slider for loading screens: fills with elapsed scaled time (0.31 a
// second); it loads nothing.
#pragma once
#include "platform/scene/Scene.h"
#include "platform/ui/UI.h"

class Loading : public kx::Behaviour {
public:
    kx::Ref<kx::Slider> loadingImage;

    void Start() override;
    void Update() override;
    static void Reflect(kx::TypeBuilder<Loading>& t);
};
