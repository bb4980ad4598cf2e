// The opening camera sequence of a level: three camera rigs in turn (5 s, 5 s, 15 s of scaled
// time), then the player camera, the player rig, the HUD and the spawner together.
#pragma once
#include "platform/scene/Scene.h"

class CutScen : public kx::Behaviour {
public:
    kx::Ref<kx::SceneObject> Camera1, Camera2, Camera3, Camera4;
    kx::Ref<kx::SceneObject> Player;
    kx::Ref<kx::SceneObject> Canvas1;  // the HUD
    kx::Ref<kx::SceneObject> Spawner;

    void Start() override;
    kx::Co Opening();
    static void Reflect(kx::TypeBuilder<CutScen>& t);
};
