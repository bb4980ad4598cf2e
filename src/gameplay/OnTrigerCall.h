// The kill-count mission of a level: creature deaths count here; the kill that reaches
// LevelCompleteMission hides the player, switches to the menu music and completes the level.
#pragma once
#include "platform/scene/Scene.h"

class OnTrigerCall : public kx::Behaviour {
public:
    static kx::Ref<OnTrigerCall> instance;
    kx::Ref<kx::SceneObject> Player;
    int EnemyCount = 0;  // a creature's death adds 1, then sets win
    bool win = false;
    int LevelCompleteMission = 0;

    void Awake() override;
    void Update() override;
    kx::Co MissionComplete();

    static void Reflect(kx::TypeBuilder<OnTrigerCall>& t);
};
