// EnemySpawner: activation by the player's nearness, paced spawn steps, ground probe.
#include "creatures/EnemySpawner.h"

#include "platform/physics/Physics.h"

using namespace kx;

void EnemySpawner::Start() {
    Stop = true;
    indexSpawn = Random::Range(0, static_cast<int>(Objectman.size()));
    timetemp = Time::time();
    ObjectsNumber = 0;
}

void EnemySpawner::Update() {
    Vector3 centre = transform()->position();
    float radius = transform()->localScale().x;
    OnActive = false;
    if (PlayerEnter) {
        for (SceneObject* p : SceneObject::FindGameObjectsWithTag(PlayerTag))
            if (Vector3::Distance(p->transform().position(), centre) < radius) OnActive = true;
        if (!OnActive) return;
    } else {
        OnActive = true;
    }
    // An unset template chosen as the next one leaves the spawner idle: a new one is drawn only after
    // a spawn.
    if (indexSpawn < 0 || indexSpawn >= static_cast<int>(Objectman.size()) || !Objectman[indexSpawn] || !Stop)
        return;
    if (ObjectsNumber >= MaxObject) {
        Stop = false;
        return;
    }
    if (SpawnDue()) Spawn();
}

bool EnemySpawner::SpawnDue() const {
    // The first spawn comes on the first active frame; later ones TimeSpawn seconds of game time apart.
    if (!spawnedOnce_) return true;
    return World::Current().time() + 1e-5 >= static_cast<double>(timetemp) + TimeSpawn;
}

void EnemySpawner::Spawn() {
    timetemp = Time::time();
    spawnedOnce_ = true;
    Vector3 scale = transform()->localScale();
    int hx = static_cast<int>(scale.x * 0.5f);
    int hz = static_cast<int>(scale.z * 0.5f);
    int dx = Random::Range(-hx, hx);
    int dz = Random::Range(-hz, hz);
    // The probe starts at the spawner's own height: the spawner sits above the ground it serves.
    Vector3 p =
        DetectGround(transform()->position() + Vector3(static_cast<float>(dx), 0, static_cast<float>(dz)));
    if (SceneObject* copy = SceneObject::Instantiate(*Objectman[indexSpawn], p, Quaternion::identity()))
        spawnList.emplace_back(copy);
    indexSpawn = Random::Range(0, static_cast<int>(Objectman.size()));
    ++ObjectsNumber;
}

Vector3 EnemySpawner::DetectGround(Vector3 position) {
    RaycastHit hit;
    if (Physics::Raycast(position, Vector3::down(), hit, 1000)) return hit.point;
    return position;
}

void EnemySpawner::ObjectExistCheck() {
    int n = 0;
    for (auto& r : spawnList)
        if (r) ++n;
    ObjectsNumber = n;
}

void EnemySpawner::Reflect(TypeBuilder<EnemySpawner>& t) {
    t.field("Stop", &EnemySpawner::Stop)
        .field("Objectman", &EnemySpawner::Objectman)
        .field("TimeSpawn", &EnemySpawner::TimeSpawn)
        .field("MaxObject", &EnemySpawner::MaxObject)
        .field("PlayerTag", &EnemySpawner::PlayerTag)
        .field("PlayerEnter", &EnemySpawner::PlayerEnter)
        .field("timetemp", &EnemySpawner::timetemp)
        .field("indexSpawn", &EnemySpawner::indexSpawn)
        .field("spawnList", &EnemySpawner::spawnList)
        .field("OnActive", &EnemySpawner::OnActive)
        .field("ObjectsNumber", &EnemySpawner::ObjectsNumber)
        .method("DetectGround", &EnemySpawner::DetectGround);
}
KX_REGISTER(EnemySpawner, kx::Behaviour)
