// Damege: the second wandering ground creature; same logic as Enemy, its own animation parameters
// and a faster run.
#pragma once
#include "creatures/GroundCreature.h"

class Damege : public GroundCreature {
protected:
    void FirstFrameAnimation(kx::Animator& a) override;
    void WalkAnimation(kx::Animator& a) override;
    void IdleAnimation(kx::Animator& a) override;
    float RunSpeed() const override { return 4; }
};
