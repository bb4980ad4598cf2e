// Damege's animation parameters: "Walk" is set and cleared again on every walk and idle frame, so the
// parameter ends those frames false (the controller sees the pulse).
#include "creatures/Damege.h"

using namespace kx;

namespace {
// Animator parameter ids, looked up once.
const int kWalk = kx::Animator::StringToHash("Walk");
}  // namespace

void Damege::FirstFrameAnimation(Animator& a) {
    a.SetBool(kWalk, true);
}

void Damege::WalkAnimation(Animator& a) {
    a.SetBool(kWalk, true);
    a.SetBool(kWalk, false);
}

void Damege::IdleAnimation(Animator& a) {
    a.SetBool(kWalk, true);
    a.SetBool(kWalk, false);
}

KX_REGISTER(Damege, GroundCreature)
