// Hit_Body: the hit handler of a creature's zone collider. It turns a bullet's hit into damage on the
// creature's DamageManager, with the shot's distance and the zone code.
#pragma once
#include "platform/kit/Kit.h"

class DamageManager;

class Hit_Body : public kx::HitHandler {
public:
    float DamageMult = 1;
    kx::Ref<DamageManager> damageManage;

    void Start() override;
    void OnHit(const kx::RaycastHit& hit, kx::Bullet& bullet) override;

    static void Reflect(kx::TypeBuilder<Hit_Body>& t);
};
