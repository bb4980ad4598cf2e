// AnimalsAttack: watch within lookAtDistance, charge within attackRange (both strict, independent).
#include "creatures/AnimalsAttack.h"

#include "platform/core/Log.h"
#include "platform/math/TextForms.h"

using namespace kx;

namespace {
// Animator parameter ids, looked up once.
const int kWalk = kx::Animator::StringToHash("Walk");
const int kIdle = kx::Animator::StringToHash("Idle");
const int kRun = kx::Animator::StringToHash("Run");
const int kAttack = kx::Animator::StringToHash("Attack");
}  // namespace

void AnimalsAttack::Update() {
    // The scene must wire the target; without one there is nothing to watch.
    if (!target) return;
    distance = Vector3::Distance(target->position(), transform()->position());
    if (distance < lookAtDistance) {
        isItAttacking = false;
        lookAt();
    }
    if (distance < attackRange) attack();
}

void AnimalsAttack::lookAt() {
    Transform* t = transform();
    // The full 3-D direction: the creature pitches toward a target above or below it.
    Quaternion look = Quaternion::LookRotation(target->position() - t->position());
    t->SetRotation(Quaternion::Slerp(t->rotation(), look, Time::deltaTime() * damping));
}

void AnimalsAttack::attack() {
    Log::line("Attack(Attack, " + FormatBool(true) + ")");
    if (Animator* a = AnimatorObject.get()) {
        a->SetBool(kWalk, false);
        a->SetBool(kIdle, false);
        a->SetBool(kRun, false);
        a->SetBool(kAttack, true);
    }
    isItAttacking = true;
    transform()->Translate(Vector3::forward() * moveSpeed * Time::deltaTime(), Space::Self);
}

void AnimalsAttack::Reflect(TypeBuilder<AnimalsAttack>& t) {
    t.field("target", &AnimalsAttack::target)
        .field("distance", &AnimalsAttack::distance)
        .field("moveSpeed", &AnimalsAttack::moveSpeed)
        .field("damping", &AnimalsAttack::damping)
        .field("lookAtDistance", &AnimalsAttack::lookAtDistance)
        .field("attackRange", &AnimalsAttack::attackRange)
        .field("isItAttacking", &AnimalsAttack::isItAttacking)
        .field("AnimatorObject", &AnimalsAttack::AnimatorObject);
}
KX_REGISTER(AnimalsAttack, kx::Behaviour)
