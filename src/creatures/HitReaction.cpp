// HitReaction: the flinch and the limp of a wounded creature.
#include "creatures/HitReaction.h"

#include "creatures/DamageManager.h"
#include "creatures/GroundCreature.h"
#include "platform/audio/Audio.h"

using namespace kx;

// Only raises a flag, so several hits before the next Update count as one wound, with one flinch
// and one call.
void HitReaction::OnHit() {
    pending_ = true;
}

void HitReaction::Update() {
    if (!pending_) return;
    pending_ = false;
    DamageManager* health = GetComponent<DamageManager>();
    // Without a DamageManager the hit counts as survived.
    if (health && health->hp < 1) return;  // a kill: the dead body takes over
    ++wounds;
    Transform* t = transform();
    // The integer range excludes 2, so the draw is 0 or 1 and picks either side.
    const float side = Random::Range(0, 2) == 0 ? -1.f : 1.f;
    t->Rotate(Vector3::up(), side * FlinchDegrees, Space::World);
    // The minimum keeps wounds from compounding: with the default, 1 drops to 0.55 and a second
    // hit leaves it there.
    if (auto* walker = GetComponent<GroundCreature>()) walker->SpeedFactor = Mathf::Min(walker->SpeedFactor, LimpFactor);
    if (auto* voice = GetComponent<AudioSource>(); voice && voice->clip) voice->PlayOneShot(voice->clip);
}

void HitReaction::Reflect(TypeBuilder<HitReaction>& t) {
    t.field("FlinchDegrees", &HitReaction::FlinchDegrees)
        .field("LimpFactor", &HitReaction::LimpFactor)
        .field("wounds", &HitReaction::wounds)
        .method("OnHit", &HitReaction::OnHit);
}
KX_REGISTER(HitReaction, kx::Behaviour)
