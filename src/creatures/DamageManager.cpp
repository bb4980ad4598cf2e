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
    dst->transform().SetRotation(src->rotation());
    dst->transform().SetPosition(src->position());
    // A copy of the child list: the impact marks moved in below join dst's children.
    std::vector<SceneObject*> children;
    for (auto& c : dst->children()) children.push_back(c.get());
    for (SceneObject* c : children) {
        Transform* s = nullptr;
        for (int i = 0; i < src->childCount() && !s; ++i)
            if (src->GetChild(i)->gameObject()->name() == c->name()) s = src->GetChild(i);
        if (!s) continue;
        for (int i = 0; i < src->childCount(); ++i)
            if (Transform* fx = src->GetChild(i); fx->gameObject()->name() == "FX") {
                fx->SetParent(&dst->transform());
                break;
            }
        CopyTransformsRecurse(s, c);
    }
    if (hitobject && dst->name() == hitobject->name()) {
        if (ActionCamera* cam = ActionCamera::Find()) cam->ObjectLookAt(dst);
        if (Rigidbody* rb = dst->GetComponent<Rigidbody>()) rb->AddForce(hitvelocity, ForceMode::Impulse);
    }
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
        .method("ApplyDamage",
                static_cast<bool (DM::*)(int, Vector3, Ref<SceneObject>, float)>(&DM::ApplyDamage))
        .method("ApplyDamage",
                static_cast<bool (DM::*)(int, Vector3, Ref<SceneObject>, float, int)>(&DM::ApplyDamage))
        .method("Dead", &DM::Dead)
        .method("AfterDead", &DM::AfterDead)
        .method("CopyTransformsRecurse", &DM::CopyTransformsRecurse);
}
KX_REGISTER(DamageManager, kx::Behaviour)
