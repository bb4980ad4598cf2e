// The bridge between the scene's collider components and the physics world: one PhysicsWorld for
// the running World (a fresh one after World::Reset), the fixed-step hook, transform syncing,
// write-back of simulated bodies and delivery of trigger enters.
#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/physics/PhysicsWorld.h"

namespace kx {

class World;
class Collider;
class Rigidbody;

class PhysicsSystem {
public:
    // The system of the current World; installs the fixed-step hook in it.
    static PhysicsSystem& Instance();

    PhysicsWorld& world() { return *world_; }

    // Colliders and Rigidbodies register while enabled and active.
    void Register(Collider* c);
    void Unregister(Collider* c);
    void Register(Rigidbody* rb);
    void Unregister(Rigidbody* rb);
    void QueueBuild(Collider* c);

    // Builds colliders that are new or were edited (cheap when there are none).
    void FlushPending();
    // FlushPending, then moves the bodies of colliders whose transforms moved.
    void SyncTransforms();
    // One fixed step: sync, simulate, write back bodies, deliver trigger enters.
    void Step(float dt);

    std::uint64_t NewKey() { return ++lastKey_; }
    void Bind(std::uint64_t key, Collider* c) { byKey_[key] = c; }
    void Unbind(std::uint64_t key) { byKey_.erase(key); }
    Collider* ColliderOf(std::uint64_t key) const;

    std::size_t colliderCount() const { return colliders_.size(); }

private:
    PhysicsSystem();
    void Restart(World& w);
    void DeliverTriggers();
    static void StepHook(float dt);
    void EnsureHook();

    World* owner_ = nullptr;
    std::unique_ptr<PhysicsWorld> world_;
    std::vector<Collider*> colliders_;
    std::vector<Collider*> pending_;
    std::vector<Rigidbody*> rigidbodies_;
    std::unordered_map<std::uint64_t, Collider*> byKey_;
    std::uint64_t lastKey_ = 0;
};

}  // namespace kx
