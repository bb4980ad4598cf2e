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
class Transform;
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
    // FlushPending, then looks at every collider: moves the bodies of those whose transforms moved
    // and rebuilds those whose settings changed.
    void SyncTransforms();
    // What a query or a kinematic move needs first, at the cost of what changed only: builds what
    // is new, moves the colliders whose transforms were written since the last sync, and looks at
    // every collider only when some setting (a shape, a layer, a Rigidbody's mass...) was edited.
    void SyncChanged();
    // One fixed step: sync what changed, simulate, write back bodies, deliver trigger enters.
    void Step(float dt);

    std::uint64_t NewKey() { return ++lastKey_; }
    void Bind(std::uint64_t key, Collider* c) { byKey_[key] = c; }
    void Unbind(std::uint64_t key) { byKey_.erase(key); }
    Collider* ColliderOf(std::uint64_t key) const;

    std::size_t colliderCount() const { return colliders_.size(); }
    // How many colliders the last SyncChanged looked at (what a query costs besides the query).
    std::size_t lookedAtLastSync() const { return lookedAt_; }

private:
    PhysicsSystem();
    ~PhysicsSystem();
    void Restart(World& w);
    void DeliverTriggers();
    static void StepHook(float dt);
    void EnsureHook();

    static std::uint32_t OnTransformWrote(Transform* t);
    static void OnTransformGone(Transform* t);
    void ClearMoved();

    World* owner_ = nullptr;
    std::unique_ptr<PhysicsWorld> world_;
    std::vector<Collider*> colliders_;
    std::vector<Collider*> pending_;
    std::vector<Rigidbody*> rigidbodies_;
    std::vector<Transform*> moved_;                // watched transforms written since the last sync
    std::vector<Collider*> batch_;                 // colliders of moved_, reused from sync to sync
    std::vector<Collider*> alwaysChecked_;         // colliders that can change without a watched write
    std::uint64_t seenEdits_ = ~std::uint64_t{0};  // watchedEdits at the last full look
    std::size_t lookedAt_ = 0;
    std::unordered_map<std::uint64_t, Collider*> byKey_;
    std::uint64_t lastKey_ = 0;
};

}  // namespace kx
