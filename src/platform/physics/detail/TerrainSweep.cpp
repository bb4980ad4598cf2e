// Swept sphere against terrain triangles: start contact, face, then edges and vertices
// (the classic closed-form tests, each a plane distance or a quadratic root).
#include "platform/physics/detail/TerrainSweep.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kx::physics_detail {

namespace {

// Smallest root of a t^2 + b t + c = 0 in [0, maxT].
bool LowestRoot(btScalar a, btScalar b, btScalar c, btScalar maxT, btScalar& root) {
    if (btFabs(a) < btScalar(1e-12)) return false;
    const btScalar det = b * b - 4 * a * c;
    if (det < 0) return false;
    const btScalar s = btSqrt(det);
    btScalar r1 = (-b - s) / (2 * a), r2 = (-b + s) / (2 * a);
    if (r1 > r2) std::swap(r1, r2);
    if (r1 >= 0 && r1 <= maxT) {
        root = r1;
        return true;
    }
    if (r2 >= 0 && r2 <= maxT) {
        root = r2;
        return true;
    }
    return false;
}

btVector3 ClosestPointOnTriangle(const btVector3& p, const btVector3& a, const btVector3& b,
                                 const btVector3& c) {
    const btVector3 ab = b - a, ac = c - a, ap = p - a;
    const btScalar d1 = ab.dot(ap), d2 = ac.dot(ap);
    if (d1 <= 0 && d2 <= 0) return a;
    const btVector3 bp = p - b;
    const btScalar d3 = ab.dot(bp), d4 = ac.dot(bp);
    if (d3 >= 0 && d4 <= d3) return b;
    const btScalar vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    const btVector3 cp = p - c;
    const btScalar d5 = ab.dot(cp), d6 = ac.dot(cp);
    if (d6 >= 0 && d5 <= d6) return c;
    const btScalar vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    const btScalar va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    const btScalar denom = 1 / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

struct Candidate {
    btVector3 a, b, c, faceN;  // faceN faces the sphere's start
    btScalar tPlane;           // no contact before this: when the plane, or the triangle, comes in reach
    btScalar dist0;            // start distance of the centre from the plane
};

// Collects the triangles the sphere could reach, each with the time its plane is reached, then
// tests them in that order: once a hit is found, no triangle whose plane comes later can beat it,
// so on smooth ground only a triangle or two get the full edge and vertex tests.
class SphereTriangleSweep {
public:
    SphereTriangleSweep(const btVector3& base, const btVector3& velocity, btScalar radius,
                        bool skipStartContacts, btScalar maxT, std::vector<Candidate>& scratch);

    void Triangle(const btVector3& a, const btVector3& b, const btVector3& c, const btVector3& unitNormal);
    void Finish();

    bool found = false;
    btScalar t = 1;
    btVector3 normal{0, 1, 0};
    btVector3 point{0, 0, 0};

private:
    void Record(btScalar time, const btVector3& contact);
    void EdgesAndVertices(const btVector3& a, const btVector3& b, const btVector3& c);

    btVector3 base_, v_;
    btScalar r_;
    bool skipStart_;
    btScalar best_;
    std::vector<Candidate>& candidates_;
};

SphereTriangleSweep::SphereTriangleSweep(const btVector3& base, const btVector3& velocity, btScalar radius,
                                         bool skipStartContacts, btScalar maxT,
                                         std::vector<Candidate>& scratch)
    : base_(base),
      v_(velocity),
      r_(radius),
      skipStart_(skipStartContacts),
      best_(maxT),
      candidates_(scratch) {
    candidates_.clear();
}

void SphereTriangleSweep::Record(btScalar time, const btVector3& contact) {
    btVector3 n = base_ + v_ * time - contact;
    const btScalar len = n.length();
    if (len < btScalar(1e-9)) return;
    best_ = t = time;
    normal = n / len;
    point = contact;
    found = true;
}

void SphereTriangleSweep::Triangle(const btVector3& a, const btVector3& b, const btVector3& c,
                                   const btVector3& unitNormal) {
    btVector3 faceN = unitNormal;
    btScalar dist0 = faceN.dot(base_ - a);
    if (dist0 < 0) {
        faceN = -faceN;
        dist0 = -dist0;
    }
    const btScalar nDotV = faceN.dot(v_);
    if (dist0 <= r_ * btScalar(1.00005)) {
        // Close to the plane at the start: touching the triangle itself, or only its plane.
        const btVector3 q = ClosestPointOnTriangle(base_, a, b, c);
        const btScalar d2 = (base_ - q).length2();
        if (d2 <= r_ * r_ * btScalar(1.0001)) {
            if (skipStart_) return;
            btVector3 n = d2 > btScalar(1e-12) ? (base_ - q) / btSqrt(d2) : faceN;
            // Only a contact being pushed into stops the move; one moved away from or along is free.
            if (n.dot(v_) < btScalar(-1e-3) * v_.length() && best_ > 0) {
                best_ = t = 0;
                normal = n;
                point = q;
                found = true;
            }
            return;
        }
        // It cannot touch before it has covered its start distance to the triangle.
        const btScalar speed = v_.length();
        if (speed <= 0) return;
        const btScalar tLower = (btSqrt(d2) - r_) / speed;
        if (tLower > best_) return;
        candidates_.push_back({a, b, c, faceN, tLower, dist0});
        return;
    }
    if (nDotV >= 0) return;  // moving away from or along a plane it does not reach
    const btScalar tPlane = (dist0 - r_) / -nDotV;
    if (tPlane > best_) return;
    candidates_.push_back({a, b, c, faceN, tPlane, dist0});
}

void SphereTriangleSweep::Finish() {
    std::sort(candidates_.begin(), candidates_.end(),
              [](const Candidate& x, const Candidate& y) { return x.tPlane < y.tPlane; });
    for (const Candidate& k : candidates_) {
        if (k.tPlane >= best_) break;  // tPlane is a lower bound: nothing later can come sooner
        if (k.dist0 > r_) {            // then tPlane is the exact time the plane is reached
            // The sphere's leading point reaches the plane inside the triangle: that is the hit.
            const btVector3 p = base_ + v_ * k.tPlane - k.faceN * r_;
            const btScalar s1 = (k.b - k.a).cross(p - k.a).dot(k.faceN);
            const btScalar s2 = (k.c - k.b).cross(p - k.b).dot(k.faceN);
            const btScalar s3 = (k.a - k.c).cross(p - k.c).dot(k.faceN);
            if ((s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0)) {
                Record(k.tPlane, p);
                continue;
            }
        }
        EdgesAndVertices(k.a, k.b, k.c);
    }
}

void SphereTriangleSweep::EdgesAndVertices(const btVector3& a, const btVector3& b, const btVector3& c) {
    const btScalar vv = v_.length2();
    const btScalar rr = r_ * r_;
    const btVector3* verts[3] = {&a, &b, &c};
    for (const btVector3* p : verts) {
        const btVector3 bp = base_ - *p;
        btScalar root;
        if (LowestRoot(vv, 2 * v_.dot(bp), bp.length2() - rr, best_, root)) Record(root, *p);
    }
    for (int i = 0; i < 3; ++i) {
        const btVector3& p1 = *verts[i];
        const btVector3& p2 = *verts[(i + 1) % 3];
        const btVector3 edge = p2 - p1;
        const btVector3 btv = p1 - base_;
        const btScalar edgeSq = edge.length2();
        const btScalar edgeDotV = edge.dot(v_);
        const btScalar edgeDotBtv = edge.dot(btv);
        const btScalar qa = edgeSq * -vv + edgeDotV * edgeDotV;
        const btScalar qb = edgeSq * (2 * v_.dot(btv)) - 2 * edgeDotV * edgeDotBtv;
        const btScalar qc = edgeSq * (rr - btv.length2()) + edgeDotBtv * edgeDotBtv;
        btScalar root;
        if (!LowestRoot(qa, qb, qc, best_, root)) continue;
        const btScalar f = (edgeDotV * root - edgeDotBtv) / edgeSq;
        if (f >= 0 && f <= 1) Record(root, p1 + edge * f);
    }
}

}  // namespace

std::vector<btVector3> TerrainNormals(const float* h, int width, int depth, btScalar cellX, btScalar cellZ) {
    std::vector<btVector3> out(std::size_t(width - 1) * std::size_t(depth - 1) * 2);
    for (int j = 0; j + 1 < depth; ++j) {
        for (int i = 0; i + 1 < width; ++i) {
            const btVector3 v00(i * cellX, h[j * width + i], j * cellZ);
            const btVector3 v10((i + 1) * cellX, h[j * width + i + 1], j * cellZ);
            const btVector3 v01(i * cellX, h[(j + 1) * width + i], (j + 1) * cellZ);
            const btVector3 v11((i + 1) * cellX, h[(j + 1) * width + i + 1], (j + 1) * cellZ);
            btVector3* n = &out[std::size_t(j * (width - 1) + i) * 2];
            // Upward-facing; a height map's triangles always have area, so these never vanish.
            n[0] = (v11 - v00).cross(v01 - v00).normalized();
            n[1] = (v10 - v00).cross(v11 - v00).normalized();
        }
    }
    return out;
}

bool IsUprightTerrain(const btCollisionObject* object) {
    return object->getCollisionShape()->getShapeType() == TERRAIN_SHAPE_PROXYTYPE &&
           object->getWorldTransform().getBasis().getColumn(1).y() > btScalar(0.99999);
}

bool SweepSphereTerrain(const TerrainGrid& grid, const btTransform& xf, const btVector3& from,
                        const btVector3& delta, btScalar radius, bool skipStartContacts, btScalar maxFraction,
                        SphereSweepHit& hit) {
    const btVector3 base = xf.invXform(from) + grid.offset;
    const btVector3 v = xf.getBasis().transpose() * delta;
    btVector3 lo = base, hi = base;
    lo.setMin(base + v);
    hi.setMax(base + v);
    const btScalar pad = radius + btScalar(1e-3);
    lo -= btVector3(pad, pad, pad);
    hi += btVector3(pad, pad, pad);

    const btScalar invX = 1 / grid.cellX, invZ = 1 / grid.cellZ;
    const int i0 = std::max(0, int(std::floor(lo.x() * invX)));
    const int i1 = std::min(grid.width - 2, int(std::floor(hi.x() * invX)));
    const int j0 = std::max(0, int(std::floor(lo.z() * invZ)));
    const int j1 = std::min(grid.depth - 2, int(std::floor(hi.z() * invZ)));
    if (i0 > i1 || j0 > j1) return false;

    thread_local std::vector<Candidate> scratch;
    SphereTriangleSweep sweep(base, v, radius, skipStartContacts, maxFraction, scratch);
    const float* h = grid.heights;
    const int w = grid.width;
    // Seen from above the sphere covers a stadium around its path; `reach` bounds it around the
    // path's midpoint, which culls the corner cells of the box and the far triangle of a cell.
    const btScalar mx = base.x() + v.x() * btScalar(0.5), mz = base.z() + v.z() * btScalar(0.5);
    const btScalar reach = radius + btScalar(0.5) * btSqrt(v.x() * v.x() + v.z() * v.z()) + btScalar(1e-3);
    const btScalar reach2 = reach * reach;
    const btScalar invDiagonal = 1 / btSqrt(grid.cellX * grid.cellX + grid.cellZ * grid.cellZ);
    for (int j = j0; j <= j1; ++j) {
        for (int i = i0; i <= i1; ++i) {
            const btScalar x0 = i * grid.cellX, x1 = (i + 1) * grid.cellX;
            const btScalar z0 = j * grid.cellZ, z1 = (j + 1) * grid.cellZ;
            const btScalar dx = std::max(std::max(x0 - mx, mx - x1), btScalar(0));
            const btScalar dz = std::max(std::max(z0 - mz, mz - z1), btScalar(0));
            if (dx * dx + dz * dz > reach2) continue;
            const btScalar h00 = h[j * w + i], h10 = h[j * w + i + 1];
            const btScalar h01 = h[(j + 1) * w + i], h11 = h[(j + 1) * w + i + 1];
            // Cells entirely above or below the swept box cannot be touched.
            if (std::max(std::max(h00, h10), std::max(h01, h11)) < lo.y() ||
                std::min(std::min(h00, h10), std::min(h01, h11)) > hi.y())
                continue;
            const btVector3 v00(x0, h00, z0), v10(x1, h10, z0), v01(x0, h01, z1), v11(x1, h11, z1);
            // Signed distance from the cell's diagonal: the (v00, v01, v11) half lies where
            // (z - z0) / cellZ >= (x - x0) / cellX.
            const btScalar side = ((mx - x0) * grid.cellZ - (mz - z0) * grid.cellX) * invDiagonal;
            const btVector3* n = grid.normals + std::size_t(j * (w - 1) + i) * 2;
            if (side <= reach) sweep.Triangle(v00, v01, v11, n[0]);
            if (side >= -reach) sweep.Triangle(v00, v11, v10, n[1]);
        }
    }
    sweep.Finish();
    if (!sweep.found) return false;
    hit.fraction = sweep.t;
    hit.normal = xf.getBasis() * sweep.normal;
    hit.point = xf(sweep.point - grid.offset);
    return true;
}

namespace {

// Moller-Trumbore, both faces; t along from + t * d.
bool RayTriangle(const btVector3& o, const btVector3& d, const btVector3& a, const btVector3& b,
                 const btVector3& c, btScalar maxT, btScalar& t) {
    const btVector3 e1 = b - a, e2 = c - a;
    const btVector3 p = d.cross(e2);
    const btScalar det = e1.dot(p);
    if (btFabs(det) < btScalar(1e-12)) return false;
    const btScalar inv = 1 / det;
    const btVector3 s = o - a;
    const btScalar u = s.dot(p) * inv;
    if (u < 0 || u > 1) return false;
    const btVector3 q = s.cross(e1);
    const btScalar v = d.dot(q) * inv;
    if (v < 0 || u + v > 1) return false;
    const btScalar tt = e2.dot(q) * inv;
    if (tt < 0 || tt > maxT) return false;
    t = tt;
    return true;
}

}  // namespace

bool RayTerrain(const TerrainGrid& grid, const btTransform& xf, const btVector3& from, const btVector3& to,
                btScalar maxFraction, int maxCells, bool& hit, btScalar& fraction, btVector3& normal) {
    const btVector3 o = xf.invXform(from) + grid.offset;
    const btVector3 d = xf.invXform(to) + grid.offset - o;
    btVector3 lo = o, hi = o;
    lo.setMin(o + d);
    hi.setMax(o + d);
    const btScalar invX = 1 / grid.cellX, invZ = 1 / grid.cellZ;
    const int i0 = std::max(0, int(std::floor(lo.x() * invX)));
    const int i1 = std::min(grid.width - 2, int(std::floor(hi.x() * invX)));
    const int j0 = std::max(0, int(std::floor(lo.z() * invZ)));
    const int j1 = std::min(grid.depth - 2, int(std::floor(hi.z() * invZ)));
    hit = false;
    if (i0 > i1 || j0 > j1) return true;
    if ((i1 - i0 + 1) * (j1 - j0 + 1) > maxCells) return false;
    const float* h = grid.heights;
    const int w = grid.width;
    btScalar best = maxFraction;
    btVector3 bestN(0, 1, 0);
    for (int j = j0; j <= j1; ++j) {
        for (int i = i0; i <= i1; ++i) {
            const btScalar h00 = h[j * w + i], h10 = h[j * w + i + 1];
            const btScalar h01 = h[(j + 1) * w + i], h11 = h[(j + 1) * w + i + 1];
            if (std::max(std::max(h00, h10), std::max(h01, h11)) < lo.y() ||
                std::min(std::min(h00, h10), std::min(h01, h11)) > hi.y())
                continue;
            const btScalar x0 = i * grid.cellX, x1 = (i + 1) * grid.cellX;
            const btScalar z0 = j * grid.cellZ, z1 = (j + 1) * grid.cellZ;
            const btVector3 v00(x0, h00, z0), v10(x1, h10, z0), v01(x0, h01, z1), v11(x1, h11, z1);
            btScalar t;
            if (RayTriangle(o, d, v00, v01, v11, best, t)) {
                best = t;
                bestN = (v01 - v00).cross(v11 - v00);
                hit = true;
            }
            if (RayTriangle(o, d, v00, v11, v10, best, t)) {
                best = t;
                bestN = (v11 - v00).cross(v10 - v00);
                hit = true;
            }
        }
    }
    if (hit) {
        fraction = best;
        bestN.normalize();
        if (bestN.dot(d) > 0) bestN = -bestN;
        normal = xf.getBasis() * bestN;
    }
    return true;
}

}  // namespace kx::physics_detail
