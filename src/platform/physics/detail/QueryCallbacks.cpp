// Query filtering for rays and sweeps: layer masks, triggers, the querying character itself, and
// the rule that a query starting inside a collider does not hit it.
#include "platform/physics/detail/QueryCallbacks.h"

#include <algorithm>

#include "platform/physics/detail/PhysicsWorldImpl.h"
#include "platform/physics/detail/TerrainSweep.h"

namespace kx::physics_detail {

// Checks run from identity to ownership so that the user pointer is read only after the ignored
// object is ruled out; an object with no owner record or a disabled one is never hit. The layer is
// masked to 0..31 to keep the shift defined: layer 5 passes only when bit 5 (0x20) of layerMask is
// set.
bool QueryFilter::Accepts(const btCollisionObject* object) const {
    if (object == ignore) return false;
    const OwnerRecord* owner = OwnerOf(object);
    if (!owner || !owner->enabled) return false;
    if (owner->isTrigger && !hitTriggers) return false;
    return ((layerMask >> (owner->layer & 31)) & 1u) != 0;
}

// Works in the object's own frame, where each shape is centred on the origin, so the tests need no
// rotation. The ray queries use it to drop colliders they start inside.
bool ContainsPoint(const btCollisionObject* object, const btVector3& point) {
    const btCollisionShape* shape = object->getCollisionShape();
    const btVector3 p = object->getWorldTransform().invXform(point);
    // Widens each shape slightly, so a point lying exactly on the surface counts as inside despite
    // rounding.
    constexpr btScalar kEps = btScalar(1e-5);
    switch (shape->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            const btVector3 h = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
            return btFabs(p.x()) <= h.x() + kEps && btFabs(p.y()) <= h.y() + kEps &&
                   btFabs(p.z()) <= h.z() + kEps;
        }
        case SPHERE_SHAPE_PROXYTYPE: {
            const btScalar r = static_cast<const btSphereShape*>(shape)->getRadius();
            return p.length2() <= (r + kEps) * (r + kEps);
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto* capsule = static_cast<const btCapsuleShape*>(shape);
            const int axis = capsule->getUpAxis();
            const btScalar half = capsule->getHalfHeight();
            btVector3 q = p;
            // Removes the part of the point that runs along the core segment, leaving the offset
            // from the nearest core point. With half = 0.5, a coordinate of 0.8 becomes 0.3 and
            // one of 0.2 becomes 0, after which a plain sphere test is enough.
            q[axis] = q[axis] - btClamped(q[axis], -half, half);
            const btScalar r = capsule->getRadius();
            return q.length2() <= (r + kEps) * (r + kEps);
        }
        // A heightfield lands here, so starting below a terrain does not exclude it from a ray
        // query.
        default:
            return false;
    }
}

namespace {

// Entry t in [0, 1] of o + t d into the sphere |p - c| <= r, for an origin outside it.
bool RaySphere(const btVector3& o, const btVector3& d, const btVector3& c, btScalar r, btScalar& t) {
    const btVector3 oc = o - c;
    const btScalar a = d.length2();
    const btScalar b = oc.dot(d);
    const btScalar k = oc.length2() - r * r;
    const btScalar disc = b * b - a * k;
    // Catches the zero-length segment before the division by a, and a line that passes the sphere
    // by.
    if (a <= btScalar(0) || disc < 0) return false;
    t = (-b - btSqrt(disc)) / a;
    return t >= 0 && t <= 1;
}

}  // namespace

