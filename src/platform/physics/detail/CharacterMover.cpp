// Capsule mover: swept slide with plane clipping, slope limit and step-up. The sweep uses the
// capsule grown by the skin width, so the real capsule rests skinWidth away from what it touches.
#include "platform/physics/detail/CharacterMover.h"

#include <algorithm>

#include "platform/physics/detail/QueryCallbacks.h"

namespace kx::physics_detail {

namespace {

constexpr btScalar kContactGap = btScalar(1e-4);  // stop this much short of a contact
constexpr btScalar kFlatEps = btScalar(1e-3);     // |normal.y| below this is a side contact
constexpr int kSlideIterations = 4;

btVector3 Horizontal(const btVector3& v) {
    return btVector3(v.x(), 0, v.z());
}

}  // namespace

namespace {

std::vector<const btCollisionObject*>& CandidateScratch() {
    thread_local std::vector<const btCollisionObject*> scratch;
    return scratch;
}

bool Overlaps(const btVector3& aMin, const btVector3& aMax, const btVector3& bMin, const btVector3& bMax) {
    return aMin.x() <= bMax.x() && aMax.x() >= bMin.x() && aMin.y() <= bMax.y() && aMax.y() >= bMin.y() &&
           aMin.z() <= bMax.z() && aMax.z() >= bMin.z();
}

}  // namespace

CharacterMover::CharacterMover(btCollisionWorld& world, SpatialGrid& colliders, CharacterRecord& character)
    : world_(world),
      colliders_(colliders),
      character_(character),
      center_(character.position + character.center),
      halfCylinder_(std::max(btScalar(0), btScalar(character.height) * btScalar(0.5) - character.radius)),
      candidates_(CandidateScratch()) {}

void CharacterMover::GatherCandidates(const btVector3& motion) {
    // Slides never lengthen a pass, so the move stays within its motion's reach in every
    // direction, plus the step up and the grown capsule.
    const btScalar reach = Horizontal(motion).length();
    const btScalar r = character_.radius + character_.skinWidth + btScalar(0.01);
    const btScalar halfY = halfCylinder_ + r;
    const btScalar up = std::max(btScalar(0), motion.y()) + character_.stepOffset;
    const btScalar down = std::max(btScalar(0), -motion.y()) + character_.stepOffset;
    const btVector3 lo = center_ - btVector3(reach + r, halfY + down, reach + r);
    const btVector3 hi = center_ + btVector3(reach + r, halfY + up, reach + r);
    candidates_.clear();
    colliders_.Query(lo, hi, candidates_);
    QueryFilter filter;
    filter.ignore = &character_.object;
    std::erase_if(candidates_, [&](const btCollisionObject* object) { return !filter.Accepts(object); });
}

// Two upright capsules touch when their centre lines come within the sum of their radii, so the
// sweep is a segment against one capsule whose core is both cores end to end.
void CharacterMover::SweepAgainstCharacter(const btVector3& from, const btVector3& delta,
                                           const CharacterRecord& other, SweepCallback& callback) const {
    const btVector3 centre = other.position + other.center;
    const btScalar otherHalf = std::max(btScalar(0), btScalar(other.height) * btScalar(0.5) - other.radius);
    const btScalar half = halfCylinder_ + otherHalf;
    const btScalar radius = character_.radius + character_.skinWidth + other.radius;
    const btVector3 o = from - centre;
    // Already touching: blocked only when pushing further in.
    btVector3 axisPoint(0, btClamped(o.y(), -half, half), 0);
    btVector3 away = o - axisPoint;
    const btScalar dist2 = away.length2();
    btScalar t;
    btVector3 n;
    if (dist2 <= radius * radius) {
        if (dist2 < btScalar(1e-12)) return;
        n = away / btSqrt(dist2);
        if (n.dot(delta) >= btScalar(-1e-3) * delta.length()) return;
        t = 0;
    } else if (!RayCapsule(o, delta, 1, half, radius, t, n)) {
        return;
    }
    if (t >= callback.m_closestHitFraction) return;
    callback.m_closestHitFraction = t;
    callback.object = &other.object;
    callback.normal = n;
    const btVector3 hitCentre = o + delta * t;
    callback.point = centre + btVector3(0, btClamped(hitCentre.y(), -half, half), 0) + n * other.radius;
}

CharacterMover::Hit CharacterMover::Sweep(const btVector3& from, const btVector3& delta) const {
    Hit h;
    const btScalar len = delta.length();
    if (len < btScalar(1e-7)) return h;
    const btScalar r = character_.radius + character_.skinWidth;
    const btVector3 extent(r, halfCylinder_ + r, r);
    btVector3 lo = from, hi = from;
    lo.setMin(from + delta);
    hi.setMax(from + delta);
    lo -= extent;
    hi += extent;

    QueryFilter filter;
    filter.ignore = &character_.object;
    SweepCallback callback(filter, delta / len, SweepCallback::Mode::SkipSeparating);
    const btTransform t0(btQuaternion::getIdentity(), from);
    const btTransform t1(btQuaternion::getIdentity(), from + delta);
    for (const btCollisionObject* object : candidates_) {
        const btBroadphaseProxy* proxy = object->getBroadphaseHandle();
        if (!Overlaps(lo, hi, proxy->m_aabbMin, proxy->m_aabbMax)) continue;
        if (const TerrainGrid* grid = TerrainOf(object)) {
            // Over a height map the bottom sphere is the first part of the capsule to touch.
            SphereSweepHit hit;
            if (SweepSphereTerrain(*grid, object->getWorldTransform(), from - btVector3(0, halfCylinder_, 0),
                                   delta, r, false, callback.m_closestHitFraction, hit)) {
                callback.m_closestHitFraction = hit.fraction;
                callback.object = object;
                callback.normal = hit.normal;
                callback.point = hit.point;
            }
            continue;
        }
        if (object->getUserIndex() == kOwnerCharacter) {
            SweepAgainstCharacter(from, delta, static_cast<const CharacterRecord&>(*OwnerOf(object)),
                                  callback);
            continue;
        }
        btCollisionWorld::objectQuerySingle(
            character_.sweepShape.get(), t0, t1, const_cast<btCollisionObject*>(object),
            object->getCollisionShape(), object->getWorldTransform(), callback, 0);
    }
    if (!callback.object) return h;
    h.hit = true;
    h.fraction = callback.m_closestHitFraction;
    h.normal = callback.normal;
    h.point = callback.point;
    return h;
}

CharacterMover::SlideResult CharacterMover::Slide(const btVector3& start, const btVector3& motion,
                                                  bool stopOnWalkable) const {
    SlideResult r;
    btVector3 pos = start;
    btVector3 remaining = motion;
    btVector3 planes[kSlideIterations];
    int planeCount = 0;
    const btScalar halfHeight = btScalar(character_.height) * btScalar(0.5);

    for (int i = 0; i < kSlideIterations; ++i) {
        const btScalar len = remaining.length();
        if (len < btScalar(1e-6)) break;
        const Hit h = Sweep(pos, remaining);
        if (!h.hit) {
            pos += remaining;
            break;
        }
        const btScalar travel = std::max(btScalar(0), h.fraction * len - kContactGap);
        pos += remaining * (travel / len);
        const btVector3 leftover = remaining * (btScalar(1) - travel / len);

        const btVector3& n = h.normal;
        if (n.y() > kFlatEps)
            r.flags = r.flags | CollisionFlags::Below;
        else if (n.y() < -kFlatEps)
            r.flags = r.flags | CollisionFlags::Above;
        else
            r.flags = r.flags | CollisionFlags::Sides;
        const bool walkable = n.y() >= character_.slopeLimitCos;
        if (walkable && n.y() > kFlatEps) {
            r.walkableBelow = true;
            r.groundNormal = n;
        }
        if (stopOnWalkable && walkable) break;

        // Slide along the contact plane; a wall or a slope too steep to walk must not lift the
        // character, so there only the part of the motion into the surface's horizontal
        // direction is taken away.
        btVector3 plane = n;
        btVector3 slide = leftover - n * leftover.dot(n);
        if (!walkable && n.y() > -kFlatEps) {
            btVector3 flat = Horizontal(n);
            if (slide.y() > 0 && flat.length2() > btScalar(1e-8)) {
                flat.normalize();
                plane = flat;
                slide = leftover - flat * leftover.dot(flat);
                slide.setY(std::min(slide.y(), btScalar(0)));
            }
            if (Horizontal(leftover).length2() > btScalar(1e-10)) {
                const btScalar contactHeight = h.point.y() - (pos.y() - halfHeight);
                if (contactHeight <= btScalar(character_.stepOffset)) r.blockedLow = true;
            }
        }

        // Keep clear of every plane met during this pass: two planes leave their crease line,
        // three leave nothing.
        if (planeCount < kSlideIterations) planes[planeCount++] = plane;
        for (int j = 0; j < planeCount - 1; ++j) {
            if (slide.dot(planes[j]) >= btScalar(-1e-6)) continue;
            if (planeCount == 2) {
                btVector3 crease = planes[0].cross(planes[1]);
                if (crease.length2() > btScalar(1e-10)) {
                    crease.normalize();
                    slide = crease * crease.dot(leftover);
                } else {
                    slide.setZero();
                }
            } else {
                slide.setZero();
            }
            break;
        }
        // Never turn back against the requested motion: that is what makes characters jitter
        // in corners.
        if (slide.dot(motion) <= btScalar(0)) break;
        remaining = slide;
    }
    r.end = pos;
    return r;
}

bool CharacterMover::WalkableBelow(const btVector3& capsuleCenter, btScalar reach) const {
    const btVector3 from = capsuleCenter - btVector3(0, halfCylinder_, 0);
    const btVector3 to = from - btVector3(0, reach, 0);
    QueryFilter filter;
    filter.ignore = &character_.object;
    ClosestRayCallback callback(filter, from, to);
    world_.rayTest(from, to, callback);
    return callback.hasHit() && callback.normal.y() >= character_.slopeLimitCos;
}

bool CharacterMover::TryStep(const btVector3& start, const btVector3& horizontal, btScalar drop,
                             const SlideResult& plain, SlideResult& result) const {
    const btScalar stepOffset = character_.stepOffset;
    if (stepOffset <= 0) return false;
    const Hit up = Sweep(start, btVector3(0, stepOffset, 0));
    const btScalar raise =
        up.hit ? std::max(btScalar(0), up.fraction * stepOffset - kContactGap) : stepOffset;
    if (raise < btScalar(1e-4)) return false;
    const SlideResult side = Slide(start + btVector3(0, raise, 0), horizontal, false);

    // Worth it only if it got further along the wanted direction than the plain pass did.
    const btVector3 dir = horizontal.normalized();
    if ((side.end - start).dot(dir) <= (plain.end - start).dot(dir) + btScalar(1e-4)) return false;

    // It must come down onto something: walkable itself, or the edge of something with walkable
    // ground under the capsule (a sphere resting on a ledge's rim touches it at an angle).
    const btScalar fall = raise + drop;
    const Hit down = Sweep(side.end, btVector3(0, -fall, 0));
    if (!down.hit || down.normal.y() <= kFlatEps) return false;
    const btVector3 landed =
        side.end - btVector3(0, std::max(btScalar(0), down.fraction * fall - kContactGap), 0);
    if (down.normal.y() < character_.slopeLimitCos &&
        !WalkableBelow(landed, character_.radius + character_.skinWidth + stepOffset))
        return false;

    result.end = landed;
    result.flags = side.flags | CollisionFlags::Below;
    return true;
}

// Three passes, as a walker moves: up (only when asked to rise), across, then down. Keeping the
// fall out of the sideways pass lets a character walk up and down slopes at its full speed and
// stand on a slope without creeping down it.
CollisionFlags CharacterMover::Move(const btVector3& motion) {
    GatherCandidates(motion);
    btVector3 pos = center_;
    CollisionFlags flags = CollisionFlags::None;
    const btVector3 horizontal = Horizontal(motion);
    const btScalar vy = motion.y();
    if (vy > 0) {
        const SlideResult up = Slide(pos, btVector3(0, vy, 0), false);
        pos = up.end;
        flags = flags | up.flags;
    }
    bool walkableBelow = false;
    btVector3 groundNormal(0, 1, 0);
    if (horizontal.length2() > btScalar(1e-12)) {
        // Standing on walkable ground, walk along its slope at full horizontal speed: uphill the
        // sweep then rarely meets the ground, downhill the character stays on it.
        btVector3 across = horizontal;
        const btVector3& g = character_.groundNormal;
        if (character_.onGround && vy <= 0 && g.y() >= btScalar(0.3))
            across.setY(-(g.x() * horizontal.x() + g.z() * horizontal.z()) / g.y());
        const SlideResult side = Slide(pos, across, false);
        SlideResult stepped;
        if (side.blockedLow && vy <= 0 && TryStep(pos, horizontal, -vy, side, stepped)) {
            center_ = stepped.end;
            groundNormal_ = btVector3(0, 1, 0);
            walkable_ = true;
            return flags | stepped.flags;
        }
        pos = side.end;
        flags = flags | side.flags;
        walkableBelow = side.walkableBelow;
        groundNormal = side.groundNormal;
    }
    if (vy < 0) {
        const SlideResult down = Slide(pos, btVector3(0, vy, 0), true);
        pos = down.end;
        flags = flags | down.flags;
        if (down.walkableBelow) {
            walkableBelow = true;
            groundNormal = down.groundNormal;
        }
    }
    center_ = pos;
    walkable_ = walkableBelow;
    groundNormal_ = groundNormal;
    return flags;
}

}  // namespace kx::physics_detail
