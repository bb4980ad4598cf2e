// DamageManager: hp, death on the next frame, the dead body's pose, the kill count and the score.
#include "creatures/DamageManager.h"

#include "creatures/ScoreManager.h"
#include "gameplay/OnTrigerCall.h"
#include "platform/kit/Kit.h"
#include "platform/physics/Physics.h"

using namespace kx;

bool DamageManager::Damage(int damage, Vector3 velosity, SceneObject* hit, float distance) {
    hitvelocity = velosity;
    hitobject = hit;
    gameObject()->SendMessage("OnHit");
    distancedamage = distance;
    hp -= damage;
    return hp < 1;
}

bool DamageManager::ApplyDamage(int damage, Vector3 velosity, Ref<SceneObject> hit, float distance) {
    if (hp < 1) return true;
    return Damage(damage, velosity, hit.get(), distance);
}

bool DamageManager::ApplyDamage(int damage, Vector3 velosity, Ref<SceneObject> hit, float distance,
                                int suffix) {
    if (hp < 1) return true;
    deadsuffix = suffix;
    return Damage(damage, velosity, hit.get(), distance);
}

void DamageManager::Update() {
    // Death comes on the frame after the killing hit, never inside ApplyDamage.
    if (hp <= 0) Dead(deadsuffix);
}

void DamageManager::Dead(int suffix) {
    Transform* t = transform();
    if (!deadbody.empty()) {
        const auto& tmpl = deadbody[Random::Range(0, static_cast<int>(deadbody.size()))];
        if (tmpl)
            if (SceneObject* body = SceneObject::Instantiate(*tmpl, t->position(), t->rotation())) {
                CopyTransformsRecurse(t, body);
                if (!IsPlayer) PlayKillView(body);
                SceneObject::Destroy(body, DeadBodyLifeTime);
            }
    }
    // A scene without the kill-count mission still lets its creatures die; the kill is just not counted.
    if (OnTrigerCall* mission = OnTrigerCall::instance.get()) {
        mission->EnemyCount += 1;
        mission->win = true;
    }
    SceneObject::Destroy(gameObject(), 1);
    gameObject()->SetActive(false);
    if (!IsPlayer) AfterDead(suffix);
}

void DamageManager::AfterDead(int suffix) {
    if (ScoreManager* score = SceneObject::FindObjectOfType<ScoreManager>())
        score->AddScore(GiveScore, distancedamage, suffix);
}

void DamageManager::CopyTransformsRecurse(Ref<Transform> srcRef, Ref<SceneObject> dstRef) {
    Transform* src = srcRef.get();
    SceneObject* dst = dstRef.get();
    if (!src || !dst) return;
    CopyPart(src, dst, true);
}

namespace {

Transform* ChildNamed(Transform* t, const std::string& name) {
    for (int i = 0; i < t->childCount(); ++i)
        if (t->GetChild(i)->gameObject()->name() == name) return t->GetChild(i);
    return nullptr;
}

// Deep enough for any model's wrappers, shallow enough that a cycle-free tree always ends.
constexpr int kMaxWrapperDepth = 6;

}  // namespace

void DamageManager::CopyPart(Transform* src, SceneObject* dst, bool world) {
    Transform& d = dst->transform();
    if (world) {
        d.SetRotation(src->rotation());
        d.SetPosition(src->position());
    } else {
        // Under a wrapper the part keeps the wrapper's placement (lying down) and takes the living
        // part's pose relative to the creature.
        d.SetLocalRotation(src->localRotation());
        d.SetLocalPosition(src->localPosition());
    }
    // The impact marks the hit handler left on the living part go with it, where they were on it.
    if (Transform* fx = ChildNamed(src, "FX"); fx && fx != &d) {
        const Vector3 p = fx->localPosition();
        const Quaternion r = fx->localRotation();
        fx->SetParent(&d, false);
        fx->SetLocalPosition(p);
        fx->SetLocalRotation(r);
    }
    CopyChildren(src, dst);
    ReachedPart(dst);
}

void DamageManager::CopyChildren(Transform* src, SceneObject* dst) {
    // A copy of the child list: the impact marks moved in join dst's children.
    std::vector<SceneObject*> children;
    for (auto& c : dst->children()) children.push_back(c.get());
    for (SceneObject* c : children) {
        if (c->name() == "FX") continue;
        if (Transform* s = ChildNamed(src, c->name()))
            CopyPart(s, c, false);
        else
            CopyUnderWrapper(src, c, 1);
    }
}

void DamageManager::CopyUnderWrapper(Transform* src, SceneObject* wrapper, int depth) {
    if (depth > kMaxWrapperDepth) return;
    std::vector<SceneObject*> children;
    for (auto& c : wrapper->children()) children.push_back(c.get());
    for (SceneObject* c : children) {
        if (Transform* s = ChildNamed(src, c->name()))
            CopyPart(s, c, false);
        else
            CopyUnderWrapper(src, c, depth + 1);
    }
}

void DamageManager::ReachedPart(SceneObject* dst) {
    if (!hitobject || dst->name() != hitobject->name()) return;
    if (ActionCamera* cam = ActionCamera::Find()) cam->ObjectLookAt(dst);
    if (Rigidbody* rb = dst->GetComponent<Rigidbody>()) rb->AddForce(hitvelocity, ForceMode::Impulse);
}

void DamageManager::PlayKillView(SceneObject* body) {
    ActionCamera* cam = ActionCamera::Find();
    SceneObject* living = hitobject.get();
    if (!cam || !cam->viewing || !living || !body) return;
    // Long or vital shots replay the bullet's flight, from where it was fired to the part it struck.
    const bool vital = deadsuffix != 0;
    if (!vital && distancedamage < ReplayFrom) return;
    Vector3 dir = hitvelocity.normalized();
    if (dir == Vector3::zero() || distancedamage <= 0) return;
    const Vector3 to = living->transform().position();
    cam->ReplayShot(to - dir * distancedamage, to);
}

void DamageManager::Reflect(TypeBuilder<DamageManager>& t) {
    using DM = DamageManager;
    t.field("deadbody", &DM::deadbody)
        .field("DeadBodyLifeTime", &DM::DeadBodyLifeTime)
        .field("hp", &DM::hp)
        .field("GiveScore", &DM::GiveScore)
        .field("distancedamage", &DM::distancedamage)
        .field("IsPlayer", &DM::IsPlayer)
        .field("deadsuffix", &DM::deadsuffix)
        .field("hitvelocity", &DM::hitvelocity)
        .field("hitobject", &DM::hitobject)
        .field("ReplayFrom", &DM::ReplayFrom)
        .method("ApplyDamage",
                static_cast<bool (DM::*)(int, Vector3, Ref<SceneObject>, float)>(&DM::ApplyDamage))
        .method("ApplyDamage",
                static_cast<bool (DM::*)(int, Vector3, Ref<SceneObject>, float, int)>(&DM::ApplyDamage))
        .method("Dead", &DM::Dead)
        .method("AfterDead", &DM::AfterDead)
        .method("CopyTransformsRecurse", &DM::CopyTransformsRecurse);
}
KX_REGISTER(DamageManager, kx::Behaviour)
