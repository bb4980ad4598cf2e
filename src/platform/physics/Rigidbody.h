// A simulated body: its object moves under gravity, forces and contacts, and the simulated pose is
// written back to the transform after each physics step. The colliders on its object and on its
// children are its shape: the first solid one carries the simulated body, the others follow it.
#pragma once
#include <vector>

#include "platform/physics/Collider.h"

namespace kx {

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

class Rigidbody : public Component {
public:
    Watched<float> mass{1};
    Watched<float> drag{0};  // linear damping per second
    Watched<float> angularDrag{0.05f};
    Watched<bool> useGravity{true};
    Watched<bool> isKinematic{false};  // moved by its transform only, pushes dynamic bodies
    Watched<bool> freezeRotation{false};

    Vector3 velocity() const;
    void SetVelocity(Vector3 v);
    Vector3 angularVelocity() const;  // radians per second
    void SetAngularVelocity(Vector3 v);
    // Force (N, for the next step), Acceleration (m/s^2, for the next step), Impulse (N*s) or
    // VelocityChange (m/s), at the centre of mass.
    void AddForce(Vector3 force, ForceMode mode);
    void AddForce(Vector3 force) { AddForce(force, ForceMode::Force); }
    // Teleports the body (dynamic) or moves it there over the next step (kinematic).
    void MovePosition(Vector3 position);
    void MoveRotation(Quaternion rotation);
    Vector3 position() const;
    Quaternion rotation() const;
    bool IsSleeping() const;
    void WakeUp();

    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(TypeBuilder<Rigidbody>& t);

private:
    friend class Collider;
    friend class PhysicsSystem;
    // The simulated body, built if needed; invalid when the Rigidbody has no collider.
    BodyId Body() const;
    void MarkMembersDirty(const Collider* except);
    // Moves a Rigidbody without colliders by one step of its own velocity.
    void IntegrateAlone(float dt, Vector3 gravity);

    bool registered_ = false;
    Ref<Collider> primary_;
    std::vector<Ref<Collider>> members_;  // colliders built for it
    // Velocities kept while no simulated body exists (no collider, or between rebuilds).
    Vector3 velocity_{}, angularVelocity_{}, force_{};
};

}  // namespace kx
