// Enemy: a wandering ground creature that idles or walks between patrol points and runs once shot at.
#pragma once
#include "creatures/GroundCreature.h"

class Enemy : public GroundCreature {
protected:
    void FirstFrameAnimation(kx::Animator& a) override;
    void WalkAnimation(kx::Animator& a) override;
    void IdleAnimation(kx::Animator& a) override;
    float RunSpeed() const override { return 2.5f; }
};
