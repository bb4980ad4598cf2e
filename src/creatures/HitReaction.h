// HitReaction: how a creature answers a hit that does not kill it. It flinches (a jolt off its
// heading that its own steering then takes back, and its call), and limps for the rest of its life.
// It listens to the "OnHit" message its DamageManager sends at every damaging hit.
#pragma once
#include "platform/scene/Scene.h"

class HitReaction : public kx::Behaviour {
public:
    float FlinchDegrees = 25;  // the jolt off its heading
    float LimpFactor = 0.55f;  // share of its stride left after a wound
    int wounds = 0;            // hits it survived

    // The DamageManager's message, sent before the damage is taken off: the outcome is read next frame.
    void OnHit();
    void Update() override;

    static void Reflect(kx::TypeBuilder<HitReaction>& t);

private:
    bool pending_ = false;
};
