// The collider of a Terrain on the same object: a heightfield over the same samples, split into the
// same triangles as Terrain::SampleHeight. Like the terrain it follows its object's position only.
#pragma once
#include "platform/physics/Collider.h"

namespace kx {

class Terrain;

class TerrainCollider : public Collider {
public:
    Terrain* terrain() const;
    static void Reflect(TypeBuilder<TerrainCollider>& t);

protected:
    bool MakeShape(Vector3 scale, ShapeDesc& shape, Vector3& offset) const override;
    void FillShapeKey(ShapeKey& key) const override;
    bool followsRotationAndScale() const override { return false; }
    bool watchesTransformsOnly() const override { return false; }
};

}  // namespace kx
