// The hit handler of a collider that reacts to bullets: it carries the zone code, plays a hit sound at
// the point of impact and leaves impact marks under a child named "FX". Game zones derive from it.
#pragma once
#include <memory>
#include <vector>

#include "platform/physics/Physics.h"
#include "platform/scene/Scene.h"

namespace kx {

class Bullet;

class HitHandler : public Behaviour {
public:
    int Suffix = 0;                                  // zone code: 0 body, 1 head, 2 heart, 3 lungs, 4 brain
    std::vector<std::shared_ptr<AudioClip>> Sounds;  // one is picked at random per hit
    float SoundVolume = 1;
    std::shared_ptr<Template> HitMark;  // optional; an empty "Impact" object otherwise
    float MarkLifeTime = 10;            // seconds; 0 keeps marks
    int MaxMarks = 8;                   // oldest marks go first beyond this

    // Called by a bullet that struck this handler's collider. The default plays the hit sound and
    // leaves an impact mark.
    virtual void OnHit(const RaycastHit& hit, Bullet& bullet);
    void PlayHitSound(Vector3 point);
    // Ordinary hit processing: an impact mark at the hit point, facing out of the surface, under "FX".
    void ParticleHit(const RaycastHit& hit, Bullet& bullet);
    // The "FX" child that holds the marks (made on first use).
    SceneObject* MarksRoot();

    static void Reflect(TypeBuilder<HitHandler>& t);
};

}  // namespace kx
