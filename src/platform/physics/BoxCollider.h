// A box collider: size in the object's local space, scaled by the object's world scale.
#pragma once
#include "platform/physics/Collider.h"

namespace kx {

class BoxCollider : public Collider {
public:
    Watched<Vector3> size{Vector3{1, 1, 1}};

    static void Reflect(TypeBuilder<BoxCollider>& t);

protected:
    bool MakeShape(Vector3 scale, ShapeDesc& shape, Vector3& offset) const override;
    void FillShapeKey(ShapeKey& key) const override;
};

}  // namespace kx