// Expects o and d relative to the capsule's centre, with axis naming the core's direction and o
// outside the capsule. Also called by CharacterMover::SweepAgainstCharacter, with the radii and
// half heights of two characters added together. On a miss t and n are left untouched.
bool RayCapsule(const btVector3& o, const btVector3& d, int axis, btScalar half, btScalar r, btScalar& t,
                btVector3& n) {
    // The capsule is the union of its side and two end spheres, all convex: the segment enters it
    // where it first enters any of them.
    btScalar best = 2;
    btVector3 op = o, dp = d;
    op[axis] = 0;
    dp[axis] = 0;
    const btScalar a = dp.length2();
    // A segment parallel to the axis cannot enter through the side, so only the end spheres are
    // tried.
    if (a > btScalar(1e-12)) {
        const btScalar b = op.dot(dp);
        const btScalar k = op.length2() - r * r;
        const btScalar disc = b * b - a * k;
        if (disc >= 0) {
            const btScalar tc = (-b - btSqrt(disc)) / a;
            const btScalar along = o[axis] + d[axis] * tc;
            // The quadratic describes an endless cylinder; an entry beyond the core's ends is not
            // on the capsule and is left to the spheres.
            if (tc >= 0 && tc <= 1 && btFabs(along) <= half) {
                best = tc;
                n = (op + dp * tc) / r;
            }
        }
    }
    for (btScalar side : {btScalar(-1), btScalar(1)}) {
        btVector3 c(0, 0, 0);
        c[axis] = side * half;
        btScalar ts;
        if (RaySphere(o, d, c, r, ts) && ts < best) {
            best = ts;
            n = (o + d * ts - c) / r;
        }
    }
    // The starting value 2 lies outside the valid range 0..1, so it still being there means
    // nothing was entered.
    if (best > 1) return false;
    t = best;
    return true;
}

// The return value says whether the question was settled here, not whether the ray hit: false
// hands other shape types back to the caller. The result is in hit, and fraction and normal are
// written only when hit is true.
bool RayPrimitive(const btCollisionObject* object, const btVector3& from, const btVector3& to, bool& hit,
                  btScalar& fraction, btVector3& normal) {
    const btCollisionShape* shape = object->getCollisionShape();
    const int type = shape->getShapeType();
    if (type != BOX_SHAPE_PROXYTYPE && type != SPHERE_SHAPE_PROXYTYPE && type != CAPSULE_SHAPE_PROXYTYPE)
        return false;
    hit = false;
    // Settled as a miss. The entry tests below also rely on the origin being outside.
    if (ContainsPoint(object, from)) return true;
    const btTransform& xf = object->getWorldTransform();
    const btVector3 o = xf.invXform(from);
    // The transform is rigid, so a fraction found along the local segment holds for the world
    // segment too.
    const btVector3 d = xf.invXform(to) - o;
    btVector3 n(0, 0, 0);
    btScalar best = 2;

    if (type == SPHERE_SHAPE_PROXYTYPE) {
        const btScalar r = static_cast<const btSphereShape*>(shape)->getRadius();
        btScalar t;
        if (RaySphere(o, d, btVector3(0, 0, 0), r, t)) {
            best = t;
            n = (o + d * t) / r;
        }
    } else if (type == CAPSULE_SHAPE_PROXYTYPE) {
        const auto* capsule = static_cast<const btCapsuleShape*>(shape);
        btScalar t;
        if (RayCapsule(o, d, capsule->getUpAxis(), capsule->getHalfHeight(), capsule->getRadius(), t, n))
            best = t;
    } else {
        const btVector3 h = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
        // Intersects the spans in which the ray is between each pair of faces. With half extents
        // 1, from (-3,0,0) along (4,0,0), x gives 0.5 to 1 while y and z are parallel and within
        // bounds, so the ray enters at 0.5 through the x face with normal (-1,0,0).
        btScalar tEnter = 0, tExit = 1;
        int enterAxis = -1;
        for (int i = 0; i < 3; ++i) {
            // Parallel to this pair of faces: dividing would blow up, and the ray is either
            // between them all along or never.
            if (btFabs(d[i]) < btScalar(1e-12)) {
                if (btFabs(o[i]) > h[i]) return true;
                continue;
            }
            btScalar t0 = (-h[i] - o[i]) / d[i], t1 = (h[i] - o[i]) / d[i];
            if (t0 > t1) std::swap(t0, t1);
            if (t0 > tEnter) {
                tEnter = t0;
                enterAxis = i;
            }
            tExit = std::min(tExit, t1);
            // Also covers a box behind the ray (tExit falls below 0) and one beyond its end
            // (tEnter exceeds 1).
            if (tEnter > tExit) return true;
        }
        if (enterAxis >= 0) {
            best = tEnter;
            n[enterAxis] = d[enterAxis] > 0 ? btScalar(-1) : btScalar(1);
        }
    }
    if (best > 1) return true;
    hit = true;
    fraction = best;
    normal = (xf.getBasis() * n).normalized();
    return true;
}

