// Terrain collider: a heightfield of the Terrain's samples at the object's position.
#include "platform/physics/TerrainCollider.h"

#include <cstdint>

#include "platform/render/Terrain.h"

namespace kx {

Terrain* TerrainCollider::terrain() const {
    return GetComponent<Terrain>();
}

bool TerrainCollider::MakeShape(Vector3 /*scale*/, ShapeDesc& shape, Vector3& offset) const {
    Terrain* t = terrain();
    if (!t) return false;
    const int n = t->samples();
    // Heights not made yet (the collider came first) or made for another resolution.
    if (t->heights().size() != std::size_t(n) * std::size_t(n)) t->Rebuild();
    if (t->heights().size() != std::size_t(n) * std::size_t(n)) return false;
    HeightfieldShape field;
    field.width = n;
    field.depth = n;
    field.cellSize = t->cellSize();
    field.cellSizeZ = t->cellSizeZ();
    field.heights = t->heights();
    shape = std::move(field);
    offset = Vector3::zero();
    return true;
}

void TerrainCollider::FillShapeKey(ShapeKey& key) const {
    Terrain* t = terrain();
    key[4] = static_cast<double>(reinterpret_cast<std::uintptr_t>(t));
    if (!t) return;
    key[5] = static_cast<double>(t->revision());
    key[6] = t->size.x;
    key[7] = t->size.z;
    key[8] = t->samples();
}

void TerrainCollider::Reflect(TypeBuilder<TerrainCollider>& t) {
    t.property(
        "terrainData", [](TerrainCollider& c) { return Ref<Terrain>(c.terrain()); }, nullptr);
}

}  // namespace kx

KX_REGISTER(kx::TerrainCollider, kx::Collider)
