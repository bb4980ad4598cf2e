// The kill view camera: enabled while it replays a shot and then circles its target.
#include "platform/kit/ActionCamera.h"

#include "platform/input/Input.h"

namespace kx {

namespace {
// The flight cuts to the body just before the bullet arrives: the strike itself is the orbit's.
constexpr float kCutAt = 0.92f;
}  // namespace

ActionCamera* ActionCamera::Find() {
    return SceneObject::FindObjectOfType<ActionCamera>();
}

Camera* ActionCamera::Cam() {
    Camera* c = GetComponent<Camera>();
    if (!c) {
        c = gameObject()->AddComponent<Camera>();
        c->SetEnabled(false);
    }
    return c;
}

void ActionCamera::Awake() {
    // Idle until asked: the player's camera keeps the view.
    if (!viewing) Cam()->SetEnabled(false);
    if (Tracer) Tracer->SetActive(false);
}

void ActionCamera::ObjectLookAt(Ref<SceneObject> obj) {
    if (!obj) return;
    target = obj;
    viewing = true;
    replaying = false;
    if (Tracer) Tracer->SetActive(false);
    RestoreTime();
    startedFrame_ = static_cast<int>(World::Current().frameCount());
    StartOrbit();
    Camera* c = Cam();
    c->depth = Depth;
    c->SetEnabled(true);
    Place();
}

void ActionCamera::StartOrbit() {
    endsAt_ = World::Current().time() + Duration;
    // Start behind the object as it faces, so the view opens on the side the shot came from.
    if (target) orbit_ = target->transform().eulerAngles().y + 180;
}

void ActionCamera::ReplayShot(Vector3 from, Vector3 to) {
    if (!viewing || (to - from).magnitude() < 1e-3f) return;
    from_ = from;
    to_ = to;
    flight_ = 0;
    replaying = true;
    // Slow the world only while it runs at normal speed: a pause or a dialog keeps its own.
    if (Time::timeScale() >= 1 - 1e-5f) {
        Time::SetTimeScale(SlowMotion);
        slowed_ = true;
    }
    if (Tracer) Tracer->SetActive(true);
    PlaceOnFlight();
}

void ActionCamera::RestoreTime() {
    if (slowed_ && Mathf::Abs(Time::timeScale() - SlowMotion) < 1e-5f) Time::SetTimeScale(1);
    slowed_ = false;
}

void ActionCamera::EndView() {
    viewing = false;
    replaying = false;
    target = nullptr;
    if (Tracer) Tracer->SetActive(false);
    RestoreTime();
    Cam()->SetEnabled(false);
}

void ActionCamera::OnDisable() {
    if (viewing) EndView();
}

void ActionCamera::Place() {
    Vector3 focus = target->transform().position();
    Vector3 offset = Quaternion::Euler(0, orbit_, 0) * Vector3(0, 0, -Distance) + Vector3(0, Height, 0);
    transform()->SetPosition(focus + offset);
    transform()->LookAt(focus);
}

void ActionCamera::PlaceOnFlight() {
    Vector3 dir = (to_ - from_).normalized();
    // Ease out: the bullet seems to slow as it nears, so the animal fills the view before the cut.
    float u = 1 - (1 - flight_) * (1 - flight_);
    Vector3 bullet = Vector3::Lerp(from_, to_, u);
    if (Tracer) {
        Tracer->transform().SetPosition(bullet);
        Tracer->transform().SetRotation(Quaternion::LookRotation(dir));
    }
    Vector3 side = Vector3::Cross(Vector3::up(), dir).normalized();
    transform()->SetPosition(bullet - dir * FollowDistance + Vector3::up() * 0.25f + side * 0.2f);
    transform()->SetRotation(Quaternion::LookRotation(to_ - transform()->position()));
}

void ActionCamera::LateUpdate() {
    if (!viewing) return;
    // The press that fired the shot is not a skip; any later key or tap is.
    if (Skippable && static_cast<int>(World::Current().frameCount()) != startedFrame_ && Input::anyKeyDown()) {
        EndView();
        return;
    }
    if (!target) {
        EndView();
        return;
    }
    if (replaying) {
        flight_ += ReplayTime > 0 ? Time::unscaledDeltaTime() / ReplayTime : 1.f;
        if (flight_ < kCutAt) {
            PlaceOnFlight();
            return;
        }
        replaying = false;
        if (Tracer) Tracer->SetActive(false);
        RestoreTime();
        StartOrbit();
    }
    if (World::Current().time() + 1e-5 >= endsAt_) {
        EndView();
        return;
    }
    orbit_ += OrbitSpeed * Time::deltaTime();
    Place();
}

void ActionCamera::Reflect(TypeBuilder<ActionCamera>& t) {
    t.field("Duration", &ActionCamera::Duration)
        .field("Distance", &ActionCamera::Distance)
        .field("Height", &ActionCamera::Height)
        .field("OrbitSpeed", &ActionCamera::OrbitSpeed)
        .field("Depth", &ActionCamera::Depth)
        .field("ReplayTime", &ActionCamera::ReplayTime)
        .field("SlowMotion", &ActionCamera::SlowMotion)
        .field("FollowDistance", &ActionCamera::FollowDistance)
        .field("Tracer", &ActionCamera::Tracer)
        .field("Skippable", &ActionCamera::Skippable)
        .field("target", &ActionCamera::target)
        .field("viewing", &ActionCamera::viewing)
        .field("replaying", &ActionCamera::replaying)
        .method("ObjectLookAt", &ActionCamera::ObjectLookAt)
        .method("ReplayShot", &ActionCamera::ReplayShot)
        .method("EndView", &ActionCamera::EndView);
}

}  // namespace kx

KX_REGISTER(kx::ActionCamera, kx::Behaviour)
