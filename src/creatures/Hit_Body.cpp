// Hit_Body: damage = DamageMult x bullet damage (truncated), push along the bullet, distance from the
// firing point; then the kit's hit sound and impact marks.
#include "creatures/Hit_Body.h"

#include "creatures/DamageManager.h"

using namespace kx;

void Hit_Body::Start() {
    if (damageManage) return;
    SceneObject* root = gameObject();
    while (root->parent()) root = root->parent();
    damageManage = root->GetComponentInChildren<DamageManager>();
}

void Hit_Body::OnHit(const RaycastHit& hit, Bullet& bullet) {
    float distance = Vector3::Distance(bullet.firePoint, hit.point);
    if (DamageManager* dm = damageManage.get()) {
        int damage = static_cast<int>(DamageMult * static_cast<float>(bullet.Damage));
        Vector3 push = bullet.direction() * static_cast<float>(bullet.HitForce);
        dm->ApplyDamage(damage, push, gameObject(), distance, Suffix);
    }
    PlayHitSound(hit.point);
    ParticleHit(hit, bullet);
}

void Hit_Body::Reflect(TypeBuilder<Hit_Body>& t) {
    t.field("DamageMult", &Hit_Body::DamageMult).field("damageManage", &Hit_Body::damageManage);
}
KX_REGISTER(Hit_Body, kx::HitHandler)
