// Hit handler: hit sound at a point and impact marks under the zone's "FX" child.
#include "platform/kit/HitHandler.h"

#include "platform/audio/Audio.h"
#include "platform/kit/Bullet.h"
#include "platform/kit/DelayedSound.h"

namespace kx {

void HitHandler::OnHit(const RaycastHit& hit, Bullet& bullet) {
    PlayHitSound(hit.point);
    ParticleHit(hit, bullet);
}

void HitHandler::PlayHitSound(Vector3 point) {
    if (Sounds.empty()) return;
    const auto& clip = Sounds[Random::Range(0, static_cast<int>(Sounds.size()))];
    // Heard from the hide: a far hit lands a moment after the shot.
    DelayedSound::PlayAt(clip, point, SoundVolume);
}

SceneObject* HitHandler::MarksRoot() {
    if (Transform* fx = transform()->Find("FX")) return fx->gameObject();
    SceneObject* fx = SceneObject::Create("FX", gameObject());
    fx->transform().SetLocalPosition(Vector3::zero());
    fx->transform().SetLocalRotation(Quaternion::identity());
    return fx;
}

void HitHandler::ParticleHit(const RaycastHit& hit, Bullet&) {
    SceneObject* fx = MarksRoot();
    Quaternion facing = Quaternion::LookRotation(hit.normal);
    SceneObject* mark = HitMark ? SceneObject::Instantiate(*HitMark, hit.point, facing, fx)
                                : SceneObject::Create("Impact", fx);
    if (!mark) return;
    if (!HitMark) {
        mark->transform().SetPosition(hit.point);
        mark->transform().SetRotation(facing);
    }
    if (MarkLifeTime > 0) SceneObject::Destroy(mark, MarkLifeTime);
    // Cap the marks a zone carries: the oldest (first children) go first.
    int live = 0;
    for (auto& c : fx->children())
        if (!c->destroyPending()) ++live;
    for (auto& c : fx->children()) {
        if (live <= MaxMarks || MaxMarks < 0) break;
        if (c->destroyPending()) continue;
        SceneObject::Destroy(c.get());
        --live;
    }
}

void HitHandler::Reflect(TypeBuilder<HitHandler>& t) {
    t.field("Suffix", &HitHandler::Suffix)
        .field("Sounds", &HitHandler::Sounds)
        .field("SoundVolume", &HitHandler::SoundVolume)
        .field("HitMark", &HitHandler::HitMark)
        .field("MarkLifeTime", &HitHandler::MarkLifeTime)
        .field("MaxMarks", &HitHandler::MaxMarks)
        .method("PlayHitSound", &HitHandler::PlayHitSound);
}

}  // namespace kx

KX_REGISTER(kx::HitHandler, kx::Behaviour)
