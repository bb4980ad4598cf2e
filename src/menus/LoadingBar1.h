// A self-running progress image for loading screens: its fill amount goes 0, 0.01, ... in 101
// timed steps of `speed` seconds; it loads nothing.
#pragma once
#include "platform/scene/Scene.h"
#include "platform/ui/UI.h"

class LoadingBar1 : public kx::Behaviour {
public:
    kx::Ref<kx::RectTransform> rectComponent;  // the object's own, taken on the first frame
    kx::Ref<kx::Image> imageComp;              // the object's own; its fill amount is the display
    float speed = 0.1f;                        // seconds of scaled time per step

    void Start() override;
    kx::Co load();
    static void Reflect(kx::TypeBuilder<LoadingBar1>& t);
};
