// Enemy's animation parameters: "Idle" on its first frame; walk and idle each clear the other.
#include "creatures/Enemy.h"

using namespace kx;

void Enemy::FirstFrameAnimation(Animator& a) {
    a.SetBool("Idle", true);
}

void Enemy::WalkAnimation(Animator& a) {
    a.SetBool("Walk", true);
    a.SetBool("Idle", false);
}

void Enemy::IdleAnimation(Animator& a) {
    a.SetBool("Idle", true);
    a.SetBool("Walk", false);
}

KX_REGISTER(Enemy, GroundCreature)