namespace {

// Returns a unit vector in world space; a degenerate normal becomes straight up, so callers never
// divide by zero.
btVector3 WorldNormal(const btCollisionObject* object, const btVector3& n, bool inWorldSpace) {
    btVector3 w = inWorldSpace ? n : object->getWorldTransform().getBasis() * n;
    const btScalar len2 = w.length2();
    return len2 > btScalar(1e-12) ? w / btSqrt(len2) : btVector3(0, 1, 0);
}

}  // namespace

ClosestRayCallback::ClosestRayCallback(const QueryFilter& filter, const btVector3& from, const btVector3& to)
    : filter_(filter), from_(from), to_(to) {}

// Does more than filter: boxes, spheres and capsules are answered and recorded right here, and
// false then keeps Bullet from testing them again. True means Bullet's own test must run and
// report through addSingleResult.
bool ClosestRayCallback::needsCollision(btBroadphaseProxy* proxy) const {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!filter_.Accepts(object)) return false;
    bool hit;
    btScalar fraction;
    btVector3 n;
    if (!RayPrimitive(object, from_, to_, hit, fraction, n)) return true;
    // Bullet asks through a const callback; the result is still ours to record.
    auto* self = const_cast<ClosestRayCallback*>(this);
    if (hit && fraction < m_closestHitFraction) {
        self->m_closestHitFraction = fraction;
        self->m_collisionObject = object;
        self->normal = n;
    }
    return false;
}

// Tests one object without a broadphase walk. The object must have a broadphase handle, since
// needsCollision reads its owner through it.
void ClosestRayCallback::TestObject(const btCollisionObject* object) {
    // Filtered out, or a primitive already answered exactly.
    if (!needsCollision(const_cast<btBroadphaseProxy*>(object->getBroadphaseHandle()))) return;
    if (const TerrainGrid* grid = TerrainOf(object)) {
        bool hit;
        btScalar fraction;
        btVector3 n;
        // The closest fraction so far goes in as the limit, and a hit is stored below without
        // another comparison. A false return means the terrain was not settled here and falls
        // through to Bullet's ray test.
        if (RayTerrain(*grid, object->getWorldTransform(), from_, to_, m_closestHitFraction, 16, hit,
                       fraction, n)) {
            if (hit) {
                m_closestHitFraction = fraction;
                m_collisionObject = object;
                normal = n;
            }
            return;
        }
    }
    btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from_),
                                    btTransform(btQuaternion::getIdentity(), to_),
                                    const_cast<btCollisionObject*>(object), object->getCollisionShape(),
                                    object->getWorldTransform(), *this);
}

btScalar ClosestRayCallback::addSingleResult(btCollisionWorld::LocalRayResult& result,
                                             bool normalInWorldSpace) {
    if (ContainsPoint(result.m_collisionObject, from_)) return m_closestHitFraction;
    // The returned fraction is the one Bullet goes on clipping against, so a rejected hit has to
    // return the old value.
    if (result.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
    m_closestHitFraction = result.m_hitFraction;
    m_collisionObject = result.m_collisionObject;
    normal = WorldNormal(result.m_collisionObject, result.m_hitNormalLocal, normalInWorldSpace);
    // Triangles report whichever side faces the ray; keep the normal facing the query either way.
    if (normal.dot(to_ - from_) > 0) normal = -normal;
    return m_closestHitFraction;
}

AllRaysCallback::AllRaysCallback(const QueryFilter& filter, const btVector3& from, const btVector3& to)
    : filter_(filter), from_(from), to_(to) {}

// Like the closest-ray version, but m_closestHitFraction is never lowered, since that would cut
// off colliders farther along. Hits are stored in the order they are met, not by distance.
bool AllRaysCallback::needsCollision(btBroadphaseProxy* proxy) const {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!filter_.Accepts(object)) return false;
    bool hit;
    btScalar fraction;
    btVector3 n;
    if (!RayPrimitive(object, from_, to_, hit, fraction, n)) return true;
    if (hit) {
        auto* self = const_cast<AllRaysCallback*>(this);
        self->m_collisionObject = object;
        self->hits.push_back({object, fraction, n});
    }
    return false;
}

