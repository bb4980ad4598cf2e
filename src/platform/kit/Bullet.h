// A bullet in flight: a scene object tagged "Bullet" that moves every physics step from its firing
// point along its aim, ray-casts over the distance of each step and reports the first collider it
// strikes to that collider's hit handler.
#pragma once
#include "platform/physics/Physics.h"
#include "platform/scene/Scene.h"

namespace kx {

class Weapon;

class Bullet : public Behaviour {
public:
    int Damage = 50;
    int HitForce = 200;  // push handed to what it strikes, along its forward direction
    float Speed = 400;   // metres per second
    float Gravity = 0;   // downward acceleration, m/s^2 (0: a straight shot)
    float LifeTime = 3;  // seconds of game time before it is removed unhit
    float Range = 1000;  // longest path, metres
    int LayerMask = ~0;
    Vector3 firePoint{0, 0, 0};  // where the shot was fired from; distances are measured from here
    Ref<SceneObject> shooter;    // colliders under this object are never struck
    Ref<Weapon> weapon;          // told what the shot struck (a zone or anything else), when set
    float travelled = 0;
    bool hasHit = false;

    // Places the bullet at `from` facing `direction` and starts its flight.
    void Launch(Vector3 from, Vector3 direction, SceneObject* shooterRoot = nullptr);
    // Forward direction of travel.
    Vector3 direction() const { return transform()->forward(); }

    void Start() override;
    void FixedUpdate() override;

    static void Reflect(TypeBuilder<Bullet>& t);

private:
    bool Ignored(const RaycastHit& hit) const;
    void Strike(const RaycastHit& hit);
    Vector3 velocity_{0, 0, 0};
    double launchedAt_ = 0;
    bool launched_ = false;
};

}  // namespace kx
