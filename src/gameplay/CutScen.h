// The opening camera sequence of a level: three camera rigs in turn (5 s, 5 s, 15 s of scaled
// time), then the player camera, the player rig, the HUD and the spawner together. Any key or a tap
// skips to the end of it (SkipHint says so while it plays).
#pragma once
#include <cstdint>

#include "platform/scene/Scene.h"

class CutScen : public kx::Behaviour {
public:
    kx::Ref<kx::SceneObject> Camera1, Camera2, Camera3, Camera4;
    kx::Ref<kx::SceneObject> Player;
    kx::Ref<kx::SceneObject> Canvas1;  // the HUD
    kx::Ref<kx::SceneObject> Spawner;
    kx::Ref<kx::SceneObject> SkipHint;
    bool playing = false;

    void Start() override;
    void Update() override;
    kx::Co Opening();
    // Ends the opening now: the hunt starts as it would after the last camera.
    void Skip();
    static void Reflect(kx::TypeBuilder<CutScen>& t);

private:
    void Finish();
    kx::CoroutineHandle opening_;
    uint64_t startFrame_ = 0;
};
