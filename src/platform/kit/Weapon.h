// A first-person hunting weapon on the player rig. It aims through the pointer (or, with MouseLook,
// turns the rig with the mouse axes and fires along the view), fires bullets on mouse button 0 or
// the "Fire1" axis, and looks through its scope by narrowing the camera's field of view in steps
// (button 1, the "Fire2" axis, Zoom() or the scroll wheel). Scoped, the aim sways; a held steady
// key holds it still for a while. Each shot kicks, flashes and reports where it landed.
#pragma once
#include <memory>
#include <vector>

#include "platform/physics/Physics.h"
#include "platform/render/Components.h"
#include "platform/scene/Scene.h"

namespace kx {

class Bullet;
class ActionCamera;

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
    bool InvertY = false;       // pushing the mouse forward looks down
    // While any of these is up (a dialog, the pause panel, the objective) the view holds still and
    // the pointer is free; otherwise a mouse-look weapon captures the pointer (relative motion).
    std::vector<Ref<SceneObject>> FreePointerWhile;
    float NormalFOV = 60;
    float ZoomFOV = 15;
    // The scope's steps as magnifications of ZoomFOV (1 = ZoomFOV, 2 = half its field of view),
    // lowest first; empty: ZoomFOV alone. A second press (or the wheel forward) goes to the next
    // step; past the last, a press leaves the scope.
    std::vector<float> ZoomSteps;
    float ZoomSpeed = 12;  // how fast the field of view follows, per second
    bool zoomed = false;
    int zoomStep = 0;
    Ref<SceneObject> ScopeOverlay;               // shown while scoped: reticle and black surround
    std::vector<Ref<SceneObject>> HideWhileScoped;  // the rifle model: nothing of it shows in the glass
    float ScopeNearClip = 0;  // > 0: the near plane while scoped, so close props drop out of the view
    // Sway while scoped, in degrees at the widest step (narrower steps sway the same angle, which
    // looks larger); SteadyKey (or the "Steady" axis, or SteadyAim()) holds it still for SteadyTime
    // seconds, after which the aim shakes harder until the breath comes back.
    float SwayAmount = 0;
    float SwaySpeed = 0.6f;  // cycles per second
    float SteadyTime = 4;
    float SteadyRecovery = 3;  // seconds for a full breath after letting go
    std::string SteadyKey = "LeftShift";
    float breath = 1;     // 1 full, 0 spent
    bool steadying = false;
    // Each shot: the view kicks up RecoilKick degrees and settles back over RecoilRecovery seconds;
    // the Model slides back RecoilBack metres; MuzzleFlash shows for FlashTime seconds.
    float RecoilKick = 0;
    float RecoilRecovery = 0.35f;
    Ref<Transform> Model;
    float RecoilBack = 0.06f;
    Ref<SceneObject> MuzzleFlash;
    float FlashTime = 0.06f;
    // A shot that lands on something that is not a zone leaves this (dust) and sound, heard after
    // the sound's travel time from where it landed.
    std::shared_ptr<Template> MissEffect;
    std::shared_ptr<AudioClip> MissSound;
    std::shared_ptr<AudioClip> FireSound;
    int shotsFired = 0;
    int hits = 0;               // shots that struck a zone
    double lastHitTime = -1;    // game time of the last zone hit, -1 before any
    float lastHitDistance = 0;  // metres from the muzzle
    bool reloading = false;
    bool pointerCaptured = false;

    void Start() override;
    void Update() override;
    void OnDisable() override;

    // Fires one shot now if the weapon is ready (cooled down, loaded), through the centre of the view
    // (the crosshair): what a fire button on the screen does. Returns the bullet or nullptr.
    Bullet* Fire();
    // The same through a screen pixel: a press on the scene aims where it lands.
    Bullet* FireAt(Vector3 screenPoint);
    bool TryFire() { return Fire() != nullptr; }
    void Zoom(bool on);
    // Scope in, then through the steps, then out: the SCOPE button and the right mouse button.
    void ToggleZoom();
    // The wheel: +1 one step in (entering the scope), -1 one step out (leaving it past the first).
    void StepZoom(int direction);
    // The STEADY button of a touch screen: steadies as a held key would, for one breath.
    void SteadyAim();
    void Reload();
    // 0 while loaded, rising to 1 as a reload completes.
    float reloadProgress() const;
    // Where a shot through the centre of the view would go: the first thing under the aim, or the aim
    // line at Range.
    Vector3 AimPoint() const;
    bool ready() const;
    float zoomFov() const;
    // The bullet's report of what it struck: a zone (a hit) or anything else (a miss).
    void BulletStruck(const RaycastHit& hit, Vector3 from, bool zone);

    static void Reflect(TypeBuilder<Weapon>& t);

private:
    Ray AimRay(Vector3 screenPoint) const;
    Vector3 AimPointAlong(const Ray& ray) const;
    Bullet* Shoot(const Ray& aim);
    bool LookAllowed();
    void UpdatePointer(bool live);
    void Look();
    void ApplyAimOffset(Vector2 offset);
    Vector2 SwayOffset(float dt);
    void Kick(float dt);
    void ShowScope();
    void EaseFieldOfView();
    ActionCamera* KillView();
    double lastShot_ = -1e9;
    double reloadDone_ = 0;
    double flashUntil_ = -1;
    bool fireHeld_ = false;
    bool zoomHeld_ = false;
    bool skipLook_ = true;
    bool scopeShown_ = false;
    bool touchSteady_ = false;
    bool spent_ = false;  // breath ran out while held: no steadying until it is let go
    float normalNear_ = -1;
    float recoil_ = 0;     // degrees of kick still to settle
    float swayClock_ = 0;
    Vector2 applied_{0, 0};  // sway and kick currently added to the view (yaw, pitch)
    Vector3 modelRest_{0, 0, 0};
    bool modelRestKnown_ = false;
    Ref<ActionCamera> killView_;
    bool killViewLooked_ = false;
};

}  // namespace kx
