// Physics queries over the running world: each first pushes what moved since the last one, then
// asks the physics world and turns its answers into colliders, transforms and Rigidbodies.
#include "platform/physics/Physics.h"

#include "platform/physics/PhysicsSystem.h"
#include "platform/render/Components.h"

namespace kx {

// Each query passes through Synced, so the physics world is current before it is asked, and
// HitTriggers settles the trigger choice. Answers come back as user-data keys, which
// PhysicsSystem::ColliderOf maps to live colliders; Fill does this for the casts and OverlapSphere
// does it inline. The remaining overloads forward to these. Gravity is kept in the physics world
// itself, while the two flags here are plain globals read at every query.
bool Physics::queriesHitTriggers = true;
bool Physics::autoSyncTransforms = true;

namespace {

// Only UseGlobal reads the flag: Collide gives true and Ignore gives false even when
// queriesHitTriggers says otherwise.
bool HitTriggers(QueryTriggerInteraction q) {
    return q == QueryTriggerInteraction::UseGlobal ? Physics::queriesHitTriggers
                                                   : q == QueryTriggerInteraction::Collide;
}

// Call this before touching world() in a query. Instance() also swaps in a fresh physics world
// when the current World has changed, so the reference is fetched anew per query rather than kept.
PhysicsSystem& Synced() {
    PhysicsSystem& sys = PhysicsSystem::Instance();
    // SyncChanged covers written transforms, edited settings and the always-checked colliders;
    // FlushPending builds just the queued dirty ones, so a collider that merely moved stays at its
    // old pose.
    if (Physics::autoSyncTransforms)
        sys.SyncChanged();
    else
        sys.FlushPending();
    return sys;
}

// False when the hit's collider is gone from the scene (it cannot be, but a stale body must not crash).
bool Fill(const PhysicsSystem& sys, const RayHit& in, RaycastHit& out) {
    // The lookup comes before any write, so a failed Fill leaves `out` as the caller passed it.
    Collider* c = sys.ColliderOf(in.userData);
    if (!c) return false;
    out.point = in.point;
    out.normal = in.normal;
    out.distance = in.distance;
    out.collider = c;
    out.rigidbody = c->attachedRigidbody();
    // For a collider on a child of a Rigidbody's object, `collider` is the child's but `transform`
    // is the parent's. Code that needs the part that was struck must go through `collider`.
    out.transform = out.rigidbody ? out.rigidbody->transform() : c->transform();
    return true;
}

}  // namespace

Vector3 Physics::gravity() {
    return PhysicsSystem::Instance().world().GetGravity();
}
// The value lives in the current PhysicsWorld. Restart builds a new one without copying it, so a
// gravity set for one World does not carry over to the next.
void Physics::SetGravity(Vector3 g) {
    PhysicsSystem::Instance().world().SetGravity(g);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction q) {
    RaycastHit hit;
    return Raycast(origin, direction, hit, maxDistance, layerMask, q);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction q) {
    PhysicsSystem& sys = Synced();
    // The cast keeps the bit pattern: the default mask ~0 is -1 as an int and becomes 0xFFFFFFFF,
    // every layer bit set.
    auto r = sys.world().Raycast(origin, direction, maxDistance, static_cast<std::uint32_t>(layerMask),
                                 HitTriggers(q));
    // `r` is dereferenced only when there is a hit; on a miss `hit` keeps its earlier contents, so
    // read it only after true.
    return r && Fill(sys, *r, hit);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction q) {
    return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, q);
}

bool Physics::Raycast(const Ray& ray, float maxDistance, int layerMask, QueryTriggerInteraction q) {
    return Raycast(ray.origin, ray.direction, maxDistance, layerMask, q);
}

std::vector<RaycastHit> Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                            int layerMask, QueryTriggerInteraction q) {
    PhysicsSystem& sys = Synced();
    std::vector<RaycastHit> out;
    for (const RayHit& r : sys.world().RaycastAll(origin, direction, maxDistance,
                                                  static_cast<std::uint32_t>(layerMask), HitTriggers(q))) {
        RaycastHit h;
        // Hits whose key no longer resolves are dropped; the others keep the order the physics
        // world gave.
        if (Fill(sys, r, h)) out.push_back(h);
    }
    return out;
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask,
                                            QueryTriggerInteraction q) {
    return RaycastAll(ray.origin, ray.direction, maxDistance, layerMask, q);
}

bool Physics::SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit, float maxDistance,
                         int layerMask, QueryTriggerInteraction q) {
    PhysicsSystem& sys = Synced();
    auto r = sys.world().SphereCast(origin, radius, direction, maxDistance,
                                    static_cast<std::uint32_t>(layerMask), HitTriggers(q));
    return r && Fill(sys, *r, hit);
}

bool Physics::CapsuleCast(Vector3 point1, Vector3 point2, float radius, Vector3 direction, RaycastHit& hit,
                          float maxDistance, int layerMask, QueryTriggerInteraction q) {
    PhysicsSystem& sys = Synced();
    auto r = sys.world().CapsuleCast(point1, point2, radius, direction, maxDistance,
                                     static_cast<std::uint32_t>(layerMask), HitTriggers(q));
    return r && Fill(sys, *r, hit);
}

// Returns raw pointers that the scene owns, valid only while those colliders exist.
std::vector<Collider*> Physics::OverlapSphere(Vector3 position, float radius, int layerMask,
                                              QueryTriggerInteraction q) {
    PhysicsSystem& sys = Synced();
    std::vector<Collider*> out;
    for (const OverlapHit& h :
         sys.world().OverlapSphere(position, radius, static_cast<std::uint32_t>(layerMask), HitTriggers(q)))
        if (Collider* c = sys.ColliderOf(h.userData)) out.push_back(c);
    return out;
}

// Builds the whole overlap list to answer yes or no, so it costs as much as OverlapSphere.
bool Physics::CheckSphere(Vector3 position, float radius, int layerMask, QueryTriggerInteraction q) {
    return !OverlapSphere(position, radius, layerMask, q).empty();
}

// Looks at every registered collider and works whatever autoSyncTransforms says.
void Physics::SyncTransforms() {
    PhysicsSystem::Instance().SyncTransforms();
}

namespace {
// Scripts read and set the gravity as "Physics.gravity".
const bool kGravityRegistered = [] {
    // Runs during static initialisation, but only stores the lambdas; the physics system is not
    // created until one of them is called.
    Registry::Instance().AddStatic(
        StaticMember{"Physics.gravity", [](const WriteCtx& w) { return ToJson(Physics::gravity(), w); },
                     [](const json& j, ReadCtx& r) {
                         // Gravity has no variable to bind to, so the JSON is read into a local
                         // and handed to SetGravity.
                         Vector3 g;
                         FromJson(g, j, r);
                         Physics::SetGravity(g);
                     }});
    Registry::Instance().AddStatic(
        StaticMember{"Physics.queriesHitTriggers",
                     [](const WriteCtx& w) { return ToJson(Physics::queriesHitTriggers, w); },
                     [](const json& j, ReadCtx& r) { FromJson(Physics::queriesHitTriggers, j, r); }});
    // The value itself is of no interest; it gives the constant an initialiser, which is what
    // makes the registrations run once.
    return true;
}();
}  // namespace

}  // namespace kx
