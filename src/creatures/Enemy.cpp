// Enemy's animation parameters: "Idle" on its first frame; walk and idle each clear the other.
#include "creatures/Enemy.h"

using namespace kx;

namespace {
// Animator parameter ids, looked up once.
const int kIdle = kx::Animator::StringToHash("Idle");
const int kWalk = kx::Animator::StringToHash("Walk");
}  // namespace

void Enemy::FirstFrameAnimation(Animator& a) {
    a.SetBool(kIdle, true);
}

void Enemy::WalkAnimation(Animator& a) {
    a.SetBool(kWalk, true);
    a.SetBool(kIdle, false);
}

void Enemy::IdleAnimation(Animator& a) {
    a.SetBool(kIdle, true);
    a.SetBool(kWalk, false);
}

KX_REGISTER(Enemy, GroundCreature)
