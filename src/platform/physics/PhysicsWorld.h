// The physics world: rigid bodies, triggers, ray and shape casts and capsule character movers,
// all reached through handles. World space is left-handed, +y up, +z forward, metres; rotations
// are the engine's quaternions (x, y, z, w) and mean exactly what they mean to the rest of the engine.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "platform/math/Math.h"

namespace kx {

// Handles are generational: a handle to a removed body or character stays invalid even when its
// slot is reused. Operations on an invalid handle do nothing and getters return neutral values.
struct BodyId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0 = no body
    bool valid() const { return generation != 0; }
    friend bool operator==(const BodyId&, const BodyId&) = default;
};

struct CharacterId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0 = no character
    bool valid() const { return generation != 0; }
    friend bool operator==(const CharacterId&, const CharacterId&) = default;
};

// Collider shapes, in the body's local space (before the centre offset).
struct BoxShape {
    Vector3 halfExtents{0.5f, 0.5f, 0.5f};
};
struct SphereShape {
    float radius = 0.5f;
};
struct CapsuleShape {
    float radius = 0.5f;
    float height = 2.0f;  // total height, both caps included
    int direction = 1;    // axis of the capsule: 0 x, 1 y, 2 z
};
// A grid of width x depth height samples, row by row along +z: heights[j * width + i] is the height
// of the sample at local (origin.x + i * cellSize, origin.y + h, origin.z + j * cellSizeZ).
// Each cell is split into two triangles along its (i, j)-(i+1, j+1) diagonal.
struct HeightfieldShape {
    int width = 0;
    int depth = 0;
    float cellSize = 1.0f;  // along x (and along z when cellSizeZ is 0)
    std::vector<float> heights;
    Vector3 origin{};
    float cellSizeZ = 0.0f;  // along z; 0 = square cells
};
using ShapeDesc = std::variant<BoxShape, SphereShape, CapsuleShape, HeightfieldShape>;

enum class BodyKind { Static, Kinematic, Dynamic };

struct BodyDesc {
    ShapeDesc shape = BoxShape{};
    Vector3 position{};
    Quaternion rotation{0, 0, 0, 1};
    Vector3 center{};  // offset of the shape from the body's position, in local space
    BodyKind kind = BodyKind::Static;
    float mass = 1.0f;  // dynamic bodies only
    bool useGravity = true;
    bool isTrigger = false;  // reports overlaps and never pushes anything
    bool freezeRotation = false;
    int layer = 0;  // 0..31, matched against query layer masks
    std::uint64_t userData = 0;
    float friction = 0.6f;
    float restitution = 0.0f;
    float linearDamping = 0.0f;
    float angularDamping = 0.05f;
};

struct BodyTransform {
    Vector3 position{};
    Quaternion rotation{0, 0, 0, 1};
};

// An axis-aligned box in world space, as min/max corners.
struct Aabb {
    Vector3 min{};
    Vector3 max{};
};

// A collider found by an overlap query: exactly one of body / character is valid.
struct OverlapHit {
    BodyId body;
    CharacterId character;
    std::uint64_t userData = 0;
};

// What a query hit: exactly one of body / character is valid.
struct RayHit {
    Vector3 point{};
    Vector3 normal{};  // unit, facing the query
    float distance = 0;
    BodyId body;
    CharacterId character;
    std::uint64_t userData = 0;
};

// A collider began to overlap a trigger: exactly one of otherBody / otherCharacter is valid.
// Two overlapping triggers are one event (either may be `trigger`).
struct TriggerEvent {
    BodyId trigger;
    std::uint64_t triggerUserData = 0;
    BodyId otherBody;
    CharacterId otherCharacter;
    std::uint64_t otherUserData = 0;
};

// Where a character's last move touched something.
enum class CollisionFlags : std::uint32_t { None = 0, Sides = 1, Above = 2, Below = 4 };
constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return CollisionFlags(std::uint32_t(a) | std::uint32_t(b));
}
constexpr CollisionFlags operator&(CollisionFlags a, CollisionFlags b) {
    return CollisionFlags(std::uint32_t(a) & std::uint32_t(b));
}
constexpr bool HasFlag(CollisionFlags flags, CollisionFlags f) {
    return (flags & f) != CollisionFlags::None;
}

// An upright capsule moved by code. `position` is the character's own position; the capsule's
// centre sits at position + center. The mover keeps skinWidth of clearance from what it touches.
struct CharacterDesc {
    float radius = 0.5f;
    float height = 2.0f;  // total height, both caps included
    Vector3 center{};
    float stepOffset = 0.3f;   // highest ledge it climbs without jumping
    float slopeLimit = 45.0f;  // steepest walkable slope, degrees
    float skinWidth = 0.08f;
    float minMoveDistance = 0.001f;  // shorter moves are skipped
    Vector3 position{};
    int layer = 0;
    std::uint64_t userData = 0;
};

constexpr std::uint32_t kAllLayers = 0xffffffffu;

