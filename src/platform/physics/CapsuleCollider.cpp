// Capsule collider shape: the axis scale stretches its height, the larger other axis its radius.
#include "platform/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

namespace kx {

// Turns radius, height and direction into a scaled capsule whose height never drops below its two
// caps.
bool CapsuleCollider::MakeShape(Vector3 scale, ShapeDesc& shape, Vector3& offset) const {
    // A direction outside 0 to 2 falls back to y, which also keeps the index into s in range.
    const int axis = direction >= 0 && direction <= 2 ? direction : 1;
    const float s[3] = {std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)};
    const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    CapsuleShape c;
    c.radius = radius * across;
    // Radius 0.5 and height 2 at scale (3, 1, 1) along y give radius 1.5 and height 3, a sphere.
    c.height = std::max(height * s[axis], 2 * c.radius);
    c.direction = axis;
    shape = c;
    offset = Vector3::Scale(center, scale);
    return true;
}

void CapsuleCollider::FillShapeKey(ShapeKey& key) const {
    key[4] = radius;
    key[5] = height;
    key[6] = direction;
}

void CapsuleCollider::Reflect(TypeBuilder<CapsuleCollider>& t) {
    t.field("radius", &CapsuleCollider::radius)
        .field("height", &CapsuleCollider::height)
        .field("direction", &CapsuleCollider::direction);
}

}  // namespace kx

KX_REGISTER(kx::CapsuleCollider, kx::Collider)
