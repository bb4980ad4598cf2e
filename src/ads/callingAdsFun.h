// callingAdsFun: placed on an object the scheduler shows and hides. Activation asks the first
// network for a fresh interstitial; deactivation shows one, with fallback to the second network.
#pragma once
#include "platform/scene/Scene.h"

class callingAdsFun : public kx::Behaviour {
public:
    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(kx::TypeBuilder<callingAdsFun>& t);
};
