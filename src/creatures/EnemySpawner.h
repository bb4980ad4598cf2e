// EnemySpawner: fills the area described by its own transform (centre, scale x = radius and width,
// scale z = depth) with copies of creature templates dropped onto the ground, once the player is near.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/Scene.h"

class EnemySpawner : public kx::Behaviour {
public:
    bool Stop = true;
    std::vector<std::shared_ptr<kx::Template>> Objectman;
    float TimeSpawn = 3;
    int MaxObject = 10;
    std::string PlayerTag = "Player";
    bool PlayerEnter = true;
    float timetemp = 0;
    int indexSpawn = 0;
    std::vector<kx::Ref<kx::SceneObject>> spawnList;
    bool OnActive = false;
    int ObjectsNumber = 0;

    void Start() override;
    void Update() override;

    // Where a ray cast straight down from `position` first hits something within 1000, or `position`.
    kx::Vector3 DetectGround(kx::Vector3 position);

    static void Reflect(kx::TypeBuilder<EnemySpawner>& t);

private:
    void ObjectExistCheck();
    bool SpawnDue() const;
    void Spawn();
    bool spawnedOnce_ = false;
};
