// Damege's animation parameters: "Walk" is set and cleared again on every walk and idle frame, so the
// parameter ends those frames false (the controller sees the pulse).
#include "creatures/Damege.h"

using namespace kx;

void Damege::FirstFrameAnimation(Animator& a) {
    a.SetBool("Walk", true);
}

void Damege::WalkAnimation(Animator& a) {
    a.SetBool("Walk", true);
    a.SetBool("Walk", false);
}

void Damege::IdleAnimation(Animator& a) {
    a.SetBool("Walk", true);
    a.SetBool("Walk", false);
}

KX_REGISTER(Damege, GroundCreature)
