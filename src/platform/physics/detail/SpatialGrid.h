// A uniform grid over x/z of the boxes of every collider in the world, for the short, local
// queries characters make every frame (a move's surroundings, a ground probe). Bullet's tree
// answers those in hundreds of nanoseconds once a thousand characters walk in it; a hashed grid
// answers in tens. Colliders too wide for a few cells (terrain, big floors) sit in one list.
#pragma once
#include <btBulletCollisionCommon.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace kx::physics_detail {

struct OwnerRecord;

// Where a collider sits in the grid; lives in the collider's record.
struct GridEntry {
    btVector3 lo{0, 0, 0}, hi{0, 0, 0};  // the box it was filed under
    int i0 = 0, i1 = -1, j0 = 0, j1 = -1;
    bool filed = false;
    bool wide = false;
    std::uint32_t seen = 0;  // query stamp, so a collider in several cells is reported once
};

class SpatialGrid {
public:
    explicit SpatialGrid(btScalar cellSize = 4);

    // Files (or refiles) a collider under the box [lo, hi].
    void File(OwnerRecord& owner, const btVector3& lo, const btVector3& hi);
    void Remove(OwnerRecord& owner);

    // Every filed collider whose box overlaps [lo, hi], each once, in no particular order.
    void Query(const btVector3& lo, const btVector3& hi, std::vector<const btCollisionObject*>& out);

private:
    static std::uint64_t Key(int i, int j) {
        return (std::uint64_t(std::uint32_t(i)) << 32) | std::uint32_t(j);
    }
    int Cell(btScalar v) const;

    btScalar cellSize_;
    btScalar invCell_;
    std::unordered_map<std::uint64_t, std::vector<OwnerRecord*>> cells_;
    std::vector<OwnerRecord*> wide_;
    std::uint32_t stamp_ = 0;
};

}  // namespace kx::physics_detail
