// Sphere collider shape.
#include "platform/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

namespace kx {

// Builds a sphere that stays round under uneven or mirrored scale by using the largest absolute
// axis: radius 0.5 at scale (1, -3, 2) becomes 1.5, while the centre scales per axis, sign
// included.
bool SphereCollider::MakeShape(Vector3 scale, ShapeDesc& shape, Vector3& offset) const {
    const float s = std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
    shape = SphereShape{radius * s};
    offset = Vector3::Scale(center, scale);
    return true;
}

void SphereCollider::FillShapeKey(ShapeKey& key) const {
    key[4] = radius;
}

void SphereCollider::Reflect(TypeBuilder<SphereCollider>& t) {
    t.field("radius", &SphereCollider::radius);
}

}  // namespace kx

KX_REGISTER(kx::SphereCollider, kx::Collider)
