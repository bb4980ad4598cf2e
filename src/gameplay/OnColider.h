// A failing trigger volume: a collider tagged "Enemy" entering it shows Objective for 5 s, then
// fails the level.
#pragma once
#include "platform/scene/Scene.h"

class OnColider : public kx::Behaviour {
public:
    kx::Ref<kx::SceneObject> Objective;  // the message shown while the failure is pending

    void OnTriggerEnter(kx::Collider& other) override;
    // What a collider's entry does, by the object it belongs to (also callable from scripts).
    void TriggerEntered(kx::Ref<kx::SceneObject> other);
    kx::Co FailLater();
    static void Reflect(kx::TypeBuilder<OnColider>& t);
};
