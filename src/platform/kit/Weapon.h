// A first-person hunting weapon on the player rig. It aims through the pointer (or, with MouseLook,
// turns the rig with the mouse axes and fires along the view), fires bullets on mouse button 0 or
// the "Fire1" axis, and zooms its scope by narrowing the camera's field of view (button 1 or Zoom()).
#pragma once
#include <memory>

#include "platform/render/Components.h"
#include "platform/scene/Scene.h"

namespace kx {

class Bullet;

class Weapon : public Behaviour {
public:
    std::shared_ptr<Template> BulletPrefab;  // optional; a bare bullet object is made otherwise
    Ref<Transform> FirePoint;                // muzzle; the weapon's own transform when unset
    Ref<Camera> AimCamera;                   // the main camera when unset
    Ref<Transform> LookRoot;                 // turned about world up by "Mouse X" (own transform when unset)
    int Damage = 50;
    int HitForce = 200;
    float BulletSpeed = 400;
    float Range = 1000;
    float FireRate = 0.8f;  // seconds between shots
    bool AutoFire = false;  // false: one shot per press, as a bolt-action rifle
    int ClipSize = 5;       // 0: unlimited
    int Ammo = 5;
    float ReloadTime = 2;
    bool MouseLook = false;
    float LookSensitivity = 2;  // degrees per unit of "Mouse X"/"Mouse Y"
    float NormalFOV = 60;
    float ZoomFOV = 15;
    float ZoomSpeed = 12;  // how fast the field of view follows, per second
    bool zoomed = false;
    std::shared_ptr<AudioClip> FireSound;
    int shotsFired = 0;
    bool reloading = false;

    void Start() override;
    void Update() override;

    // Fires one shot now if the weapon is ready (cooled down, loaded), through the centre of the view
    // (the crosshair): what a fire button on the screen does. Returns the bullet or nullptr.
    Bullet* Fire();
    // The same through a screen pixel: a press on the scene aims where it lands.
    Bullet* FireAt(Vector3 screenPoint);
    bool TryFire() { return Fire() != nullptr; }
    void Zoom(bool on) { zoomed = on; }
    void ToggleZoom() { zoomed = !zoomed; }
    void Reload();
    // Where a shot through the centre of the view would go: the first thing under the aim, or the aim
    // line at Range.
    Vector3 AimPoint() const;
    bool ready() const;

    static void Reflect(TypeBuilder<Weapon>& t);

private:
    Ray AimRay(Vector3 screenPoint) const;
    Vector3 AimPointAlong(const Ray& ray) const;
    Bullet* Shoot(const Ray& aim);
    void Look();
    void EaseFieldOfView();
    double lastShot_ = -1e9;
    double reloadDone_ = 0;
    bool fireHeld_ = false;
};

}  // namespace kx
