// Rigidbody: settings and velocities of the simulated body carried by its first solid collider;
// a Rigidbody without colliders integrates its own velocity.
#include "platform/physics/Rigidbody.h"

#include "platform/physics/PhysicsSystem.h"

namespace kx {

// Routes settings, velocities and forces either to the simulated body carried by the primary
// collider or, when there is none, to this object's own velocity_, angularVelocity_ and force_
// fields. The velocity, force and sleep calls ask Body() for an id first, and an invalid id
// selects the fallback. IntegrateAlone advances those fields by one step. Poses take another path:
// they are read from and written to the transform.
static const bool kForceModeRegistered = RegisterEnum<ForceMode>(
    "ForceMode", {{"Force", 0}, {"Acceleration", 1}, {"Impulse", 2}, {"VelocityChange", 3}});

void Rigidbody::OnEnable() {
    PhysicsSystem::Instance().Register(this);
}
void Rigidbody::OnDisable() {
    PhysicsSystem::Instance().Unregister(this);
}

void Rigidbody::MarkMembersDirty(const Collider* except) {
    // Colliders below it that are built for it, or built before it existed.
    if (!gameObject()) return;
    for (Collider* c : gameObject()->GetComponentsInChildren<Collider>(true))
        if (c != except && c->registered_ && (c->rb_.get() == this || c->attachedRigidbody() == this))
            c->MarkDirty();
}

BodyId Rigidbody::Body() const {
    if (!registered_) return {};
    PhysicsSystem& sys = PhysicsSystem::Instance();
    // Flushes before primary_ is read, so that a body still waiting to be built is found by this
    // very call.
    sys.FlushPending();
    Collider* p = primary_.get();
    if (!p || !p->body_.valid()) return {};
    p->SyncPhysics(sys.world());  // settings edited since the last step
    return p->body_;
}

Vector3 Rigidbody::velocity() const {
    BodyId b = Body();
    if (!b.valid()) return velocity_;
    return PhysicsSystem::Instance().world().GetVelocity(b);
}

void Rigidbody::SetVelocity(Vector3 v) {
    // Kept even when a body exists, as the value to fall back on once it is gone. While the body
    // lives, velocity() reads the world instead, so this field can lag behind the simulation.
    velocity_ = v;
    BodyId b = Body();
    if (b.valid()) PhysicsSystem::Instance().world().SetVelocity(b, v);
}

Vector3 Rigidbody::angularVelocity() const {
    BodyId b = Body();
    if (!b.valid()) return angularVelocity_;
    return PhysicsSystem::Instance().world().GetAngularVelocity(b);
}

void Rigidbody::SetAngularVelocity(Vector3 v) {
    angularVelocity_ = v;
    BodyId b = Body();
    if (b.valid()) PhysicsSystem::Instance().world().SetAngularVelocity(b, v);
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
    // A kinematic body drops every mode, VelocityChange included.
    if (isKinematic) return;
    BodyId b = Body();
    if (!b.valid()) {
        switch (mode) {
            case ForceMode::Force:
                force_ += force;
                break;
            case ForceMode::Acceleration:
                // Scaled by mass because IntegrateAlone divides by it again: 3 m/s^2 on mass 2 is
                // stored as 6 N and comes back as 3.
                force_ += force * mass;
                break;
            case ForceMode::Impulse:
                // Takes effect at once: 10 N*s on mass 2 adds 5 m/s. The 1e-4 floor keeps a zero
                // mass from dividing by zero.
                velocity_ += force / (mass > 0 ? mass : 1e-4f);
                break;
            case ForceMode::VelocityChange:
                velocity_ += force;
                break;
        }
        return;
    }
    PhysicsWorld& w = PhysicsSystem::Instance().world();
    switch (mode) {
        case ForceMode::Force:
            w.AddForce(b, force);
            break;
        case ForceMode::Acceleration:
            w.AddForce(b, force * mass);
            break;
        case ForceMode::Impulse:
            w.AddImpulse(b, force);
            break;
        case ForceMode::VelocityChange:
            // Adds to the world's current velocity, since velocity_ may be out of date here.
            w.SetVelocity(b, w.GetVelocity(b) + force);
            break;
    }
}

void Rigidbody::IntegrateAlone(float dt, Vector3 gravity) {
    if (isKinematic) {
        // Discards forces gathered earlier, so they are not released when the body stops being
        // kinematic.
        force_ = Vector3::zero();
        return;
    }
    Vector3 a = force_ / (mass > 0 ? mass : 1e-4f);
    if (useGravity) a += gravity;
    // Velocity is updated before position, so gravity already moves the body in its first step:
    // from rest at -10 m/s^2 with dt 0.02, velocity becomes -0.2 and the move -0.004.
    velocity_ += a * dt;
    // Dividing keeps the factor between 0 and 1, so strong drag slows the body but never reverses
    // it: drag 50 with dt 0.02 halves the velocity.
    if (drag > 0) velocity_ = velocity_ * (1.0f / (1.0f + drag * dt));
    force_ = Vector3::zero();
    if (velocity_.sqrMagnitude() > 0) transform()->SetPosition(transform()->position() + velocity_ * dt);
    if (angularVelocity_.sqrMagnitude() > 0 && !freezeRotation) {
        // The vector's direction is the axis and its length the rate in radians per second, while
        // AngleAxis takes degrees: a rate of pi for 0.02 s turns 3.6 degrees.
        const float radians = angularVelocity_.magnitude() * dt;
        transform()->SetRotation(Quaternion::AngleAxis(radians * Mathf::Rad2Deg, angularVelocity_) *
                                 transform()->rotation());
    }
}

void Rigidbody::MovePosition(Vector3 p) {
    transform()->SetPosition(p);
    if (registered_) PhysicsSystem::Instance().SyncChanged();
}

void Rigidbody::MoveRotation(Quaternion q) {
    transform()->SetRotation(q);
    if (registered_) PhysicsSystem::Instance().SyncChanged();
}

Vector3 Rigidbody::position() const {
    return transform()->position();
}
Quaternion Rigidbody::rotation() const {
    return transform()->rotation();
}

bool Rigidbody::IsSleeping() const {
    BodyId b = Body();
    // Without a simulated body it counts as awake, even when its velocity is zero.
    if (!b.valid()) return false;
    return PhysicsSystem::Instance().world().IsSleeping(b);
}

void Rigidbody::WakeUp() {
    BodyId b = Body();
    if (b.valid()) PhysicsSystem::Instance().world().WakeUp(b);
}

// Velocity and position go through the accessors, so reflected writes reach the simulated body
// too. The casts pick one AddForce overload each, as the bare name would be ambiguous.
void Rigidbody::Reflect(TypeBuilder<Rigidbody>& t) {
    t.field("mass", &Rigidbody::mass)
        .field("drag", &Rigidbody::drag)
        .field("angularDrag", &Rigidbody::angularDrag)
        .field("useGravity", &Rigidbody::useGravity)
        .field("isKinematic", &Rigidbody::isKinematic)
        .field("freezeRotation", &Rigidbody::freezeRotation)
        .property(
            "velocity", [](Rigidbody& r) { return r.velocity(); },
            [](Rigidbody& r, Vector3 v) { r.SetVelocity(v); })
        .property(
            "angularVelocity", [](Rigidbody& r) { return r.angularVelocity(); },
            [](Rigidbody& r, Vector3 v) { r.SetAngularVelocity(v); })
        .property(
            "position", [](Rigidbody& r) { return r.position(); },
            [](Rigidbody& r, Vector3 v) { r.MovePosition(v); })
        .method("AddForce", static_cast<void (Rigidbody::*)(Vector3, ForceMode)>(&Rigidbody::AddForce))
        .method("AddForce", static_cast<void (Rigidbody::*)(Vector3)>(&Rigidbody::AddForce))
        .method("MovePosition", &Rigidbody::MovePosition)
        .method("WakeUp", &Rigidbody::WakeUp)
        .method("IsSleeping", &Rigidbody::IsSleeping);
}

}  // namespace kx

KX_REGISTER(kx::Rigidbody, kx::Component)
