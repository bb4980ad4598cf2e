// The collider grid: filing boxes into cells and answering box queries.
#include "platform/physics/detail/SpatialGrid.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/detail/PhysicsWorldImpl.h"

namespace kx::physics_detail {

namespace {

// Boxes are hashed into square x/z cells, and height counts only in the final overlap test. File
// records in the owner's entry which cells, or the wide list, hold it, and Remove relies on that
// record to find it again. Query gathers from the wide list and the cells under its box, using a
// stamp shared through the entries to drop repeats. The lists hold raw pointers, so a record must
// be removed before it is destroyed or moved.
constexpr int kMaxCellsPerAxis = 4;  // wider colliders go to the wide list

// Fills the gap with the last element instead of shifting the rest, so list order is not kept.
void Erase(std::vector<OwnerRecord*>& list, OwnerRecord* owner) {
    auto it = std::find(list.begin(), list.end(), owner);
    if (it == list.end()) return;
    *it = list.back();
    list.pop_back();
}

bool Overlaps(const GridEntry& e, const btVector3& lo, const btVector3& hi) {
    return e.lo.x() <= hi.x() && e.hi.x() >= lo.x() && e.lo.y() <= hi.y() && e.hi.y() >= lo.y() &&
           e.lo.z() <= hi.z() && e.hi.z() >= lo.z();
}

}  // namespace

SpatialGrid::SpatialGrid(btScalar cellSize) : cellSize_(cellSize), invCell_(1 / cellSize) {}

int SpatialGrid::Cell(btScalar v) const {
    // Floor keeps negative cells distinct: with cell size 4, -0.5 gives cell -1, where a plain
    // cast would give 0.
    const btScalar c = std::floor(v * invCell_);
    // Clamping comes before the cast because converting an out-of-range float to int is undefined;
    // it also keeps the difference of two cells within int.
    return int(std::clamp(c, btScalar(-1e9), btScalar(1e9)));
}

void SpatialGrid::File(OwnerRecord& owner, const btVector3& lo, const btVector3& hi) {
    GridEntry& e = owner.cellEntry;
    const int i0 = Cell(lo.x()), i1 = Cell(hi.x()), j0 = Cell(lo.z()), j1 = Cell(hi.z());
    // With cell size 4, x from 1 to 17 spans cells 0 to 4, a difference of 4, so it is wide; 1 to
    // 15 ends in cell 3 and is not.
    const bool wide = (i1 - i0 >= kMaxCellsPerAxis) || (j1 - j0 >= kMaxCellsPerAxis);
    if (e.filed && e.wide == wide && (wide || (e.i0 == i0 && e.i1 == i1 && e.j0 == j0 && e.j1 == j1))) {
        e.lo = lo;  // same cells: only the box changes
        e.hi = hi;
        return;
    }
    // Must run before the entry is overwritten, since it looks up the old cells.
    Remove(owner);
    e.lo = lo;
    e.hi = hi;
    e.wide = wide;
    e.filed = true;
    if (wide) {
        wide_.push_back(&owner);
        return;
    }
    e.i0 = i0;
    e.i1 = i1;
    e.j0 = j0;
    e.j1 = j1;
    for (int i = i0; i <= i1; ++i)
        for (int j = j0; j <= j1; ++j) cells_[Key(i, j)].push_back(&owner);
}

void SpatialGrid::Remove(OwnerRecord& owner) {
    GridEntry& e = owner.cellEntry;
    if (!e.filed) return;
    e.filed = false;
    if (e.wide) {
        Erase(wide_, &owner);
        return;
    }
    for (int i = e.i0; i <= e.i1; ++i) {
        for (int j = e.j0; j <= e.j1; ++j) {
            auto it = cells_.find(Key(i, j));
            if (it == cells_.end()) continue;
            Erase(it->second, &owner);
            // Dropping emptied cells keeps the map, and Query's full walk, limited to occupied
            // ones.
            if (it->second.empty()) cells_.erase(it);
        }
    }
}

// Appends to out without clearing it. It writes the stamps, so queries on one grid must not run
// concurrently.
void SpatialGrid::Query(const btVector3& lo, const btVector3& hi,
                        std::vector<const btCollisionObject*>& out) {
    // Zero is skipped because a new entry's seen is 0 and would look already reported.
    if (++stamp_ == 0) stamp_ = 1;
    for (OwnerRecord* owner : wide_)
        if (Overlaps(owner->cellEntry, lo, hi)) out.push_back(owner->collisionObject);
    const int i0 = Cell(lo.x()), i1 = Cell(hi.x()), j0 = Cell(lo.z()), j1 = Cell(hi.z());
    if (std::int64_t(i1 - i0 + 1) * std::int64_t(j1 - j0 + 1) > 4096) {
        // A query wider than the grid is worth walking: look at every filed collider once.
        for (auto& [key, list] : cells_)
            for (OwnerRecord* owner : list)
                if (owner->cellEntry.seen != stamp_ && Overlaps(owner->cellEntry, lo, hi)) {
                    owner->cellEntry.seen = stamp_;
                    out.push_back(owner->collisionObject);
                }
        return;
    }
    for (int i = i0; i <= i1; ++i) {
        for (int j = j0; j <= j1; ++j) {
            auto it = cells_.find(Key(i, j));
            if (it == cells_.end()) continue;
            for (OwnerRecord* owner : it->second) {
                GridEntry& e = owner->cellEntry;
                if (e.seen == stamp_) continue;
                // Marked even if the box misses, as the result would be the same in its other
                // cells.
                e.seen = stamp_;
                if (Overlaps(e, lo, hi)) out.push_back(owner->collisionObject);
            }
        }
    }
}

}  // namespace kx::physics_detail