btScalar AllRaysCallback::addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) {
    const btCollisionObject* object = result.m_collisionObject;
    if (ContainsPoint(object, from_)) return m_closestHitFraction;
    btVector3 n = WorldNormal(object, result.m_hitNormalLocal, normalInWorldSpace);
    if (n.dot(to_ - from_) > 0) n = -n;
    m_collisionObject = object;
    // A shape made of triangles can report several hits, but each object keeps one entry, its
    // nearest: 0.6 followed by 0.4 leaves 0.4, and a later 0.5 changes nothing.
    auto it = std::find_if(hits.begin(), hits.end(), [&](const Hit& h) { return h.object == object; });
    if (it == hits.end()) {
        hits.push_back({object, result.m_hitFraction, n});
    } else if (result.m_hitFraction < it->fraction) {
        it->fraction = result.m_hitFraction;
        it->normal = n;
    }
    return m_closestHitFraction;  // stays 1: keep collecting
}

// The direction should have unit length, because addSingleResult compares its dot product with the
// normal to a fixed threshold. Without a terrainSphere, terrains are not treated specially here;
// CharacterMover leaves it out and sweeps them itself.
SweepCallback::SweepCallback(const QueryFilter& filter, const btVector3& direction, Mode mode,
                             const TerrainSphere* terrainSphere)
    : filter_(filter), direction_(direction), mode_(mode), terrainSphere_(terrainSphere) {}

// Only terrains are answered here, by sweeping the given sphere; boxes, spheres and capsules go on
// to Bullet, unlike in the ray callbacks. A terrain returns false even when missed, so it is not
// swept twice.
bool SweepCallback::needsCollision(btBroadphaseProxy* proxy) const {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!filter_.Accepts(object)) return false;
    const TerrainGrid* grid = terrainSphere_ ? TerrainOf(object) : nullptr;
    if (!grid) return true;
    SphereSweepHit hit;
    if (SweepSphereTerrain(*grid, object->getWorldTransform(), terrainSphere_->from, terrainSphere_->delta,
                           terrainSphere_->radius, mode_ == Mode::SkipStartOverlaps, m_closestHitFraction,
                           hit)) {
        // Bullet asks through a const callback; the result is still ours to record.
        auto* self = const_cast<SweepCallback*>(this);
        self->m_closestHitFraction = hit.fraction;
        self->object = object;
        self->normal = hit.normal;
        self->point = hit.point;
    }
    return false;
}

btScalar SweepCallback::addSingleResult(btCollisionWorld::LocalConvexResult& result,
                                        bool normalInWorldSpace) {
    if (result.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
    const btVector3 n = WorldNormal(result.m_hitCollisionObject, result.m_hitNormalLocal, normalInWorldSpace);
    // One mode drops contacts present at the start; the other keeps them unless the motion runs
    // along or away from the surface. On a floor with normal (0,1,0), moving along (1,0,0) gives 0
    // and is ignored, while moving straight down gives -1 and blocks. Without this, a resting
    // capsule would be stuck at fraction 0.
    if (mode_ == Mode::SkipStartOverlaps) {
        if (result.m_hitFraction <= btScalar(0)) return m_closestHitFraction;
    } else if (n.dot(direction_) > btScalar(-1e-3)) {
        return m_closestHitFraction;
    }
    m_closestHitFraction = result.m_hitFraction;
    object = result.m_hitCollisionObject;
    normal = n;
    point = result.m_hitPointLocal;  // Bullet reports sweep hit points in world space
    return m_closestHitFraction;
}

}  // namespace kx::physics_detail
