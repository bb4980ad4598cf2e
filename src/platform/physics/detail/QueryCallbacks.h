// The ray and sweep callbacks behind the world's queries and the character mover: which colliders
// a query may hit (layer mask, triggers, one ignored object) and which Bullet hits count.
#pragma once
#include <btBulletCollisionCommon.h>

#include <cstdint>
#include <vector>

namespace kx::physics_detail {

struct QueryFilter {
    std::uint32_t layerMask = 0xffffffffu;
    bool hitTriggers = false;
    const btCollisionObject* ignore = nullptr;

    bool Accepts(const btCollisionObject* object) const;
};

// True when a world point lies inside (or on) a convex collider; concave ones contain nothing.
bool ContainsPoint(const btCollisionObject* object, const btVector3& point);

// Exact ray test against a box, sphere or capsule (Bullet's iterative convex cast is off by a
// millimetre or two). Returns false for other shapes; otherwise `fraction` and `normal` (world,
// unit) describe the entry point, or the ray misses (a ray starting inside never hits).
bool RayPrimitive(const btCollisionObject* object, const btVector3& from, const btVector3& to, bool& hit,
                  btScalar& fraction, btVector3& normal);

// Entry of the segment o + t d, t in [0, 1], into a capsule centred at the origin along `axis`
// (half = half the length of its core segment) for an origin outside it; n is the outward normal.
bool RayCapsule(const btVector3& o, const btVector3& d, int axis, btScalar half, btScalar r, btScalar& t,
                btVector3& n);

// Closest ray hit, skipping colliders that contain the ray's origin. Primitive shapes are
// answered exactly during the broadphase walk; only terrain goes through Bullet's narrowphase.
class ClosestRayCallback : public btCollisionWorld::RayResultCallback {
public:
    ClosestRayCallback(const QueryFilter& filter, const btVector3& from, const btVector3& to);
    bool needsCollision(btBroadphaseProxy* proxy) const override;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override;
    // The exact test of one collider, for queries that gather their candidates themselves.
    void TestObject(const btCollisionObject* object);

    btVector3 normal{0, 0, 0};  // of the hit in m_collisionObject

private:
    QueryFilter filter_;
    btVector3 from_, to_;
};

// Every collider along a ray, keeping the nearest hit of each.
class AllRaysCallback : public btCollisionWorld::RayResultCallback {
public:
    struct Hit {
        const btCollisionObject* object;
        btScalar fraction;
        btVector3 normal;
    };
    AllRaysCallback(const QueryFilter& filter, const btVector3& from, const btVector3& to);
    bool needsCollision(btBroadphaseProxy* proxy) const override;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override;

    std::vector<Hit> hits;

private:
    QueryFilter filter_;
    btVector3 from_, to_;
};

// Closest hit of a swept convex shape. Two ways to treat contacts the sweep starts in:
// - public casts skip colliders already touching the shape at the start (fraction 0);
// - the character mover skips any contact it is moving away from or along, so it can slide
//   along and walk off surfaces it rests against but never sink into them.
class SweepCallback : public btCollisionWorld::ConvexResultCallback {
public:
    enum class Mode { SkipStartOverlaps, SkipSeparating };
    // The sphere whose sweep stands for the cast shape against upright terrain (see TerrainSweep.h).
    struct TerrainSphere {
        btVector3 from;
        btVector3 delta;
        btScalar radius;
    };
    SweepCallback(const QueryFilter& filter, const btVector3& direction, Mode mode,
                  const TerrainSphere* terrainSphere = nullptr);
    bool needsCollision(btBroadphaseProxy* proxy) const override;
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override;

    btVector3 normal{0, 0, 0};
    btVector3 point{0, 0, 0};
    const btCollisionObject* object = nullptr;

private:
    QueryFilter filter_;
    btVector3 direction_;
    Mode mode_;
    const TerrainSphere* terrainSphere_;
};

}  // namespace kx::physics_detail
