// DamageManager: a creature's health. Damage lowers hp; on the frame after hp runs out the creature is
// replaced by a dead body in its pose, the kill is counted for the level and reported to the score.
#pragma once
#include <memory>
#include <vector>

#include "platform/scene/Scene.h"

class DamageManager : public kx::Behaviour {
public:
    std::vector<std::shared_ptr<kx::Template>> deadbody;
    float DeadBodyLifeTime = 60;
    int hp = 100;
    int GiveScore = 10;
    float distancedamage = 0;
    bool IsPlayer = false;
    int deadsuffix = 0;
    kx::Vector3 hitvelocity{0, 0, 0};
    kx::Ref<kx::SceneObject> hitobject;

    void Update() override;

    virtual void AfterDead(int suffix);
    // True when the creature has no health left; damage to such a creature changes nothing.
    virtual bool ApplyDamage(int damage, kx::Vector3 velosity, kx::Ref<kx::SceneObject> hit, float distance);
    virtual bool ApplyDamage(int damage, kx::Vector3 velosity, kx::Ref<kx::SceneObject> hit, float distance,
                             int suffix);
    void Dead(int suffix);
    // Puts dst (a dead body) into src's pose, part by part by name, carrying the impact marks along.
    // A part of dst that the living creature does not have (a wrapper such as "Fallen" that lays the
    // body down, or a model root) is searched for the living parts below it.
    void CopyTransformsRecurse(kx::Ref<kx::Transform> src, kx::Ref<kx::SceneObject> dst);
    // Kills at least this far (metres), or to a vital zone, replay the bullet's flight in the kill view.
    float ReplayFrom = 80;

    static void Reflect(kx::TypeBuilder<DamageManager>& t);

private:
    void CopyPart(kx::Transform* src, kx::SceneObject* dst, bool world);
    void CopyChildren(kx::Transform* src, kx::SceneObject* dst);
    void CopyUnderWrapper(kx::Transform* src, kx::SceneObject* wrapper, int depth);
    void ReachedPart(kx::SceneObject* dst);
    void PlayKillView(kx::SceneObject* body);
    bool Damage(int damage, kx::Vector3 velosity, kx::SceneObject* hit, float distance);
};
