// Exact swept-sphere test against an upright heightfield. Bullet's convex sweep against terrain
// runs an iterative cast per triangle (tens of microseconds per character move); a vertical
// capsule over a height map always first touches it with its bottom sphere, so that sphere's
// sweep gives the capsule's time of impact.
#pragma once
#include <btBulletCollisionCommon.h>

#include <vector>

namespace kx::physics_detail {

// The two unit face normals of every cell, laid out as TerrainGrid::normals expects.
std::vector<btVector3> TerrainNormals(const float* heights, int width, int depth, btScalar cellX,
                                      btScalar cellZ);

struct SphereSweepHit {
    btScalar fraction = 1;
    btVector3 normal{0, 1, 0};  // world, unit, from the terrain toward the sphere
    btVector3 point{0, 0, 0};   // world contact point
};

// The samples behind a heightfield body, read directly rather than through Bullet's per-triangle
// callbacks. Grid coordinates (sample (i, j) at (i * cellX, h, j * cellZ)) are the Bullet shape's
// local coordinates plus `offset`. Cells split along their (i, j)-(i+1, j+1) diagonal.
struct TerrainGrid {
    const float* heights = nullptr;
    const btVector3* normals = nullptr;  // unit, two per cell: the (i,j)(i,j+1)(i+1,j+1) half, then the other
    int width = 0;
    int depth = 0;
    btScalar cellX = 1;
    btScalar cellZ = 1;
    btVector3 offset{0, 0, 0};
};

// A heightfield whose up axis is world up (turned about y at most).
bool IsUprightTerrain(const btCollisionObject* object);

// Sweeps a sphere from `from` by `delta` against the terrain's triangles (terrain placed by `xf`,
// the collision object's transform). Contacts present at the start are skipped
// (skipStartContacts) or, for a mover, count at fraction 0 only when moving into them. Only hits
// before maxFraction are reported.
bool SweepSphereTerrain(const TerrainGrid& grid, const btTransform& xf, const btVector3& from,
                        const btVector3& delta, btScalar radius, bool skipStartContacts, btScalar maxFraction,
                        SphereSweepHit& hit);

// Ray from `from` to `to` against the terrain's triangles, both faces. Returns false without an
// answer when the ray spans more than maxCells cells (a long slanted ray is better served by
// Bullet's grid walk); otherwise `hit` tells whether it hits before maxFraction, and where.
bool RayTerrain(const TerrainGrid& grid, const btTransform& xf, const btVector3& from, const btVector3& to,
                btScalar maxFraction, int maxCells, bool& hit, btScalar& fraction, btVector3& normal);

}  // namespace kx::physics_detail
