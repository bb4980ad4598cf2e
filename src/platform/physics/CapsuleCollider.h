// A capsule collider along a local axis (direction 0 x, 1 y, 2 z); height includes both caps.
#pragma once
#include "platform/physics/Collider.h"

namespace kx {

class CapsuleCollider : public Collider {
public:
    Watched<float> radius{0.5f};
    Watched<float> height{2};
    Watched<int> direction{1};  // 0 x, 1 y, 2 z

    static void Reflect(TypeBuilder<CapsuleCollider>& t);

protected:
    bool MakeShape(Vector3 scale, ShapeDesc& shape, Vector3& offset) const override;
    void FillShapeKey(ShapeKey& key) const override;
};

}  // namespace kx
