// The player's weapon: input to shots, aim through the pointer or the view, scope zoom, clip and reload.
#include "platform/kit/Weapon.h"

#include "platform/audio/Audio.h"
#include "platform/input/Input.h"
#include "platform/kit/Bullet.h"
#include "platform/kit/HitHandler.h"
#include "platform/physics/Physics.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Gui.h"

namespace kx {

void Weapon::Start() {
    if (!AimCamera) AimCamera = Camera::main();
    if (ClipSize > 0 && Ammo > ClipSize) Ammo = ClipSize;
}

void Weapon::Update() {
    if (!AimCamera) AimCamera = Camera::main();
    if (reloading && World::Current().time() + 1e-5 >= reloadDone_) {
        reloading = false;
        Ammo = ClipSize;
    }
    if (MouseLook) Look();
    if (Input::GetMouseButtonDown(1) && !EventSystem::pointerOverUi()) ToggleZoom();

    // A press that lands on a button of the interface is the button's, not the trigger's.
    bool onUi = EventSystem::pointerOverUi();
    bool held = (Input::GetMouseButton(0) && !onUi) || Input::GetAxis("Fire1") > 0;
    bool pressed = (Input::GetMouseButtonDown(0) && !onUi) || (held && !fireHeld_);
    fireHeld_ = held;
    // Looking with the mouse, the shot goes through the crosshair; otherwise through the pointer.
    if (pressed || (AutoFire && held)) {
        if (MouseLook)
            Fire();
        else
            FireAt(Input::mousePosition());
    }
    EaseFieldOfView();
}

void Weapon::Look() {
    // A zoomed scope turns slower, in proportion to its narrower view.
    float scale = LookSensitivity * (AimCamera && NormalFOV > 0 ? AimCamera->fieldOfView / NormalFOV : 1.f);
    Transform* yaw = LookRoot ? LookRoot.get() : transform();
    yaw->Rotate(Vector3::up(), Input::GetAxis("Mouse X") * scale, Space::World);
    Transform* pitch = transform();
    Vector3 e = pitch->localEulerAngles();
    float x = e.x > 180 ? e.x - 360 : e.x;
    x = Mathf::Clamp(x - Input::GetAxis("Mouse Y") * scale, -80.f, 80.f);
    if (pitch == yaw) {
        Vector3 w = pitch->eulerAngles();
        pitch->SetEulerAngles(Vector3(x, w.y, 0));
    } else {
        pitch->SetLocalEulerAngles(Vector3(x, e.y, e.z));
    }
}

void Weapon::EaseFieldOfView() {
    if (!AimCamera) return;
    float want = zoomed ? ZoomFOV : NormalFOV;
    float& fov = AimCamera->fieldOfView;
    fov = Mathf::Lerp(fov, want, Time::deltaTime() * ZoomSpeed);
    if (Mathf::Abs(fov - want) < 0.01f) fov = want;
}

bool Weapon::ready() const {
    if (reloading) return false;
    if (ClipSize > 0 && Ammo <= 0) return false;
    return World::Current().time() + 1e-5 >= lastShot_ + FireRate;
}

void Weapon::Reload() {
    if (ClipSize <= 0 || reloading || Ammo >= ClipSize) return;
    reloading = true;
    reloadDone_ = World::Current().time() + ReloadTime;
}

Ray Weapon::AimRay(Vector3 screenPoint) const {
    if (!AimCamera) {
        Transform* muzzle = FirePoint ? FirePoint.get() : transform();
        return Ray{muzzle->position(), muzzle->forward()};
    }
    return AimCamera->ScreenPointToRay(screenPoint);
}

Vector3 Weapon::AimPointAlong(const Ray& ray) const {
    SceneObject* rig = transform()->gameObject();
    while (rig->parent()) rig = rig->parent();
    // The first collider under the aim that is not part of the rig itself.
    for (const RaycastHit& hit : Physics::RaycastAll(ray.origin, ray.direction, Range)) {
        if (!hit.collider || (hit.collider->isTrigger && !hit.collider->GetComponent<HitHandler>())) continue;
        bool own = false;
        for (SceneObject* o = hit.collider->gameObject(); o && !own; o = o->parent()) own = o == rig;
        if (!own) return hit.point;
    }
    return ray.GetPoint(Range);
}

Vector3 Weapon::AimPoint() const {
    return AimPointAlong(AimRay(Vector3(Screen::width() * 0.5f, Screen::height() * 0.5f, 0)));
}

Bullet* Weapon::Fire() {
    return Shoot(AimRay(Vector3(Screen::width() * 0.5f, Screen::height() * 0.5f, 0)));
}

Bullet* Weapon::FireAt(Vector3 screenPoint) {
    return Shoot(AimRay(screenPoint));
}

Bullet* Weapon::Shoot(const Ray& aim) {
    if (!ready()) return nullptr;
    Transform* muzzle = FirePoint ? FirePoint.get() : transform();
    Vector3 from = muzzle->position();
    Vector3 dir = (AimPointAlong(aim) - from).normalized();
    if (dir == Vector3::zero()) dir = aim.direction;
    Quaternion facing = Quaternion::LookRotation(dir);

    SceneObject* obj = BulletPrefab ? SceneObject::Instantiate(*BulletPrefab, from, facing) : nullptr;
    if (!obj) obj = SceneObject::Create("Bullet");
    Bullet* bullet = obj->GetComponent<Bullet>();
    if (!bullet) bullet = obj->AddComponent<Bullet>();
    bullet->Damage = Damage;
    bullet->HitForce = HitForce;
    bullet->Speed = BulletSpeed;
    bullet->Range = Range;
    SceneObject* rig = gameObject();
    while (rig->parent()) rig = rig->parent();
    bullet->Launch(from, dir, rig);

    lastShot_ = World::Current().time();
    ++shotsFired;
    if (ClipSize > 0 && --Ammo <= 0) Reload();
    if (FireSound) AudioSource::PlayClipAtPoint(FireSound, from);
    return bullet;
}

void Weapon::Reflect(TypeBuilder<Weapon>& t) {
    t.field("BulletPrefab", &Weapon::BulletPrefab)
        .field("FirePoint", &Weapon::FirePoint)
        .field("AimCamera", &Weapon::AimCamera)
        .field("LookRoot", &Weapon::LookRoot)
        .field("Damage", &Weapon::Damage)
        .field("HitForce", &Weapon::HitForce)
        .field("BulletSpeed", &Weapon::BulletSpeed)
        .field("Range", &Weapon::Range)
        .field("FireRate", &Weapon::FireRate)
        .field("AutoFire", &Weapon::AutoFire)
        .field("ClipSize", &Weapon::ClipSize)
        .field("Ammo", &Weapon::Ammo)
        .field("ReloadTime", &Weapon::ReloadTime)
        .field("MouseLook", &Weapon::MouseLook)
        .field("LookSensitivity", &Weapon::LookSensitivity)
        .field("NormalFOV", &Weapon::NormalFOV)
        .field("ZoomFOV", &Weapon::ZoomFOV)
        .field("ZoomSpeed", &Weapon::ZoomSpeed)
        .field("zoomed", &Weapon::zoomed)
        .field("FireSound", &Weapon::FireSound)
        .field("shotsFired", &Weapon::shotsFired)
        .field("reloading", &Weapon::reloading)
        .method("Fire", &Weapon::TryFire)
        .method("Zoom", &Weapon::Zoom)
        .method("ToggleZoom", &Weapon::ToggleZoom)
        .method("Reload", &Weapon::Reload)
        .method("AimPoint", &Weapon::AimPoint)
        .property(
            "ready", [](Weapon& w) { return w.ready(); }, nullptr);
}

}  // namespace kx

KX_REGISTER(kx::Weapon, kx::Behaviour)
