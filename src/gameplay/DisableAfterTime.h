// Switches its own object off `time` seconds (scaled) after each enable.
#pragma once
#include "platform/scene/Scene.h"

class DisableAfterTime : public kx::Behaviour {
public:
    float time = 0;

    void OnEnable() override;
    kx::Co DisableLater();
    static void Reflect(kx::TypeBuilder<DisableAfterTime>& t);
};
