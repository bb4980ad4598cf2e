// The physics area's interface: collider components, Rigidbody, CharacterController, and the
// Physics queries (rays, sphere and capsule casts, sphere overlaps) over the running world.
// Queries hit trigger colliders unless told otherwise (Physics::queriesHitTriggers or the
// per-query QueryTriggerInteraction), so shots reach zone colliders that are triggers.
#pragma once
#include <vector>

#include "platform/physics/Bounds.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/TerrainCollider.h"

namespace kx {

struct Ray;

struct RaycastHit {
    Vector3 point{};
    Vector3 normal{};  // unit, facing the query
    float distance = 0;
    Collider* collider = nullptr;
    Transform* transform = nullptr;  // the collider's, or its Rigidbody's when it has one
    Rigidbody* rigidbody = nullptr;
};

enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

class Physics {
public:
    static constexpr int DefaultRaycastLayers = ~0;
    static constexpr int AllLayers = ~0;
    // Whether queries with QueryTriggerInteraction::UseGlobal hit triggers.
    static bool queriesHitTriggers;
    // Whether each query first pushes moved transforms to the physics world (the colliders under
    // transforms written since the last query, and every collider after an edit of a collider's,
    // Rigidbody's or object's settings). Off, queries see the poses of the last physics step, plus
    // colliders created, enabled or edited since; SyncTransforms() pushes the rest by hand.
    static bool autoSyncTransforms;

    static Vector3 gravity();
    static void SetGravity(Vector3 g);

    // Rays: direction need not be unit; a ray starting inside a collider does not hit it.
    static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = Mathf::Infinity,
                        int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit,
                        float maxDistance = Mathf::Infinity, int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Mathf::Infinity,
                        int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Ray& ray, float maxDistance = Mathf::Infinity,
                        int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    // Every collider along the ray, nearest first.
    static std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction,
                                              float maxDistance = Mathf::Infinity,
                                              int layerMask = DefaultRaycastLayers,
                                              QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = Mathf::Infinity,
                                              int layerMask = DefaultRaycastLayers,
                                              QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    // A sphere swept along the direction; hit.distance is how far its centre travelled.
    static bool SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit,
                           float maxDistance = Mathf::Infinity, int layerMask = DefaultRaycastLayers,
                           QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    // point1/point2: centres of the capsule's end spheres.
    static bool CapsuleCast(Vector3 point1, Vector3 point2, float radius, Vector3 direction, RaycastHit& hit,
                            float maxDistance = Mathf::Infinity, int layerMask = DefaultRaycastLayers,
                            QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    // Colliders touching or inside the sphere.
    static std::vector<Collider*> OverlapSphere(
        Vector3 position, float radius, int layerMask = AllLayers,
        QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    static bool CheckSphere(Vector3 position, float radius, int layerMask = AllLayers,
                            QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    // Pushes moved transforms to the physics world now (queries and steps do it themselves).
    static void SyncTransforms();
};

}  // namespace kx
