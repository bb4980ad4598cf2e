// A sphere collider: radius in local space, scaled by the largest of the object's world scale axes.
#pragma once
#include "platform/physics/Collider.h"

namespace kx {

class SphereCollider : public Collider {
public:
    Watched<float> radius{0.5f};

    static void Reflect(TypeBuilder<SphereCollider>& t);

protected:
    bool MakeShape(Vector3 scale, ShapeDesc& shape, Vector3& offset) const override;
    void FillShapeKey(ShapeKey& key) const override;
};

}  // namespace kx
