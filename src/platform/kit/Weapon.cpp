// The player's weapon: input to shots, aim through the pointer or the view, scope zoom, clip and reload.
#include "platform/kit/Weapon.h"

#include "platform/audio/Audio.h"
#include "platform/input/Input.h"
#include "platform/kit/ActionCamera.h"
#include "platform/kit/Bullet.h"
#include "platform/kit/DelayedSound.h"
#include "platform/kit/HitHandler.h"
#include "platform/sdk/Sdk.h"
#include "platform/system/System.h"
#include "platform/physics/Physics.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Gui.h"

namespace kx {

// Runs the player's rifle from one Update per frame. Update first completes a due reload, then
// takes last frame's sway and kick off the view, turns it by the mouse, and puts fresh offsets on
// before it reads the trigger. Fire and FireAt both end in Shoot, which asks ready(), launches a
// bullet and sets the timers and recoil that later frames wind down. The zoom methods only set
// zoomed and zoomStep; ShowScope and EaseFieldOfView carry that state over to the scene and the
// camera. OnDisable undoes what the weapon has done to the pointer, view and scope.
void Weapon::Start() {
    if (!AimCamera) AimCamera = Camera::main();
    if (ClipSize > 0 && Ammo > ClipSize) Ammo = ClipSize;
    if (AimCamera) normalNear_ = AimCamera->nearClipPlane;
    if (MuzzleFlash) MuzzleFlash->SetActive(false);
    if (ScopeOverlay) ScopeOverlay->SetActive(false);
}

void Weapon::OnDisable() {
    // The rig put away (level over, scene left): the pointer is the menus' again.
    UpdatePointer(false);
    ApplyAimOffset(Vector2(0, 0));
    // zoomed has to be cleared first: ShowScope then sees a change from shown to hidden and brings
    // back the hidden objects and the normal near plane.
    if (scopeShown_) {
        zoomed = false;
        ShowScope();
    }
}

// Searches once and keeps the answer, even an empty one, so an ActionCamera that appears after the
// first call is not picked up.
ActionCamera* Weapon::KillView() {
    if (!killViewLooked_) {
        killViewLooked_ = true;
        killView_ = ActionCamera::Find();
    }
    return killView_.get();
}

// Gates more than looking: Update also ignores the trigger and the zoom inputs while this is
// false.
bool Weapon::LookAllowed() {
    if (Time::timeScale() <= 0) return false;
    if (Sdk::CurrentOverlay().kind != SdkOverlay::Kind::None) return false;
    for (const auto& o : FreePointerWhile)
        if (o && o->activeInHierarchy()) return false;
    return true;
}

void Weapon::UpdatePointer(bool capture) {
    // Update calls this every frame, so only a change may get through; otherwise skipLook_ would
    // be set each time and the view would never turn.
    if (capture == pointerCaptured) return;
    pointerCaptured = capture;
    Cursor::SetVisible(!capture);
    // The first motion after a capture starts (or after the pointer was free) is the jump of the
    // pointer into relative mode, not the player's hand.
    skipLook_ = true;
}

void Weapon::Update() {
    if (!AimCamera) AimCamera = Camera::main();
    // The small tolerance, used for the cooldown and the flash too, lets a timer that is due this
    // frame end even if the clock falls a rounding error short.
    if (reloading && World::Current().time() + 1e-5 >= reloadDone_) {
        reloading = false;
        Ammo = ClipSize;
    }
    const float dt = Time::deltaTime();
    const bool free = !LookAllowed();
    ActionCamera* kill = KillView();
    const bool viewing = kill && kill->viewing;
    // The kill view does not count here, so the pointer stays captured while it plays.
    UpdatePointer(MouseLook && !free);

    // Sway and kick ride on top of the aim: take them off, look, then put the new ones on.
    ApplyAimOffset(Vector2(0, 0));
    if (MouseLook && !free && !viewing) {
        if (skipLook_) skipLook_ = false;
        else Look();
    } else {
        skipLook_ = true;
    }

    // A press that lands on a button of the interface is the button's, not the trigger's.
    const bool onUi = EventSystem::pointerOverUi();
    const bool canAct = !free && !viewing;
    if (canAct) {
        if (Input::GetMouseButtonDown(1) && !onUi) ToggleZoom();
        // An axis has no "went down" event, so the press is found by comparing with the last
        // frame. zoomHeld_ is left alone while the player can't act, so an axis held through a
        // pause doesn't toggle again afterwards.
        const bool zoomAxis = Input::GetAxis("Fire2") > 0.5f;
        if (zoomAxis && !zoomHeld_) ToggleZoom();
        zoomHeld_ = zoomAxis;
        const float wheel = Input::GetAxis("Mouse ScrollWheel");
        if (wheel > 0) StepZoom(1);
        if (wheel < 0) StepZoom(-1);
    }
    // Kick settles recoil_ before it is added to the view. A shot fired further down therefore
    // first lifts the view on the next frame.
    Kick(dt);
    ApplyAimOffset(SwayOffset(dt) + Vector2(0, recoil_));

    bool held = (Input::GetMouseButton(0) && !onUi) || Input::GetAxis("Fire1") > 0;
    bool pressed = (Input::GetMouseButtonDown(0) && !onUi) || (held && !fireHeld_);
    // Updated even when shooting is blocked, so a "Fire1" axis held through a pause is not taken
    // for a new press when play resumes.
    fireHeld_ = held;
    // Looking with the mouse, the shot goes through the crosshair; otherwise through the pointer.
    if (canAct && (pressed || (AutoFire && held))) {
        if (MouseLook)
            Fire();
        else
            FireAt(Input::mousePosition());
    }
    if (MuzzleFlash && MuzzleFlash->activeSelf() && World::Current().time() + 1e-5 >= flashUntil_)
        MuzzleFlash->SetActive(false);
    // Called every frame because the kill view can start or end without any change to zoomed.
    ShowScope();
    EaseFieldOfView();
}

// Turns yaw about world up on LookRoot and pitch on the weapon's own transform. With sensitivity 2
// and the view narrowed from 60 to 15 degrees, one unit of mouse motion turns 0.5 degrees.
void Weapon::Look() {
    // A zoomed scope turns slower, in proportion to its narrower view.
    float scale = LookSensitivity * (AimCamera && NormalFOV > 0 ? AimCamera->fieldOfView / NormalFOV : 1.f);
    Transform* yaw = LookRoot ? LookRoot.get() : transform();
    yaw->Rotate(Vector3::up(), Input::GetAxis("Mouse X") * scale, Space::World);
    Transform* pitch = transform();
    Vector3 e = pitch->localEulerAngles();
    // Euler angles may come back as 0 to 360, so 350 is read as -10; without this, looking
    // slightly up would clamp to 80, far down.
    float x = e.x > 180 ? e.x - 360 : e.x;
    const float up = Input::GetAxis("Mouse Y") * (InvertY ? -1.f : 1.f);
    x = Mathf::Clamp(x - up * scale, -80.f, 80.f);
    // With a single transform for both, the yaw just applied has changed its angles, so they are
    // read again and roll is zeroed. With two, the angles read earlier still hold.
    if (pitch == yaw) {
        Vector3 w = pitch->eulerAngles();
        pitch->SetEulerAngles(Vector3(x, w.y, 0));
    } else {
        pitch->SetLocalEulerAngles(Vector3(x, e.y, e.z));
    }
}

// Turns the view only by the difference from applied_, so an offset of zero takes off exactly what
// was added. Going from (0.2, 1) to (0, 0) turns 0.2 degrees left and 1 down. Update does this
// before Look so that the pitch limit applies to the player's aim, without sway and kick.
void Weapon::ApplyAimOffset(Vector2 offset) {
    // offset: degrees to the right (yaw) and up (pitch) on top of where the player aims.
    Vector2 delta(offset.x - applied_.x, offset.y - applied_.y);
    applied_ = offset;
    if (delta.x == 0 && delta.y == 0) return;
    Transform* yaw = LookRoot ? LookRoot.get() : transform();
    if (delta.x != 0) yaw->Rotate(Vector3::up(), delta.x, Space::World);
    if (delta.y != 0) {
        Transform* pitch = transform();
        Vector3 e = pitch->localEulerAngles();
        float x = e.x > 180 ? e.x - 360 : e.x;
        pitch->SetLocalEulerAngles(Vector3(x - delta.y, e.y, e.z));
    }
}

// Advances breath and returns the sway for this frame. With SteadyTime 4, a frame of 0.02 s costs
// 0.005 of the breath. Breath refills whenever the aim is not being steadied, except after running
// out with the input still held: it then stays at 0 until release.
Vector2 Weapon::SwayOffset(float dt) {
    const bool scoped = zoomed && SwayAmount > 0;
    const bool wantSteady =
        scoped && (Input::GetKey(SteadyKey) || Input::GetAxis("Steady") > 0 || touchSteady_);
    // Also reached by leaving the scope, which is how a touch request ends before the breath is
    // used up.
    if (!wantSteady) {
        spent_ = false;
        touchSteady_ = false;
    }
    steadying = wantSteady && !spent_ && breath > 0;
    if (steadying) {
        breath -= SteadyTime > 0 ? dt / SteadyTime : 1.f;
        if (breath <= 0) {
            breath = 0;
            spent_ = true;
            steadying = false;
            touchSteady_ = false;
        }
    } else if (!spent_ || !wantSteady) {
        breath = Mathf::Min(1.f, breath + (SteadyRecovery > 0 ? dt / SteadyRecovery : 1.f));
    }
    if (!scoped) return Vector2(0, 0);
    // The clock stands still outside the scope, so the sway resumes where it left off.
    swayClock_ += dt;
    // Held still, the aim barely moves; out of breath, it shakes harder than at rest.
    const float weight = steadying ? 0.06f : (spent_ ? 1.8f : 1.f);
    // The vertical part runs at twice this rate and 0.6 of the width, which draws the eight. With
    // SwayAmount 1 the aim wanders 1 degree sideways and 0.6 up or down at rest, and 0.06 sideways
    // when steadied.
    const float w = 2 * Mathf::PI * SwaySpeed * swayClock_;
    // A slow figure of eight, as a rifle held offhand drifts.
    return Vector2(SwayAmount * weight * Mathf::Sin(w), SwayAmount * weight * 0.6f * Mathf::Sin(2 * w + 0.7f));
}

void Weapon::Kick(float dt) {
    if (recoil_ > 0) {
        // Most of the kick comes back within RecoilRecovery: the hunter brings the rifle back on.
        const float rate = RecoilRecovery > 0 ? 4.f / RecoilRecovery : 1000.f;
        // At the default 0.35 s the rate is about 11.4, so a 0.02 s frame keeps some 77% of the
        // kick. The floor at 0 stops a long frame from throwing the view below the aim.
        recoil_ *= Mathf::Max(0.f, 1.f - rate * dt);
        if (recoil_ < 0.01f) recoil_ = 0;
    }
    if (Model) {
        // The rest position is taken before the model is first moved; reading it later would build
        // the recoil slide into it.
        if (!modelRestKnown_) {
            modelRest_ = Model->localPosition();
            modelRestKnown_ = true;
        }
        // Quick shots can stack recoil_ above RecoilKick; the clamp keeps the model's slide within
        // RecoilBack.
        const float share = RecoilKick > 0 ? Mathf::Clamp01(recoil_ / RecoilKick) : 0.f;
        Model->SetLocalPosition(modelRest_ + Vector3(0, 0, -RecoilBack * share));
    }
}

void Weapon::ShowScope() {
    ActionCamera* kill = KillView();
    const bool show = zoomed && !(kill && kill->viewing);
    if (show == scopeShown_) return;
    scopeShown_ = show;
    if (ScopeOverlay) ScopeOverlay->SetActive(show);
    for (const auto& o : HideWhileScoped)
        if (o) o->SetActive(!show);
    if (AimCamera && ScopeNearClip > 0) {
        // Covers a camera found only after Start: its own near plane is saved before the scope's
        // replaces it.
        if (normalNear_ < 0) normalNear_ = AimCamera->nearClipPlane;
        AimCamera->nearClipPlane = show ? ScopeNearClip : normalNear_;
    }
}

// ZoomFOV 15 at magnification 2 gives 7.5 degrees. The step is clamped because zoomStep is a
// public field, and a magnification near zero falls back to ZoomFOV instead of dividing by it.
float Weapon::zoomFov() const {
    if (ZoomSteps.empty()) return ZoomFOV;
    const float m = ZoomSteps[static_cast<size_t>(Mathf::Clamp(zoomStep, 0, static_cast<int>(ZoomSteps.size()) - 1))];
    return m > 1e-3f ? ZoomFOV / m : ZoomFOV;
}

// Entering starts at the first step; a repeated Zoom(true) keeps the current one.
void Weapon::Zoom(bool on) {
    if (on && !zoomed) zoomStep = 0;
    zoomed = on;
}

void Weapon::ToggleZoom() {
    const int steps = ZoomSteps.empty() ? 1 : static_cast<int>(ZoomSteps.size());
    if (!zoomed) {
        zoomed = true;
        zoomStep = 0;
    } else if (zoomStep + 1 < steps) {
        ++zoomStep;
    } else {
        zoomed = false;
        zoomStep = 0;
    }
}

// Unlike ToggleZoom, going forward stops at the last step and doesn't leave the scope.
void Weapon::StepZoom(int direction) {
    const int steps = ZoomSteps.empty() ? 1 : static_cast<int>(ZoomSteps.size());
    if (direction > 0) {
        if (!zoomed) Zoom(true);
        else zoomStep = Mathf::Min(zoomStep + 1, steps - 1);
    } else if (direction < 0 && zoomed) {
        if (zoomStep > 0) --zoomStep;
        else zoomed = false;
    }
}

void Weapon::SteadyAim() {
    if (zoomed && !spent_ && breath > 0) touchSteady_ = true;
}

void Weapon::EaseFieldOfView() {
    if (!AimCamera) return;
    float want = zoomed ? zoomFov() : NormalFOV;
    float& fov = AimCamera->fieldOfView;
    // Closes a share of the remaining gap: at speed 12 and 0.02 s it is 24%, so 60 towards 15
    // first gives 49.2. The snap below ends the approach.
    fov = Mathf::Lerp(fov, want, Time::deltaTime() * ZoomSpeed);
    if (Mathf::Abs(fov - want) < 0.01f) fov = want;
}

// With FireRate 0.8, a shot at 10.0 allows the next at 10.8. lastShot_ starts far in the past, so
// the first shot never waits.
bool Weapon::ready() const {
    if (reloading) return false;
    if (ClipSize > 0 && Ammo <= 0) return false;
    return World::Current().time() + 1e-5 >= lastShot_ + FireRate;
}

float Weapon::reloadProgress() const {
    if (!reloading || ReloadTime <= 0) return 0;
    const double left = reloadDone_ - World::Current().time();
    return Mathf::Clamp01(1.f - static_cast<float>(left / ReloadTime));
}

// Ammo is filled only when Update sees the time is up; until then ready() refuses shots, even with
// rounds left in the clip.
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

// Takes the first acceptable hit, so it relies on RaycastAll listing the nearest first. Triggers
// are passed over unless they carry a HitHandler, since hit zones may be triggers.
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

// The camera's ray picks the target, but the bullet leaves from the muzzle towards that point, so
// the two lines meet there despite the muzzle's offset.
Bullet* Weapon::Shoot(const Ray& aim) {
    if (!ready()) return nullptr;
    Transform* muzzle = FirePoint ? FirePoint.get() : transform();
    Vector3 from = muzzle->position();
    Vector3 dir = (AimPointAlong(aim) - from).normalized();
    // An aim point right at the muzzle leaves no direction to normalize.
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
    bullet->weapon = this;

    lastShot_ = World::Current().time();
    ++shotsFired;
    // The last round starts the reload by itself. With ClipSize 0 the test stops early and Ammo is
    // never touched.
    if (ClipSize > 0 && --Ammo <= 0) Reload();
    if (FireSound) AudioSource::PlayClipAtPoint(FireSound, from);
    recoil_ += RecoilKick;
    if (MuzzleFlash) {
        MuzzleFlash->SetActive(true);
        // A different star each shot.
        MuzzleFlash->transform().SetLocalRotation(Quaternion::Euler(0, 0, Random::Range(0.f, 360.f)));
        flashUntil_ = World::Current().time() + FlashTime;
    }
    return bullet;
}

// A zone hit is only recorded; the dust and the miss sound belong to everything else.
void Weapon::BulletStruck(const RaycastHit& hit, Vector3 from, bool zone) {
    if (zone) {
        ++hits;
        lastHitTime = World::Current().time();
        lastHitDistance = Vector3::Distance(from, hit.point);
        return;
    }
    if (MissEffect) {
        // LookRotation needs a direction, so a hit without a normal is treated as level ground.
        Vector3 up = hit.normal == Vector3::zero() ? Vector3::up() : hit.normal;
        if (SceneObject* dust = SceneObject::Instantiate(*MissEffect, hit.point, Quaternion::LookRotation(up)))
            (void)dust;
    }
    DelayedSound::PlayAt(MissSound, hit.point);
}

// The name "Fire" is bound to TryFire, so callers by name get a bool rather than a Bullet pointer.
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
        .field("InvertY", &Weapon::InvertY)
        .field("FreePointerWhile", &Weapon::FreePointerWhile)
        .field("NormalFOV", &Weapon::NormalFOV)
        .field("ZoomFOV", &Weapon::ZoomFOV)
        .field("ZoomSteps", &Weapon::ZoomSteps)
        .field("ZoomSpeed", &Weapon::ZoomSpeed)
        .field("zoomed", &Weapon::zoomed)
        .field("zoomStep", &Weapon::zoomStep)
        .field("ScopeOverlay", &Weapon::ScopeOverlay)
        .field("HideWhileScoped", &Weapon::HideWhileScoped)
        .field("ScopeNearClip", &Weapon::ScopeNearClip)
        .field("SwayAmount", &Weapon::SwayAmount)
        .field("SwaySpeed", &Weapon::SwaySpeed)
        .field("SteadyTime", &Weapon::SteadyTime)
        .field("SteadyRecovery", &Weapon::SteadyRecovery)
        .field("SteadyKey", &Weapon::SteadyKey)
        .field("breath", &Weapon::breath)
        .field("steadying", &Weapon::steadying)
        .field("RecoilKick", &Weapon::RecoilKick)
        .field("RecoilRecovery", &Weapon::RecoilRecovery)
        .field("Model", &Weapon::Model)
        .field("RecoilBack", &Weapon::RecoilBack)
        .field("MuzzleFlash", &Weapon::MuzzleFlash)
        .field("FlashTime", &Weapon::FlashTime)
        .field("MissEffect", &Weapon::MissEffect)
        .field("MissSound", &Weapon::MissSound)
        .field("FireSound", &Weapon::FireSound)
        .field("shotsFired", &Weapon::shotsFired)
        .field("hits", &Weapon::hits)
        .field("lastHitTime", &Weapon::lastHitTime)
        .field("lastHitDistance", &Weapon::lastHitDistance)
        .field("reloading", &Weapon::reloading)
        .field("pointerCaptured", &Weapon::pointerCaptured)
        .method("Fire", &Weapon::TryFire)
        .method("Zoom", &Weapon::Zoom)
        .method("ToggleZoom", &Weapon::ToggleZoom)
        .method("StepZoom", &Weapon::StepZoom)
        .method("SteadyAim", &Weapon::SteadyAim)
        .method("Reload", &Weapon::Reload)
        .method("AimPoint", &Weapon::AimPoint)
        .property(
            "ready", [](Weapon& w) { return w.ready(); }, nullptr)
        .property(
            "reloadProgress", [](Weapon& w) { return w.reloadProgress(); }, nullptr)
        .property(
            "zoomFov", [](Weapon& w) { return w.zoomFov(); }, nullptr);
}

}  // namespace kx

KX_REGISTER(kx::Weapon, kx::Behaviour)
