// The Bullet side of PhysicsWorld: the world objects, the body and character records behind the
// handles, and the trigger bookkeeping. Included only by the physics adapter .cpp files.
#pragma once
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/detail/SpatialGrid.h"
#include "platform/physics/detail/TerrainSweep.h"

namespace kx::physics_detail {

// What a collision object's user index says it belongs to.
enum OwnerKind : int { kOwnerBody = 0, kOwnerCharacter = 1 };

// Broadphase groups. Triggers pair with nothing in the broadphase (their overlaps are found by our
// own query after each step), and static, kinematic and character objects pair only with dynamic
// bodies, so a thousand characters on a terrain cost the solver nothing.
constexpr int kGroupDynamic = btBroadphaseProxy::DefaultFilter;
constexpr int kGroupStatic = btBroadphaseProxy::StaticFilter;
constexpr int kGroupKinematic = btBroadphaseProxy::KinematicFilter;
constexpr int kGroupTrigger = btBroadphaseProxy::SensorTrigger;
constexpr int kGroupCharacter = btBroadphaseProxy::CharacterFilter;

// Fields every collision object's owner shares; the collision object's user pointer points here.
struct OwnerRecord {
    OwnerKind kind = kOwnerBody;
    bool isTrigger = false;
    bool enabled = true;
    int layer = 0;
    std::uint64_t userData = 0;
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    btCollisionObject* collisionObject = nullptr;  // its object in Bullet's world
    GridEntry cellEntry;                           // its place in our collider grid
};

enum class ShapeType { Box, Sphere, Capsule, Heightfield };

struct BodyRecord : OwnerRecord {
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btRigidBody> body;
    std::vector<float> heights;      // the heightfield shape reads its samples from here
    std::vector<btVector3> normals;  // heightfields only: face normals for our own sweeps
    TerrainGrid grid;                // heightfields only: the same samples for our own sweeps
    ShapeType shapeType = ShapeType::Box;
    BodyKind bodyKind = BodyKind::Static;
    btVector3 center{0, 0, 0};  // shape origin relative to the body's position, local space
    float mass = 1;
    bool useGravity = true;
};

struct CharacterRecord : OwnerRecord {
    btCollisionObject object;
    std::unique_ptr<btCapsuleShape> shape;       // the collider others see
    std::unique_ptr<btCapsuleShape> sweepShape;  // the same capsule grown by the skin width
    float radius = 0.5f;
    float height = 2.0f;
    btVector3 center{0, 0, 0};
    btVector3 position{0, 0, 0};
    float stepOffset = 0.3f;
    float slopeLimitCos = 0.7071f;
    float skinWidth = 0.08f;
    float minMoveDistance = 0.001f;
    CollisionFlags flags = CollisionFlags::None;
    // The walkable ground the last move ended on, if any: the next sideways pass follows its slope.
    btVector3 groundNormal{0, 1, 0};
    bool onGround = false;
    bool inWorld = false;
    // The box the broadphase holds for it: the capsule's grown by a margin, renewed only when the
    // capsule leaves it, so walking rarely touches the broadphase tree.
    btVector3 fatMin{0, 0, 0}, fatMax{0, 0, 0};
};

// The terrain grid behind a collision object, when it is an upright heightfield body.
inline const TerrainGrid* TerrainOf(const btCollisionObject* object) {
    if (object->getUserIndex() != kOwnerBody || !IsUprightTerrain(object)) return nullptr;
    return &static_cast<const BodyRecord*>(static_cast<OwnerRecord*>(object->getUserPointer()))->grid;
}

// Bullet's dynamics world, except that characters keep the broadphase boxes we give them instead
// of having them recomputed every step.
class DynamicsWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    void updateAabbs() override;
};

// A slot map: stable records behind generational indices.
template <class Record>
class SlotMap {
public:
    Record* Get(std::uint32_t index, std::uint32_t generation) const {
        if (generation == 0 || index >= slots_.size()) return nullptr;
        const Slot& s = slots_[index];
        return (s.record && s.generation == generation) ? s.record.get() : nullptr;
    }
    Record* Insert(std::unique_ptr<Record> record) {
        std::uint32_t index;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else {
            index = std::uint32_t(slots_.size());
            slots_.push_back({});
        }
        Slot& s = slots_[index];
        s.record = std::move(record);
        s.record->index = index;
        s.record->generation = s.generation;
        return s.record.get();
    }
    void Erase(std::uint32_t index) {
        Slot& s = slots_[index];
        s.record.reset();
        if (++s.generation == 0) s.generation = 1;
        free_.push_back(index);
    }
    template <class F>
    void ForEach(F&& f) const {
        for (const Slot& s : slots_)
            if (s.record) f(*s.record);
    }

private:
    struct Slot {
        std::unique_ptr<Record> record;
        std::uint32_t generation = 1;
    };
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
};

// One (trigger, other collider) overlap, ordered so that sets of them can be compared.
struct TriggerPair {
    std::uint32_t triggerIndex, triggerGeneration;
    int otherKind;
    std::uint32_t otherIndex, otherGeneration;
    auto operator<=>(const TriggerPair&) const = default;
};

inline OwnerRecord* OwnerOf(const btCollisionObject* object) {
    return static_cast<OwnerRecord*>(object->getUserPointer());
}

}  // namespace kx::physics_detail

namespace kx {

struct PhysicsWorld::Impl {
    Impl();
    ~Impl();

    physics_detail::BodyRecord* Body(BodyId id) const { return bodies.Get(id.index, id.generation); }
    physics_detail::CharacterRecord* Character(CharacterId id) const {
        return characters.Get(id.index, id.generation);
    }

    void AddToWorld(physics_detail::BodyRecord& rec);
    void RemoveFromWorld(physics_detail::BodyRecord& rec);
    void AddToWorld(physics_detail::CharacterRecord& rec);
    void UpdateCharacterBox(physics_detail::CharacterRecord& rec, bool force);
    void RemoveFromWorld(physics_detail::CharacterRecord& rec);
    void DetectTriggers();
    // Refiles a body in the collider grid after it moved or changed (a no-op inside its slack).
    void TrackBody(physics_detail::BodyRecord& rec, bool force);
    bool Overlapping(btCollisionObject* a, btCollisionObject* b);
    void ForgetPairsOf(int kind, std::uint32_t index);

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    physics_detail::DynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

    physics_detail::SpatialGrid colliders;
    physics_detail::SlotMap<physics_detail::BodyRecord> bodies;
    physics_detail::SlotMap<physics_detail::CharacterRecord> characters;

    std::vector<physics_detail::TriggerPair> overlaps;  // sorted; as of the last step
    std::vector<TriggerEvent> enters;
    std::vector<TriggerEvent> exits;
};

}  // namespace kx
