// A capsule moved by code: Move slides it along what it touches, climbs ledges up to stepOffset and
// walks slopes up to slopeLimit, then moves the object's transform to where it ended. It is also a
// collider: rays hit it and triggers report it. The capsule stays upright whatever the rotation.
#pragma once
#include "platform/physics/Collider.h"

namespace kx {

class CharacterController : public Collider {
public:
    Watched<float> radius{0.5f};
    Watched<float> height{2};
    Watched<float> slopeLimit{45};  // degrees
    Watched<float> stepOffset{0.3f};
    Watched<float> skinWidth{0.08f};
    Watched<float> minMoveDistance{0.001f};

    // Moves by `motion` (world metres); a disabled or inactive controller does not move.
    CollisionFlags Move(Vector3 motion);
    // Moves at `speed` (m/s, horizontal) for this frame's time, falling under gravity; true when grounded.
    bool SimpleMove(Vector3 speed);
    bool isGrounded() const { return HasFlag(flags_, CollisionFlags::Below); }
    CollisionFlags collisionFlags() const { return flags_; }
    // Speed of the last move: its displacement over the frame (or physics step) time.
    Vector3 velocity() const { return velocity_; }

    static void Reflect(TypeBuilder<CharacterController>& t);

protected:
    bool MakeShape(Vector3 scale, ShapeDesc& shape, Vector3& offset) const override;
    void FillShapeKey(ShapeKey& key) const override;
    void SyncPhysics(PhysicsWorld& world) override;
    void RemovePhysics(PhysicsWorld& world) override;
    Bounds PhysicsBounds(const PhysicsWorld& world) const override;
    bool movesByItself() const override { return true; }

private:
    friend class PhysicsSystem;
    CharacterDesc Desc(Vector3 position, Quaternion rotation, Vector3 scale) const;

    CharacterId character_;
    CollisionFlags flags_ = CollisionFlags::None;
    Vector3 velocity_{};
    Vector3 builtOffset_{};  // the capsule's centre offset in world axes, as built
    float fallSpeed_ = 0;    // SimpleMove's accumulated fall
};

}  // namespace kx
