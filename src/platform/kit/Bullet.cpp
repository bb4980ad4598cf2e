// Bullet flight: one ray cast per physics step over the distance travelled in that step.
#include "platform/kit/Bullet.h"

#include "platform/kit/HitHandler.h"
#include "platform/kit/Weapon.h"

namespace kx {

void Bullet::Launch(Vector3 from, Vector3 dir, SceneObject* shooterRoot) {
    Vector3 d = dir.normalized();
    if (d == Vector3::zero()) d = transform()->forward();
    transform()->SetPosition(from);
    transform()->SetRotation(Quaternion::LookRotation(d));
    firePoint = from;
    shooter = shooterRoot;
    velocity_ = d * Speed;
    travelled = 0;
    hasHit = false;
    launchedAt_ = World::Current().time();
    launched_ = true;
    if (!gameObject()->CompareTag("Bullet")) gameObject()->SetTag("Bullet");
}

void Bullet::Start() {
    // A bullet placed by a scene or a template flies from where it stands.
    if (!launched_) Launch(transform()->position(), transform()->forward(), shooter.get());
}

bool Bullet::Ignored(const RaycastHit& hit) const {
    if (!hit.collider) return true;
    // Zones may be triggers (so they never push the creature's own controller); other trigger
    // volumes let the shot through.
    if (hit.collider->isTrigger && !hit.collider->GetComponent<HitHandler>()) return true;
    if (SceneObject* root = shooter.get())
        for (SceneObject* o = hit.collider->gameObject(); o; o = o->parent())
            if (o == root) return true;
    return false;
}

void Bullet::FixedUpdate() {
    if (hasHit) return;
    float dt = Time::deltaTime();
    if (World::Current().time() - launchedAt_ >= LifeTime || travelled >= Range) {
        hasHit = true;  // spent: no further steps
        SceneObject::Destroy(gameObject());
        return;
    }
    velocity_.y -= Gravity * dt;
    Vector3 from = transform()->position();
    float speed = velocity_.magnitude();
    float step = Mathf::Min(speed * dt, Range - travelled);
    Vector3 dir = velocity_.normalized();
    if (step > 0 && dir != Vector3::zero()) {
        for (const RaycastHit& hit : Physics::RaycastAll(from, dir, step, LayerMask)) {
            if (Ignored(hit)) continue;
            transform()->SetPosition(hit.point);
            Strike(hit);
            return;
        }
    }
    transform()->SetPosition(from + dir * step);
    if (dir != Vector3::zero()) transform()->SetRotation(Quaternion::LookRotation(dir));
    travelled += step;
}

void Bullet::Strike(const RaycastHit& hit) {
    hasHit = true;
    // The bullet keeps its tag until the end of the frame, so every behaviour of this frame sees that a
    // shot was fired, however close the target.
    SceneObject::Destroy(gameObject());
    SceneObject* struck = hit.collider->gameObject();
    if (auto* handler = struck->GetComponent<HitHandler>(); handler && handler->enabled()) {
        if (Weapon* w = weapon.get()) w->BulletStruck(hit, firePoint, true);
        handler->OnHit(hit, *this);
        return;
    }
    if (Weapon* w = weapon.get()) w->BulletStruck(hit, firePoint, false);
    if (Rigidbody* rb = hit.collider->attachedRigidbody())
        rb->AddForce(direction() * static_cast<float>(HitForce), ForceMode::Impulse);
}

void Bullet::Reflect(TypeBuilder<Bullet>& t) {
    t.field("Damage", &Bullet::Damage)
        .field("HitForce", &Bullet::HitForce)
        .field("Speed", &Bullet::Speed)
        .field("Gravity", &Bullet::Gravity)
        .field("LifeTime", &Bullet::LifeTime)
        .field("Range", &Bullet::Range)
        .field("LayerMask", &Bullet::LayerMask)
        .field("firePoint", &Bullet::firePoint)
        .field("shooter", &Bullet::shooter)
        .field("travelled", &Bullet::travelled)
        .field("hasHit", &Bullet::hasHit);
}

}  // namespace kx

KX_REGISTER(kx::Bullet, kx::Behaviour)
