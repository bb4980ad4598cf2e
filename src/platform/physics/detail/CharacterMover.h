// Moves an upright capsule through the collision world by swept tests: slide along what it hits,
// step onto low ledges, and report where it touched. Characters move when game code asks, never
// during the simulation step.
#pragma once
#include <btBulletCollisionCommon.h>

#include <vector>

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/detail/PhysicsWorldImpl.h"
#include "platform/physics/detail/QueryCallbacks.h"

namespace kx::physics_detail {

class CharacterMover {
public:
    CharacterMover(btCollisionWorld& world, SpatialGrid& colliders, CharacterRecord& character);

    // Moves the capsule centre by motion and returns the contact flags; the caller stores the
    // result in the character and its collision object.
    CollisionFlags Move(const btVector3& motion);
    const btVector3& center() const { return center_; }
    // Whether the move ended on walkable ground, and that ground's normal.
    bool onGround() const { return walkable_; }
    const btVector3& groundNormal() const { return groundNormal_; }

private:
    struct Hit {
        bool hit = false;
        btScalar fraction = 1;
        btVector3 normal{0, 0, 0};
        btVector3 point{0, 0, 0};
    };
    struct SlideResult {
        btVector3 end{0, 0, 0};
        CollisionFlags flags = CollisionFlags::None;
        bool blockedLow = false;     // stopped by a non-walkable contact low enough to step onto
        bool walkableBelow = false;  // touched walkable ground below; its normal follows
        btVector3 groundNormal{0, 1, 0};
    };

    // Everything the whole move could touch, found with one broadphase query per move; each
    // sweep then tests only these.
    void GatherCandidates(const btVector3& motion);
    Hit Sweep(const btVector3& from, const btVector3& delta) const;
    void SweepAgainstCharacter(const btVector3& from, const btVector3& delta, const CharacterRecord& other,
                               SweepCallback& callback) const;
    // One pass of collide-and-slide. With stopOnWalkable (the downward pass) it comes to rest on
    // walkable ground instead of sliding down it.
    SlideResult Slide(const btVector3& start, const btVector3& motion, bool stopOnWalkable) const;
    // Up by stepOffset, across, down again; used when the plain sideways pass hit a low obstacle.
    bool TryStep(const btVector3& start, const btVector3& horizontal, btScalar drop, const SlideResult& plain,
                 SlideResult& result) const;
    bool WalkableBelow(const btVector3& capsuleCenter, btScalar reach) const;

    btCollisionWorld& world_;
    SpatialGrid& colliders_;
    CharacterRecord& character_;
    btVector3 center_;
    btScalar halfCylinder_;
    bool walkable_ = false;
    btVector3 groundNormal_{0, 1, 0};
    std::vector<const btCollisionObject*>& candidates_;
};

}  // namespace kx::physics_detail
