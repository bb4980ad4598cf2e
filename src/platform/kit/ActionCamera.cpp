// The kill view camera: enabled for Duration seconds while it circles its target.
#include "platform/kit/ActionCamera.h"

namespace kx {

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
}

void ActionCamera::ObjectLookAt(Ref<SceneObject> obj) {
    if (!obj) return;
    target = obj;
    viewing = true;
    endsAt_ = World::Current().time() + Duration;
    // Start behind the object as it faces, so the view opens on the side the shot came from.
    orbit_ = obj->transform().eulerAngles().y + 180;
    Camera* c = Cam();
    c->depth = Depth;
    c->SetEnabled(true);
    Place();
}

void ActionCamera::EndView() {
    viewing = false;
    target = nullptr;
    Cam()->SetEnabled(false);
}

void ActionCamera::Place() {
    Vector3 focus = target->transform().position();
    Vector3 offset = Quaternion::Euler(0, orbit_, 0) * Vector3(0, 0, -Distance) + Vector3(0, Height, 0);
    transform()->SetPosition(focus + offset);
    transform()->LookAt(focus);
}

void ActionCamera::LateUpdate() {
    if (!viewing) return;
    if (!target || World::Current().time() + 1e-5 >= endsAt_) {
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
        .field("target", &ActionCamera::target)
        .field("viewing", &ActionCamera::viewing)
        .method("ObjectLookAt", &ActionCamera::ObjectLookAt)
        .method("EndView", &ActionCamera::EndView);
}

}  // namespace kx

KX_REGISTER(kx::ActionCamera, kx::Behaviour)
