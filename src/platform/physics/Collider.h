// Base of the collider components: a shape placed on its object (centre offset, world scale), its
// trigger flag, its world bounds and the Rigidbody it belongs to. Without a Rigidbody on the object
// or a parent the collider is static; its body follows the transform when a script moves it.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "platform/physics/Bounds.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Scene.h"

namespace kx {

class Rigidbody;
class PhysicsSystem;

class Collider : public Component {
public:
    Watched<bool> isTrigger{false};
    Watched<Vector3> center{Vector3{0, 0, 0}};  // of the shape, in the object's local space

    // World-space box around the shape; empty (zero size at the origin) while the collider is
    // disabled or its object inactive.
    Bounds bounds() const;
    // The Rigidbody on this object or the nearest parent that has one.
    Rigidbody* attachedRigidbody() const;

    ~Collider() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    static void Reflect(TypeBuilder<Collider>& t);

protected:
    // Shape fields as numbers; a change of any of them rebuilds the physics shape.
    using ShapeKey = std::array<double, 12>;

    // The shape with the world scale applied, in the body's frame; `offset` receives the scaled
    // centre. False when there is nothing to build (a terrain collider without a terrain).
    virtual bool MakeShape(Vector3 scale, ShapeDesc& shape, Vector3& offset) const = 0;
    // Fills key[4..] with the subclass's own shape fields (the base fills key[0..3]).
    virtual void FillShapeKey(ShapeKey& key) const = 0;
    // Terrain ignores its object's rotation and scale, as the terrain itself does.
    virtual bool followsRotationAndScale() const { return true; }
    // Whether everything it is built from shows as a write of a watched transform or field; a
    // terrain's samples change without either, so its collider is looked at before every query.
    virtual bool watchesTransformsOnly() const { return true; }

    // Run by the physics system: builds, rebuilds or moves the physics object as the component
    // and its transform now say; removes it.
    virtual void SyncPhysics(PhysicsWorld& world);
    virtual void RemovePhysics(PhysicsWorld& world);
    virtual Bounds PhysicsBounds(const PhysicsWorld& world) const;
    // Characters and colliders of a Rigidbody take part in trigger events; static ones only with them.
    virtual bool movesByItself() const;
    void MarkDirty();
    ShapeKey MakeKey() const;
    // Whether a transform from this object up to its root changed since SnapChain, or the chain
    // of parents itself.
    enum class ChainState { Unchanged, Moved, Reparented };
    ChainState CheckChain() const;
    void SnapChain();
    // The chain's transforms report their writes to the physics system while it is registered.
    void UnwatchChain();
    void ForgetLink(const Transform* t);

    std::uint64_t physicsKey_ = 0;  // the userData of its body or character; 0 until first built
    bool registered_ = false;       // enabled and active: known to the physics system
    bool dirty_ = true;             // the physics object must be (re)built
    bool queued_ = false;           // in the physics system's list of colliders to build
    bool inBatch_ = false;          // in the physics system's list of moved colliders
    bool watching_ = false;         // chain_'s transforms know it
    ShapeKey builtKey_{};
    int builtLayer_ = 0;
    Vector3 syncedPosition_{}, syncedScale_{1, 1, 1};
    Quaternion syncedRotation_ = Quaternion::identity();
    struct ChainLink {
        Transform* transform;
        Vector3 position;
        Quaternion rotation;
        Vector3 scale;
    };
    std::vector<ChainLink> chain_;  // local poses up to the root as last synced

private:
    friend class PhysicsSystem;
    friend class Rigidbody;
    void BuildBody(PhysicsWorld& world, Vector3 position, Quaternion rotation, Vector3 scale);

    BodyId body_;
    BodyKind kind_ = BodyKind::Static;
    Ref<Rigidbody> rb_;      // the Rigidbody it was built for
    bool primary_ = false;   // carries the Rigidbody's simulated body
    Vector3 relPosition_{};  // pose relative to the Rigidbody's object (primary only)
    Quaternion relRotation_ = Quaternion::identity();
    // The Rigidbody's settings the body was built with (primary only).
    float builtMass_ = 1, builtDrag_ = 0, builtAngularDrag_ = 0;
    bool builtGravity_ = true, builtKinematic_ = false, builtFreeze_ = false;
};

}  // namespace kx
