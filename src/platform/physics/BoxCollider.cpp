// Box collider shape.
#include "platform/physics/BoxCollider.h"

#include <cmath>

namespace kx {

// Builds half extents from the absolute scale but the offset from the signed one: size 2 and
// centre 1 at scale -3 give half extent 3 and offset -3.
bool BoxCollider::MakeShape(Vector3 scale, ShapeDesc& shape, Vector3& offset) const {
    const Vector3 s{std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)};
    shape = BoxShape{Vector3::Scale(size, s) * 0.5f};
    offset = Vector3::Scale(center, scale);
    return true;
}

void BoxCollider::FillShapeKey(ShapeKey& key) const {
    // Slots 0 to 3 belong to Collider::MakeKey.
    key[4] = size->x;
    key[5] = size->y;
    key[6] = size->z;
}

void BoxCollider::Reflect(TypeBuilder<BoxCollider>& t) {
    t.field("size", &BoxCollider::size);
}

}  // namespace kx

KX_REGISTER(kx::BoxCollider, kx::Collider)
