// AnimalsAttack: watch within lookAtDistance, charge within attackRange (both strict, independent).
#include "creatures/AnimalsAttack.h"

#include "platform/core/Log.h"
#include "platform/math/TextForms.h"
#include "platform/physics/Physics.h"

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
    if (alertOnShot && !alerted && SceneObject::FindWithTag("Bullet")) alerted = true;
    closingIn = false;
    // A target out of play (the hunter's rig put away during an opening or after the hunt) is not
    // stalked and cannot be reached; the Part's watch and charge still run as they always did.
    const bool inPlay = target->gameObject()->activeInHierarchy();
    if (distance < lookAtDistance) {
        isItAttacking = false;
        lookAt();
    }
    if (distance < attackRange) {
        attack();
        closingIn = true;
    } else if (inPlay && ((stalkDistance > 0 && distance < stalkDistance) || alerted)) {
        stalk();
        closingIn = true;
    }
    // Reached on the ground plane: a hunter up in a hide is reached at its foot.
    Vector3 apart = target->position() - transform()->position();
    apart.y = 0;
    if (inPlay && reachDistance > 0 && !reached && apart.magnitude() < reachDistance) {
        reached = true;
        Log::line("Reached " + target->gameObject()->name());
        OnReachTarget.Invoke();
    }
}

void AnimalsAttack::stalk() {
    // Beyond the charge: a steady walk in, turning on the spot toward the target.
    Transform* t = transform();
    Vector3 to = target->position() - t->position();
    to.y = 0;
    if (to.magnitude() < 1e-3f) return;
    Quaternion look = Quaternion::LookRotation(to);
    t->SetRotation(Quaternion::Slerp(t->rotation(), look, Time::deltaTime() * damping));
    if (AnimatorObject) {
        AnimatorObject->SetBool("Idle", false);
        AnimatorObject->SetBool("Walk", true);
    }
    Vector3 ahead = t->forward();
    ahead.y = 0;
    t->SetPosition(t->position() + ahead.normalized() * stalkSpeed * Time::deltaTime());
    KeepOnGround();
}

void AnimalsAttack::KeepOnGround() {
    // The first surface below the creature that is not part of it.
    Transform* t = transform();
    Vector3 p = t->position();
    const float above = 4;
    for (const RaycastHit& hit : Physics::RaycastAll(p + Vector3(0, above, 0), Vector3::down(), above + 30)) {
        if (!hit.collider || hit.collider->isTrigger) continue;
        bool own = false;
        for (SceneObject* o = hit.collider->gameObject(); o && !own; o = o->parent()) own = o == gameObject();
        if (own) continue;
        t->SetPosition(Vector3(p.x, hit.point.y, p.z));
        return;
    }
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
    if (!followGround) {
        transform()->Translate(Vector3::forward() * moveSpeed * Time::deltaTime(), Space::Self);
        return;
    }
    // Along the ground: the creature pitches toward the target, but runs over hills, not into them.
    Transform* t = transform();
    Vector3 ahead = t->forward();
    ahead.y = 0;
    t->SetPosition(t->position() + ahead.normalized() * moveSpeed * Time::deltaTime());
    KeepOnGround();
}

void AnimalsAttack::Reflect(TypeBuilder<AnimalsAttack>& t) {
    t.field("target", &AnimalsAttack::target)
        .field("distance", &AnimalsAttack::distance)
        .field("moveSpeed", &AnimalsAttack::moveSpeed)
        .field("damping", &AnimalsAttack::damping)
        .field("lookAtDistance", &AnimalsAttack::lookAtDistance)
        .field("attackRange", &AnimalsAttack::attackRange)
        .field("isItAttacking", &AnimalsAttack::isItAttacking)
        .field("AnimatorObject", &AnimalsAttack::AnimatorObject)
        .field("stalkDistance", &AnimalsAttack::stalkDistance)
        .field("stalkSpeed", &AnimalsAttack::stalkSpeed)
        .field("alertOnShot", &AnimalsAttack::alertOnShot)
        .field("alerted", &AnimalsAttack::alerted)
        .field("followGround", &AnimalsAttack::followGround)
        .field("reachDistance", &AnimalsAttack::reachDistance)
        .field("reached", &AnimalsAttack::reached)
        .field("OnReachTarget", &AnimalsAttack::OnReachTarget)
        .field("closingIn", &AnimalsAttack::closingIn);
}
KX_REGISTER(AnimalsAttack, kx::Behaviour)
