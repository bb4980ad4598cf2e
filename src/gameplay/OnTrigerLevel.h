// A completing trigger volume: a collider tagged "Head" entering it completes the level 3 s later.
#pragma once
#include "platform/scene/Scene.h"

class OnTrigerLevel : public kx::Behaviour {
public:
    void OnTriggerEnter(kx::Collider& other) override;
    // What a collider's entry does, by the object it belongs to (also callable from scripts).
    void TriggerEntered(kx::Ref<kx::SceneObject> other);
    kx::Co CompleteLater();
    static void Reflect(kx::TypeBuilder<OnTrigerLevel>& t);
};