class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // ---- Bodies
    // Returns an invalid id for a shape that cannot be built (e.g. a heightfield whose sample
    // count does not match). Heightfields are never dynamic: a dynamic one is made kinematic.
    BodyId AddBody(const BodyDesc& desc);
    void RemoveBody(BodyId id);
    bool IsValid(BodyId id) const;
    // Teleports the body; a kinematic body derives its velocity from the move at the next step.
    void SetTransform(BodyId id, const Vector3& position, const Quaternion& rotation);
    BodyTransform GetTransform(BodyId id) const;
    // Velocity of a dynamic body (kinematic bodies move by SetTransform only and ignore it).
    void SetVelocity(BodyId id, const Vector3& velocity);
    Vector3 GetVelocity(BodyId id) const;
    void SetAngularVelocity(BodyId id, const Vector3& radiansPerSecond);
    Vector3 GetAngularVelocity(BodyId id) const;
    // Impulse in N*s at the centre of mass or at a world point.
    void AddImpulse(BodyId id, const Vector3& impulse, std::optional<Vector3> atPoint = std::nullopt);
    // Force in N for the next step only.
    void AddForce(BodyId id, const Vector3& force, std::optional<Vector3> atPoint = std::nullopt);
    void SetUseGravity(BodyId id, bool useGravity);
    // A dynamic body at rest is put to sleep by the simulation; forces, velocities and moves wake it.
    bool IsSleeping(BodyId id) const;
    void WakeUp(BodyId id);
    void SetMass(BodyId id, float mass);
    // A disabled body is out of the world: not simulated, not hit by queries, not seen by triggers.
    void SetEnabled(BodyId id, bool enabled);
    bool IsEnabled(BodyId id) const;
    void SetTrigger(BodyId id, bool isTrigger);
    void SetLayer(BodyId id, int layer);
    // World-space bounding box of the body's shape.
    Aabb GetBounds(BodyId id) const;
    // Replaces the shape (new size, new centre offset); returns false when the shape is invalid.
    bool SetShape(BodyId id, const ShapeDesc& shape, const Vector3& center);
    std::uint64_t GetUserData(BodyId id) const;
    // Keeps two bodies from pushing each other (parts of one compound object); queries still see both.
    void IgnoreCollision(BodyId a, BodyId b, bool ignore = true);

    // ---- Simulation
    void SetGravity(const Vector3& gravity);
    Vector3 GetGravity() const;
    // One simulation step of exactly fixedDt seconds, then trigger detection.
    void Step(float fixedDt);
    // Trigger enters found by the steps since the last call, in detection order.
    std::vector<TriggerEvent> TakeTriggerEnters();
    std::vector<TriggerEvent> TakeTriggerExits();

    // ---- Queries (direction need not be unit; a zero direction hits nothing)
    // A query that starts inside a collider does not hit that collider.
    std::optional<RayHit> Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                  std::uint32_t layerMask = kAllLayers, bool hitTriggers = false) const;
    // Every collider along the ray, one hit each, nearest first.
    std::vector<RayHit> RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                   std::uint32_t layerMask = kAllLayers, bool hitTriggers = false) const;
    std::optional<RayHit> SphereCast(const Vector3& origin, float radius, const Vector3& direction,
                                     float maxDistance, std::uint32_t layerMask = kAllLayers,
                                     bool hitTriggers = false) const;
    // point1/point2 are the centres of the capsule's two end spheres.
    std::optional<RayHit> CapsuleCast(const Vector3& point1, const Vector3& point2, float radius,
                                      const Vector3& direction, float maxDistance,
                                      std::uint32_t layerMask = kAllLayers, bool hitTriggers = false) const;

    // Every collider that touches or lies inside the sphere, in no particular order.
    std::vector<OverlapHit> OverlapSphere(const Vector3& center, float radius,
                                          std::uint32_t layerMask = kAllLayers,
                                          bool hitTriggers = false) const;

    // ---- Characters
    CharacterId AddCharacter(const CharacterDesc& desc);
    void RemoveCharacter(CharacterId id);
    bool IsValid(CharacterId id) const;
    // Moves by `motion`, sliding along what it touches and stepping onto ledges up to stepOffset.
    CollisionFlags Move(CharacterId id, const Vector3& motion);
    CollisionFlags GetCollisionFlags(CharacterId id) const;
    // True when the last move touched something below the capsule (CollisionFlags::Below).
    bool IsGrounded(CharacterId id) const;
    void SetCharacterPosition(CharacterId id, const Vector3& position);
    Vector3 GetCharacterPosition(CharacterId id) const;
    // Resizes the capsule; the position stays.
    void SetCharacterShape(CharacterId id, float radius, float height, const Vector3& center);
    void SetCharacterEnabled(CharacterId id, bool enabled);
    void SetCharacterStepOffset(CharacterId id, float stepOffset);
    void SetCharacterSlopeLimit(CharacterId id, float degrees);
    Aabb GetCharacterBounds(CharacterId id) const;
    std::uint64_t GetCharacterUserData(CharacterId id) const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace kx
