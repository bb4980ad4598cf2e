// The physics world on Bullet: bodies, the fixed step, trigger detection, queries and characters.
// Sections: world setup | shapes | bodies | simulation and triggers | queries | characters.
#include "platform/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/physics/detail/BulletConvert.h"
#include "platform/physics/detail/CharacterMover.h"
#include "platform/physics/detail/PhysicsWorldImpl.h"
#include "platform/physics/detail/QueryCallbacks.h"

namespace kx {

using namespace physics_detail;

namespace {

// Gathers the owner object of every proxy aabbTest offers. Returning true keeps the walk going.
// `out` has to point at a vector before use, since process writes through it unchecked.
struct CandidateCollector : btBroadphaseAabbCallback {
    std::vector<const btCollisionObject*>* out = nullptr;
    bool process(const btBroadphaseProxy* proxy) override {
        out->push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
};

// One buffer per thread, so repeated short raycasts reuse its capacity instead of allocating. The
// caller clears it first, and its contents last until the next use on the same thread.
std::vector<const btCollisionObject*>& QueryScratch() {
    thread_local std::vector<const btCollisionObject*> scratch;
    return scratch;
}

// Longest query; longer (or infinite) distances are cut here so hit points keep millimetre precision.
constexpr float kMaxQueryDistance = 10000.0f;
// Floor for radii and half extents, so a zero size still gives Bullet a shape with volume.
constexpr btScalar kMinSize = btScalar(1e-4);

// Turns a body's own pose into the pose Bullet works with, whose origin is the shape origin. With
// position (10, 0, 0), no rotation and offset (0, 1, 0) the result sits at (10, 1, 0). The offset
// is rotated first because it is given in the body's frame. GetTransform does the reverse.
btTransform Compose(const btVector3& position, const btQuaternion& rotation, const btVector3& offset) {
    return btTransform(rotation, position + quatRotate(rotation, offset));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// World setup

PhysicsWorld::Impl::Impl() {
    world.setGravity(btVector3(0, btScalar(-9.81), 0));
    // Objects that do not move keep their boxes; SetTransform and Move update the ones they touch.
    world.setForceUpdateAllAabbs(false);
}

PhysicsWorld::Impl::~Impl() {
    // The world's destructor would touch its objects' proxies, so take everything out first.
    bodies.ForEach([&](BodyRecord& rec) {
        // A disabled body has already left the world and the grid, so `enabled` doubles as the
        // record of whether it is in them.
        if (rec.enabled) RemoveFromWorld(rec);
    });
    characters.ForEach([&](CharacterRecord& rec) {
        if (rec.inWorld) RemoveFromWorld(rec);
    });
}

// Puts a body into Bullet's world and the collider grid. Bullet pairs two objects only if each
// one's group is in the other's mask, so mask 0 keeps triggers out of every pair, while static and
// kinematic bodies pair with dynamic ones alone. Group and mask are fixed at the moment of adding,
// so a change of trigger state needs a removal and a new add.
void PhysicsWorld::Impl::AddToWorld(BodyRecord& rec) {
    int group, mask;
    if (rec.isTrigger) {
        group = kGroupTrigger;
        mask = 0;
    } else if (rec.bodyKind == BodyKind::Dynamic) {
        group = kGroupDynamic;
        mask = btBroadphaseProxy::AllFilter & ~kGroupTrigger;
    } else {
        group = rec.bodyKind == BodyKind::Static ? kGroupStatic : kGroupKinematic;
        mask = kGroupDynamic;
    }
    world.addRigidBody(rec.body.get(), group, mask);
    // A kinematic body is moved from outside and must not fall asleep: sleeping objects are passed
    // over both by updateAabbs and by the grid update after a step.
    if (rec.bodyKind == BodyKind::Kinematic) rec.body->setActivationState(DISABLE_DEACTIVATION);
    // Forced, because the grid holds no current entry for a body that has just been added.
    TrackBody(rec, true);
}

void PhysicsWorld::Impl::RemoveFromWorld(BodyRecord& rec) {
    colliders.Remove(rec);
    world.removeRigidBody(rec.body.get());
}

// Keeps the collider grid's box for a body up to date. Raycast reads this grid for thin rays, so
// whatever moves or reshapes an enabled body has to end up here.
void PhysicsWorld::Impl::TrackBody(BodyRecord& rec, bool force) {
    btVector3 lo, hi;
    rec.shape->getAabb(rec.body->getWorldTransform(), lo, hi);
    // A static body is filed with its exact box: it rarely moves, so slack would only make queries
    // test it more often.
    if (rec.bodyKind == BodyKind::Static) {
        colliders.File(rec, lo, hi);
        return;
    }
    // Other bodies are filed with 0.25 of slack on each side and refiled only when the real box
    // leaves the filed one. A box spanning 1.0 to 2.0 in x is filed as 0.75 to 2.25; moved by 0.2
    // it spans 1.2 to 2.2 and stays, moved by 0.3 it reaches 2.3 and is filed anew as 1.05 to
    // 2.55.
    const GridEntry& e = rec.cellEntry;
    if (!force && e.filed && lo.x() >= e.lo.x() && lo.y() >= e.lo.y() && lo.z() >= e.lo.z() &&
        hi.x() <= e.hi.x() && hi.y() <= e.hi.y() && hi.z() <= e.hi.z())
        return;
    const btVector3 margin(btScalar(0.25), btScalar(0.25), btScalar(0.25));
    colliders.File(rec, lo - margin, hi + margin);
}

void PhysicsWorld::Impl::AddToWorld(CharacterRecord& rec) {
    // Characters pair only with dynamic bodies in Bullet's own step; their contact with the rest
    // of the world is worked out by CharacterMover during Move.
    world.addCollisionObject(&rec.object, kGroupCharacter, kGroupDynamic);
    // Kept awake so that dynamic bodies touching a moving character wake up with it.
    rec.object.setActivationState(DISABLE_DEACTIVATION);
    // Set before the box update, which returns at once for a character that is not in the world.
    // The update is forced because fatMin and fatMax may date from an earlier stay and could still
    // enclose the character, leaving the new proxy and the grid without the widened box.
    rec.inWorld = true;
    UpdateCharacterBox(rec, true);
}

// Renews the widened box in both the broadphase and the grid, so the two agree on where the
// character may be. Outside the world there is no broadphase handle to update, hence the early
// return.
void PhysicsWorld::Impl::UpdateCharacterBox(CharacterRecord& rec, bool force) {
    if (!rec.inWorld) return;
    btVector3 lo, hi;
    rec.shape->getAabb(rec.object.getWorldTransform(), lo, hi);
    if (!force && lo.x() >= rec.fatMin.x() && lo.y() >= rec.fatMin.y() && lo.z() >= rec.fatMin.z() &&
        hi.x() <= rec.fatMax.x() && hi.y() <= rec.fatMax.y() && hi.z() <= rec.fatMax.z())
        return;
    // A quarter metre of slack: a walker renews its box every few metres-per-second frames, not every frame.
    const btVector3 margin(btScalar(0.25), btScalar(0.25), btScalar(0.25));
    rec.fatMin = lo - margin;
    rec.fatMax = hi + margin;
    broadphase.setAabb(rec.object.getBroadphaseHandle(), rec.fatMin, rec.fatMax, &dispatcher);
    colliders.File(rec, rec.fatMin, rec.fatMax);
}

// Replaces Bullet's refresh of the boxes during a step. Characters are skipped because they never
// sleep: the refresh would otherwise shrink their widened box to the exact one on every step and
// undo what UpdateCharacterBox set. Sleeping and static objects are passed over unless the force
// flag is on, so code that moves them must update their box itself, as SetTransform does.
void physics_detail::DynamicsWorld::updateAabbs() {
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        btCollisionObject* object = m_collisionObjects[i];
        if (object->getUserIndex() == kOwnerCharacter) continue;
        if (m_forceUpdateAllAabbs || object->isActive()) updateSingleAabb(object);
    }
}

void PhysicsWorld::Impl::RemoveFromWorld(CharacterRecord& rec) {
    colliders.Remove(rec);
    world.removeCollisionObject(&rec.object);
    rec.inWorld = false;
}

// Constructor and destructor are defined here because unique_ptr needs the complete Impl type to
// destroy it.
PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

// ---------------------------------------------------------------------------------------------
// Shapes

namespace {

// What BuildShape hands to AddBody and SetShape. A heightfield shape keeps a raw pointer into
// `heights`, so the vector has to live as long as the shape and must be moved along with it, never
// copied and dropped.
struct BuiltShape {
    std::unique_ptr<btCollisionShape> shape;
    ShapeType type = ShapeType::Box;
    btVector3 offset{0, 0, 0};  // where Bullet's shape origin sits in the shape's own frame
    std::vector<float> heights;
    std::vector<btVector3> normals;
    TerrainGrid grid;  // pointers filled in once the samples have their final home
};

// False for NaN as well as for infinities. Either one would spread through Bullet's boxes and
// solver, so callers test before touching any state.
bool Finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Makes a Bullet shape from a description. Negative or tiny sizes are repaired, while non-finite
// sizes and inconsistent heightfields give nullopt. It touches no body or world, so a caller can
// try it first and give up without having changed anything.
std::optional<BuiltShape> BuildShape(const ShapeDesc& desc) {
    BuiltShape out;
    if (const auto* box = std::get_if<BoxShape>(&desc)) {
        if (!Finite(box->halfExtents)) return std::nullopt;
        // Signs are dropped and each half extent is raised to the minimum: (-0.5, 0, 2) becomes
        // (0.5, 0.0001, 2).
        btVector3 h(std::max(btFabs(box->halfExtents.x), kMinSize),
                    std::max(btFabs(box->halfExtents.y), kMinSize),
                    std::max(btFabs(box->halfExtents.z), kMinSize));
        // With half extents 0.5, 0.02 and 0.5 the margin set below is at most 0.01, half of the
        // smallest one.
        auto shape = std::make_unique<btBoxShape>(h);
        // The default margin would round small boxes; keep it below every half extent.
        shape->setMargin(std::min(shape->getMargin(), h[h.minAxis()] * btScalar(0.5)));
        out.shape = std::move(shape);
        out.type = ShapeType::Box;
    } else if (const auto* sphere = std::get_if<SphereShape>(&desc)) {
        if (!std::isfinite(sphere->radius)) return std::nullopt;
        out.shape = std::make_unique<btSphereShape>(std::max(btFabs(sphere->radius), kMinSize));
        out.type = ShapeType::Sphere;
    } else if (const auto* capsule = std::get_if<CapsuleShape>(&desc)) {
        if (!std::isfinite(capsule->radius) || !std::isfinite(capsule->height)) return std::nullopt;
        // The description gives the full height with both caps, while Bullet wants the straight
        // part between them. Radius 0.5 and height 2 give a cylinder of 1; height 0.8 is less than
        // the two caps, so the cylinder is 0 and the shape is a sphere of radius 0.5.
        const btScalar r = std::max(btFabs(capsule->radius), kMinSize);
        const btScalar cylinder = std::max(btScalar(0), btFabs(capsule->height) - 2 * r);
        // 0 lays the capsule along X and 2 along Z; any other value stands it along Y.
        switch (capsule->direction) {
            case 0:
                out.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
                break;
            case 2:
                out.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
                break;
            default:
                out.shape = std::make_unique<btCapsuleShape>(r, cylinder);
                break;
        }
        out.type = ShapeType::Capsule;
    } else if (const auto* field = std::get_if<HeightfieldShape>(&desc)) {
        const float cellX = field->cellSize;
        // A cellSizeZ of zero or less means square cells.
        const float cellZ = field->cellSizeZ > 0 ? field->cellSizeZ : field->cellSize;
        // Written as !(cellX > 0) so that NaN is refused too. The sample count is multiplied as
        // size_t, which keeps a large grid from overflowing int, and the width and depth tests
        // come first so that no negative value is converted.
        if (field->width < 2 || field->depth < 2 || !(cellX > 0) || !std::isfinite(cellX) ||
            !std::isfinite(field->cellSizeZ) ||
            field->heights.size() != std::size_t(field->width) * std::size_t(field->depth) ||
            !Finite(field->origin))
            return std::nullopt;
        // The samples are copied because Bullet does not copy them itself: the shape reads them
        // through the pointer it is given.
        out.heights = field->heights;
        // The lowest and highest sample are needed twice, as the height range given to Bullet and
        // to find the middle it centres the grid on. Reading sample 0 is fine here, as the check
        // above guarantees at least four samples.
        float lo = out.heights[0], hi = out.heights[0];
        for (float h : out.heights) {
            if (!std::isfinite(h)) return std::nullopt;
            lo = std::min(lo, h);
            hi = std::max(hi, h);
        }
        // flipQuadEdges = true splits each cell along its (i, j)-(i+1, j+1) diagonal.
        auto shape = std::make_unique<btHeightfieldTerrainShape>(field->width, field->depth,
                                                                 out.heights.data(), lo, hi, 1, true);
        // Bullet's grid has a spacing of 1, so the cell sizes enter as scale; heights stay
        // unscaled.
        shape->setLocalScaling(btVector3(cellX, 1, cellZ));
        shape->buildAccelerator();
        // Bullet centres the grid on its bounding box; our sample (0, 0) is at the shape origin.
        out.offset = ToBt(field->origin) + btVector3(btScalar(field->width - 1) * cellX * btScalar(0.5),
                                                     (lo + hi) * btScalar(0.5),
                                                     btScalar(field->depth - 1) * cellZ * btScalar(0.5));
        out.normals = TerrainNormals(out.heights.data(), field->width, field->depth, cellX, cellZ);
        out.grid.width = field->width;
        out.grid.depth = field->depth;
        out.grid.cellX = cellX;
        out.grid.cellZ = cellZ;
        // The grid keeps the centring shift alone, whereas out.offset also holds the description's
        // origin. The two are equal only when that origin is zero.
        out.grid.offset = out.offset - ToBt(field->origin);
        out.shape = std::move(shape);
        out.type = ShapeType::Heightfield;
    } else {
        return std::nullopt;
    }
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Bodies

BodyId PhysicsWorld::AddBody(const BodyDesc& desc) {
    // Everything that can be refused is refused before a record exists, so a failed call returns
    // an empty id and leaves the world as it was.
    std::optional<BuiltShape> built = BuildShape(desc.shape);
    if (!built || !Finite(desc.position) || !Finite(desc.center)) return {};

    auto rec = std::make_unique<BodyRecord>();
    rec->kind = kOwnerBody;
    rec->isTrigger = desc.isTrigger;
    // Keeps the layer in 0 to 31 so that it always names a bit of a 32-bit layer mask; 33 becomes
    // 1.
    rec->layer = desc.layer & 31;
    rec->userData = desc.userData;
    rec->shapeType = built->type;
    rec->bodyKind = desc.kind;
    // Bullet does not support moving concave shapes under simulation, so a terrain asked for as
    // dynamic becomes kinematic. Code below must test rec->bodyKind and not desc.kind.
    if (built->type == ShapeType::Heightfield && rec->bodyKind == BodyKind::Dynamic)
        rec->bodyKind = BodyKind::Kinematic;
    // Distance from the body's own origin to Bullet's origin, in the body's frame. It joins the
    // caller's centre with the centring shift of a heightfield, so poses can be converted the same
    // way for every shape.
    rec->center = ToBt(desc.center) + built->offset;
    // Mass 0 means immovable to Bullet, so a dynamic body gets at least a small one.
    rec->mass = std::max(desc.mass, 1e-4f);
    rec->useGravity = desc.useGravity;
    rec->heights = std::move(built->heights);  // moving keeps the buffer the shape points into
    rec->normals = std::move(built->normals);
    rec->grid = built->grid;
    // Taken only now that the vectors lie in the record, their final home.
    rec->grid.heights = rec->heights.data();
    rec->grid.normals = rec->normals.data();
    rec->shape = std::move(built->shape);

    const bool dynamic = rec->bodyKind == BodyKind::Dynamic;
    // Static and kinematic bodies are given mass 0, which makes Bullet treat them as immovable by
    // contacts and forces.
    const btScalar mass = dynamic ? rec->mass : 0;
    btVector3 inertia(0, 0, 0);
    if (dynamic) rec->shape->calculateLocalInertia(mass, inertia);
    // No motion state is passed, so Bullet takes the starting pose from m_startWorldTransform and
    // poses are read straight from the body afterwards.
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, rec->shape.get(), inertia);
    info.m_startWorldTransform = Compose(ToBt(desc.position), ToBt(desc.rotation), rec->center);
    info.m_friction = desc.friction;
    info.m_restitution = desc.restitution;
    info.m_linearDamping = desc.linearDamping;
    info.m_angularDamping = desc.angularDamping;
    rec->body = std::make_unique<btRigidBody>(info);
    btRigidBody& body = *rec->body;

    // Bullet marks a body of mass 0 as static when it is built. A kinematic one has to lose that
    // mark, or its moves would not be turned into velocities.
    int flags = body.getCollisionFlags();
    if (rec->bodyKind == BodyKind::Kinematic)
        flags = (flags & ~btCollisionObject::CF_STATIC_OBJECT) | btCollisionObject::CF_KINEMATIC_OBJECT;
    if (rec->isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    body.setCollisionFlags(flags);
    // Stops Bullet from handing the world's gravity to this body when it is added or when the
    // world's gravity changes.
    if (!rec->useGravity) body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    if (desc.freezeRotation) body.setAngularFactor(0);
    body.setUserIndex(kOwnerBody);

    BodyRecord* stored = impl_->bodies.Insert(std::move(rec));
    // Cast to OwnerRecord* before it becomes a void pointer, so that it can be read back as
    // exactly that type for bodies and characters alike. It is set before AddToWorld makes the
    // body visible to queries.
    stored->body->setUserPointer(static_cast<OwnerRecord*>(stored));
    stored->collisionObject = stored->body.get();
    impl_->AddToWorld(*stored);
    if (!stored->useGravity) stored->body->setGravity(btVector3(0, 0, 0));
    return BodyId{stored->index, stored->generation};
}

// The world and the grid hold pointers to the body, so it leaves both before its record is erased.
// Its trigger pairs are forgotten first, which means that a removed body produces no exit event.
void PhysicsWorld::RemoveBody(BodyId id) {
    BodyRecord* rec = impl_->Body(id);
    if (!rec) return;
    impl_->ForgetPairsOf(kOwnerBody, rec->index);
    if (rec->enabled) impl_->RemoveFromWorld(*rec);
    impl_->bodies.Erase(rec->index);
}

bool PhysicsWorld::IsValid(BodyId id) const {
    return impl_->Body(id) != nullptr;
}

// Places the body at once, without sweeping through what lies between. Unknown ids and non-finite
// positions are ignored.
void PhysicsWorld::SetTransform(BodyId id, const Vector3& position, const Quaternion& rotation) {
    BodyRecord* rec = impl_->Body(id);
    if (!rec || !Finite(position)) return;
    const btTransform t = Compose(ToBt(position), ToBt(rotation), rec->center);
    btRigidBody& body = *rec->body;
    body.setWorldTransform(t);
    // A kinematic body keeps its previous interpolation transform: the step turns the move into
    // a velocity, which is what lets it push dynamic bodies.
    if (rec->bodyKind != BodyKind::Kinematic) body.setInterpolationWorldTransform(t);
    // A sleeping body would otherwise hang at its new place without falling or reacting.
    if (rec->bodyKind == BodyKind::Dynamic) body.activate(true);
    if (rec->enabled) {
        // Needed because the step passes over sleeping and static objects, and because queries
        // made before the next step must already find the body here. A disabled body has no proxy;
        // it gets a fresh box when it is added again.
        impl_->world.updateSingleAabb(&body);
        impl_->TrackBody(*rec, false);
    }
}

// Undoes Compose: the rotated centre is taken off Bullet's origin to get the body's own. The
// result is the pose after the last step or SetTransform, with no interpolation. An unknown id
// gives a default transform.
BodyTransform PhysicsWorld::GetTransform(BodyId id) const {
    const BodyRecord* rec = impl_->Body(id);
    if (!rec) return {};
    const btTransform& t = rec->body->getWorldTransform();
    const btQuaternion q = t.getRotation();
    return BodyTransform{FromBt(t.getOrigin() - quatRotate(q, rec->center)), FromBt(q)};
}

// Acts on dynamic bodies only. Setting a velocity does not wake a body in Bullet, so without
// activate a sleeping one would stay where it is.
void PhysicsWorld::SetVelocity(BodyId id, const Vector3& velocity) {
    BodyRecord* rec = impl_->Body(id);
    if (!rec || rec->bodyKind != BodyKind::Dynamic || !Finite(velocity)) return;
    rec->body->setLinearVelocity(ToBt(velocity));
    rec->body->activate(true);
}

Vector3 PhysicsWorld::GetVelocity(BodyId id) const {
    const BodyRecord* rec = impl_->Body(id);
    return rec ? FromBt(rec->body->getLinearVelocity()) : Vector3{};
}

void PhysicsWorld::SetAngularVelocity(BodyId id, const Vector3& radiansPerSecond) {
    BodyRecord* rec = impl_->Body(id);
    if (!rec || rec->bodyKind != BodyKind::Dynamic || !Finite(radiansPerSecond)) return;
    rec->body->setAngularVelocity(ToBt(radiansPerSecond));
    rec->body->activate(true);
}

Vector3 PhysicsWorld::GetAngularVelocity(BodyId id) const {
    const BodyRecord* rec = impl_->Body(id);
    return rec ? FromBt(rec->body->getAngularVelocity()) : Vector3{};
}

// Changes the velocity at once, in contrast to AddForce. atPoint is a world position; Bullet wants
// the lever arm from the centre of mass, which here is the shape origin placed by Compose. Without
// a point no spin is added.
void PhysicsWorld::AddImpulse(BodyId id, const Vector3& impulse, std::optional<Vector3> atPoint) {
    BodyRecord* rec = impl_->Body(id);
    if (!rec || rec->bodyKind != BodyKind::Dynamic || !Finite(impulse)) return;
    btRigidBody& body = *rec->body;
    if (atPoint)
        body.applyImpulse(ToBt(impulse), ToBt(*atPoint) - body.getCenterOfMassPosition());
    else
        body.applyCentralImpulse(ToBt(impulse));
    body.activate(true);
}

// The force is gathered until the next Step, which applies and then clears it, so a lasting push
// needs a call before every step. A force of 10 on a mass of 2 over a step of 0.02 adds 0.1 to the
// speed.
void PhysicsWorld::AddForce(BodyId id, const Vector3& force, std::optional<Vector3> atPoint) {
    BodyRecord* rec = impl_->Body(id);
    if (!rec || rec->bodyKind != BodyKind::Dynamic || !Finite(force)) return;
    btRigidBody& body = *rec->body;
    if (atPoint)
        body.applyForce(ToBt(force), ToBt(*atPoint) - body.getCenterOfMassPosition());
    else
        body.applyCentralForce(ToBt(force));
    body.activate(true);
}

void PhysicsWorld::SetUseGravity(BodyId id, bool useGravity) {
    BodyRecord* rec = impl_->Body(id);
    if (!rec) return;
    rec->useGravity = useGravity;
    btRigidBody& body = *rec->body;
    if (useGravity) {
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        if (rec->bodyKind == BodyKind::Dynamic) body.setGravity(impl_->world.getGravity());
    } else {
        // The flag only blocks later updates from the world. The acceleration already stored in
        // the body would go on acting, so it is set to zero as well.
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0, 0, 0));
    }
    if (rec->bodyKind == BodyKind::Dynamic) body.activate(true);
}

// False for disabled, static and kinematic bodies and for unknown ids, so false does not by itself
// mean that the body is moving.
bool PhysicsWorld::IsSleeping(BodyId id) const {
    const BodyRecord* rec = impl_->Body(id);
    return rec && rec->enabled && rec->bodyKind == BodyKind::Dynamic && !rec->body->isActive();
}

void PhysicsWorld::WakeUp(BodyId id) {
    BodyRecord* rec = impl_->Body(id);
    if (rec && rec->bodyKind == BodyKind::Dynamic) rec->body->activate(true);
}

void PhysicsWorld::SetMass(BodyId id, float mass) {
    BodyRecord* rec = impl_->Body(id);
    if (!rec || !std::isfinite(mass)) return;
    rec->mass = std::max(mass, 1e-4f);
    // Giving Bullet a mass above 0 would clear the static mark, so other kinds only have the
    // number recorded.
    if (rec->bodyKind != BodyKind::Dynamic) return;
    // Inertia scales with mass and has to be set with it; the tensor in world space is then
    // rebuilt from the new values.
    btVector3 inertia(0, 0, 0);
    rec->shape->calculateLocalInertia(rec->mass, inertia);
    rec->body->setMassProps(rec->mass, inertia);
    rec->body->updateInertiaTensor();
}

// A disabled body keeps its record, id and pose but leaves the simulation, the queries and trigger
// detection. Its pairs are dropped without exit events, and if it still overlaps a trigger once
// enabled again, the next step reports a new enter.
void PhysicsWorld::SetEnabled(BodyId id, bool enabled) {
    BodyRecord* rec = impl_->Body(id);
    if (!rec || rec->enabled == enabled) return;
    rec->enabled = enabled;
    if (enabled) {
        impl_->AddToWorld(*rec);
        if (!rec->useGravity) rec->body->setGravity(btVector3(0, 0, 0));
    } else {
        impl_->ForgetPairsOf(kOwnerBody, rec->index);
        impl_->RemoveFromWorld(*rec);
    }
}

bool PhysicsWorld::IsEnabled(BodyId id) const {
    const BodyRecord* rec = impl_->Body(id);
    return rec && rec->enabled;
}

void PhysicsWorld::SetTrigger(BodyId id, bool isTrigger) {
    BodyRecord* rec = impl_->Body(id);
    if (!rec || rec->isTrigger == isTrigger) return;
    // Taken out and added again because AddToWorld picks group and mask from isTrigger. The flag
    // therefore has to change between the two steps.
    if (rec->enabled) impl_->RemoveFromWorld(*rec);
    // Pairs are filed by which side is the trigger, so those from the old role no longer fit. They
    // vanish without exit events, and overlaps that remain are reported as enters by the next
    // step.
    impl_->ForgetPairsOf(kOwnerBody, rec->index);
    rec->isTrigger = isTrigger;
    int flags = rec->body->getCollisionFlags();
    flags = isTrigger ? (flags | btCollisionObject::CF_NO_CONTACT_RESPONSE)
                      : (flags & ~btCollisionObject::CF_NO_CONTACT_RESPONSE);
    rec->body->setCollisionFlags(flags);
    if (rec->enabled) {
        impl_->AddToWorld(*rec);
        if (!rec->useGravity) rec->body->setGravity(btVector3(0, 0, 0));
    }
}

void PhysicsWorld::SetLayer(BodyId id, int layer) {
    // The layer plays no part in the group and mask chosen by AddToWorld, so the body can stay in
    // the world.
    if (BodyRecord* rec = impl_->Body(id)) rec->layer = layer & 31;
}

// Computed from the current pose, without the slack used in the grid. It works for disabled bodies
// too.
Aabb PhysicsWorld::GetBounds(BodyId id) const {
    const BodyRecord* rec = impl_->Body(id);
    if (!rec) return {};
    btVector3 lo, hi;
    rec->shape->getAabb(rec->body->getWorldTransform(), lo, hi);
    return Aabb{FromBt(lo), FromBt(hi)};
}

// Swaps the shape while the body's own position and rotation stay put. Anything refusable is
// checked before the first change, so false means that the body is as it was. Trigger pairs are
// kept: a body that still overlaps after the swap gives neither an exit nor an enter.
bool PhysicsWorld::SetShape(BodyId id, const ShapeDesc& shape, const Vector3& center) {
    BodyRecord* rec = impl_->Body(id);
    if (!rec || !Finite(center)) return false;
    if (rec->bodyKind == BodyKind::Dynamic && std::holds_alternative<HeightfieldShape>(shape)) return false;
    std::optional<BuiltShape> built = BuildShape(shape);
    if (!built) return false;

    // Read before rec->center changes, since GetTransform needs the centre that belongs to the old
    // shape.
    const BodyTransform pose = GetTransform(id);
    if (rec->enabled) impl_->RemoveFromWorld(*rec);
    // The body is pointed at the new shape before the assignment below frees the old one. The old
    // samples are released after that, once the old shape that read them is gone.
    rec->body->setCollisionShape(built->shape.get());
    rec->shape = std::move(built->shape);
    rec->heights = std::move(built->heights);
    rec->normals = std::move(built->normals);
    rec->grid = built->grid;
    rec->grid.heights = rec->heights.data();
    rec->grid.normals = rec->normals.data();
    rec->shapeType = built->type;
    rec->center = ToBt(center) + built->offset;
    if (rec->bodyKind == BodyKind::Dynamic) {
        btVector3 inertia(0, 0, 0);
        rec->shape->calculateLocalInertia(rec->mass, inertia);
        rec->body->setMassProps(rec->mass, inertia);
        rec->body->updateInertiaTensor();
    }
    const btTransform t = Compose(ToBt(pose.position), ToBt(pose.rotation), rec->center);
    rec->body->setWorldTransform(t);
    // Set for kinematic bodies too, unlike in SetTransform: a new centre shifts Bullet's origin
    // although the body did not move, and that shift must not be taken for a velocity.
    rec->body->setInterpolationWorldTransform(t);
    if (rec->enabled) {
        impl_->AddToWorld(*rec);
        if (!rec->useGravity) rec->body->setGravity(btVector3(0, 0, 0));
    }
    return true;
}

std::uint64_t PhysicsWorld::GetUserData(BodyId id) const {
    const BodyRecord* rec = impl_->Body(id);
    return rec ? rec->userData : 0;
}

void PhysicsWorld::IgnoreCollision(BodyId a, BodyId b, bool ignore) {
    BodyRecord* ra = impl_->Body(a);
    BodyRecord* rb = impl_->Body(b);
    // Unknown ids and a body paired with itself are ignored.
    if (!ra || !rb || ra == rb) return;
    ra->body->setIgnoreCollisionCheck(rb->body.get(), ignore);
    rb->body->setIgnoreCollisionCheck(ra->body.get(), ignore);
    // Pairs already cached by the broadphase would keep colliding until they part; drop them.
    if (ignore) {
        for (BodyRecord* r : {ra, rb})
            if (r->enabled && r->body->getBroadphaseHandle())
                impl_->broadphase.getOverlappingPairCache()->cleanProxyFromPairs(
                    r->body->getBroadphaseHandle(), &impl_->dispatcher);
    }
}

// ---------------------------------------------------------------------------------------------
// Simulation and triggers

void PhysicsWorld::SetGravity(const Vector3& gravity) {
    if (!Finite(gravity)) return;
    impl_->world.setGravity(ToBt(gravity));
    // Bodies copy the world's gravity when added; bring the ones that use it up to date.
    impl_->bodies.ForEach([&](BodyRecord& rec) {
        if (rec.bodyKind == BodyKind::Dynamic && rec.useGravity) {
            rec.body->setGravity(ToBt(gravity));
            rec.body->activate(true);
        }
    });
}

Vector3 PhysicsWorld::GetGravity() const {
    return FromBt(impl_->world.getGravity());
}

// Advances the world once, then brings the grid up to date with the new poses and last compares
// trigger overlaps. Zero, negative and non-finite times do nothing, so they produce no trigger
// events either.
void PhysicsWorld::Step(float fixedDt) {
    if (!(fixedDt > 0) || !std::isfinite(fixedDt)) return;
    // maxSubSteps 0: exactly one step of fixedDt, no interpolation, no accumulator of Bullet's own.
    impl_->world.stepSimulation(fixedDt, 0);
    // Sleeping bodies did not move and static ones are filed when placed, so neither needs a look
    // here.
    impl_->bodies.ForEach([&](BodyRecord& rec) {
        if (rec.enabled && rec.bodyKind != BodyKind::Static && rec.body->isActive())
            impl_->TrackBody(rec, false);
    });
    impl_->DetectTriggers();
}

namespace {

// Bullet may report points that are still apart; a distance of 0 or less means that the shapes
// touch or penetrate.
struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    bool overlapping = false;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        if (cp.getDistance() <= 0) overlapping = true;
        return 0;
    }
};

}  // namespace

// Tests the two shapes directly, without regard to groups and masks, which is why it works for
// triggers although their mask is 0.
bool PhysicsWorld::Impl::Overlapping(btCollisionObject* a, btCollisionObject* b) {
    OverlapCallback callback;
    world.contactPairTest(a, b, callback);
    return callback.overlapping;
}

// Triggers are kept out of Bullet's pair cache; after each step every trigger asks the broadphase
// what its box touches and confirms each candidate with an exact contact test. Comparing the
// sorted overlap set with the previous step's yields enters and exits.
void PhysicsWorld::Impl::DetectTriggers() {
    std::vector<TriggerPair> now;
    std::vector<const btCollisionObject*> candidates;
    CandidateCollector collector;
    collector.out = &candidates;
    bodies.ForEach([&](BodyRecord& trigger) {
        // Body kind and layer are not looked at, so a static trigger also reports static bodies
        // that it overlaps.
        if (!trigger.isTrigger || !trigger.enabled) return;
        btVector3 lo, hi;
        trigger.shape->getAabb(trigger.body->getWorldTransform(), lo, hi);
        candidates.clear();
        // Yields box overlaps only, the trigger itself among them, so the loop below has to skip
        // it and test the rest exactly.
        broadphase.aabbTest(lo, hi, collector);
        for (const btCollisionObject* other : candidates) {
            if (other == trigger.body.get()) continue;
            const OwnerRecord* owner = OwnerOf(other);
            if (!owner || !owner->enabled) continue;
            // Two triggers make one pair, filed under the one with the lower index.
            if (owner->isTrigger && (owner->kind != kOwnerBody || owner->index < trigger.index)) continue;
            if (!Overlapping(trigger.body.get(), const_cast<btCollisionObject*>(other))) continue;
            // For overlapping triggers 3 and 7 the visit to 3 files the pair with 7 as the other
            // side; the visit to 7 finds the lower index 3 and skips it. One event then stands for
            // both.
            now.push_back({trigger.index, trigger.generation, owner->kind, owner->index, owner->generation});
        }
    });
    // set_difference needs both inputs in order. `overlaps` is the sorted list of the step before,
    // and ForgetPairsOf erases from it without disturbing the order.
    std::sort(now.begin(), now.end());

    // Looks the records up by index and generation, so a slot that was reused cannot lend its user
    // data to an older pair. If a record is gone, the user data keeps its default.
    auto eventFor = [&](const TriggerPair& p) {
        TriggerEvent e;
        e.trigger = BodyId{p.triggerIndex, p.triggerGeneration};
        if (const BodyRecord* t = Body(e.trigger)) e.triggerUserData = t->userData;
        if (p.otherKind == kOwnerBody) {
            e.otherBody = BodyId{p.otherIndex, p.otherGeneration};
            if (const BodyRecord* o = Body(e.otherBody)) e.otherUserData = o->userData;
        } else {
            e.otherCharacter = CharacterId{p.otherIndex, p.otherGeneration};
            if (const CharacterRecord* o = Character(e.otherCharacter)) e.otherUserData = o->userData;
        }
        return e;
    };
    // With A and B in `overlaps` and B and C in `now`, C is an enter, A is an exit, and B gives no
    // event.
    std::vector<TriggerPair> changed;
    std::set_difference(now.begin(), now.end(), overlaps.begin(), overlaps.end(),
                        std::back_inserter(changed));
    for (const TriggerPair& p : changed) enters.push_back(eventFor(p));
    changed.clear();
    std::set_difference(overlaps.begin(), overlaps.end(), now.begin(), now.end(),
                        std::back_inserter(changed));
    for (const TriggerPair& p : changed) exits.push_back(eventFor(p));
    // Replaced last, since the exits are found by comparing with the old set.
    overlaps = std::move(now);
}

// Drops pairs without queuing exits; events already queued stay. A body may be on either side of a
// pair, a character only on the other side. The kind is compared along with the index because
// bodies and characters are numbered separately, so body 4 and character 4 can both exist.
void PhysicsWorld::Impl::ForgetPairsOf(int kind, std::uint32_t index) {
    std::erase_if(overlaps, [&](const TriggerPair& p) {
        return (kind == kOwnerBody && p.triggerIndex == index) ||
               (p.otherKind == kind && p.otherIndex == index);
    });
}

std::vector<TriggerEvent> PhysicsWorld::TakeTriggerEnters() {
    // Hands over the queue and leaves it empty. Events of several steps pile up in order until
    // they are taken.
    return std::exchange(impl_->enters, {});
}
std::vector<TriggerEvent> PhysicsWorld::TakeTriggerExits() {
    return std::exchange(impl_->exits, {});
}

// ---------------------------------------------------------------------------------------------
// Queries

namespace {

// Unit direction and clamped length of a query, or nothing for a degenerate one.
std::optional<std::pair<btVector3, btScalar>> QueryRay(const Vector3& direction, float maxDistance) {
    // !(maxDistance > 0) refuses NaN as well as zero and negative lengths, while infinity passes
    // and is cut below. The direction need not be a unit vector and does not scale the length: (0,
    // 0, 5) with distance 10 gives (0, 0, 1) and 10.
    if (!Finite(direction) || !(maxDistance > 0)) return std::nullopt;
    btVector3 d = ToBt(direction);
    const btScalar len = d.length();
    if (len < btScalar(1e-8)) return std::nullopt;
    return std::make_pair(d / len, btScalar(std::min(maxDistance, kMaxQueryDistance)));
}

// Fills in either the body or the character id, never both. The object must belong to a record, as
// its owner is read without a null check.
RayHit MakeHit(const btCollisionObject* object, const btVector3& point, const btVector3& normal,
               btScalar distance) {
    RayHit hit;
    hit.point = FromBt(point);
    hit.normal = FromBt(normal);
    hit.distance = distance;
    const OwnerRecord* owner = OwnerOf(object);
    hit.userData = owner->userData;
    if (owner->kind == kOwnerBody)
        hit.body = BodyId{owner->index, owner->generation};
    else
        hit.character = CharacterId{owner->index, owner->generation};
    return hit;
}

}  // namespace

// Nearest hit along the ray, or nullopt for a miss or an unusable input. Both search routes feed
// the same callback, so filtering and the choice of the nearest hit do not depend on the route.
std::optional<RayHit> PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction,
                                            float maxDistance, std::uint32_t layerMask,
                                            bool hitTriggers) const {
    const auto ray = QueryRay(direction, maxDistance);
    if (!ray || !Finite(origin)) return std::nullopt;
    const btVector3 from = ToBt(origin);
    const btVector3 to = from + ray->first * ray->second;
    QueryFilter filter{layerMask, hitTriggers, nullptr};
    ClosestRayCallback callback(filter, from, to);
    // A ray whose box is thin (short, or along an axis) asks the broadphase for the colliders in
    // that box from our collider grid, far cheaper than Bullet's walk of its tree; others take the walk.
    btVector3 extent = (to - from).absolute();
    // Sum of the two shorter sides of the ray's box. A ray of 50 straight down gives 0 and uses
    // the grid; one spanning (30, 5, 30) gives 35 and walks the tree.
    const btScalar thin = extent.x() + extent.y() + extent.z() - extent[extent.maxAxis()];
    if (thin < btScalar(2)) {
        std::vector<const btCollisionObject*>& candidates = QueryScratch();
        candidates.clear();
        btVector3 lo = from, hi = from;
        lo.setMin(to);
        hi.setMax(to);
        impl_->colliders.Query(lo, hi, candidates);
        for (const btCollisionObject* object : candidates) callback.TestObject(object);
    } else {
        impl_->world.rayTest(from, to, callback);
    }
    if (!callback.hasHit()) return std::nullopt;
    const btScalar f = callback.m_closestHitFraction;
    // The fraction runs from 0 at the origin to 1 at the end, so 0.25 of a ray of length 40 is a
    // distance of 10.
    return MakeHit(callback.m_collisionObject, from.lerp(to, f), callback.normal, f * ray->second);
}

std::vector<RayHit> PhysicsWorld::RaycastAll(const Vector3& origin, const Vector3& direction,
                                             float maxDistance, std::uint32_t layerMask,
                                             bool hitTriggers) const {
    std::vector<RayHit> out;
    const auto ray = QueryRay(direction, maxDistance);
    if (!ray || !Finite(origin)) return out;
    const btVector3 from = ToBt(origin);
    const btVector3 to = from + ray->first * ray->second;
    QueryFilter filter{layerMask, hitTriggers, nullptr};
    AllRaysCallback callback(filter, from, to);
    // Goes through Bullet's tree whatever the ray's shape. Hits arrive in no useful order, so they
    // are sorted by fraction, nearest first.
    impl_->world.rayTest(from, to, callback);
    std::sort(
        callback.hits.begin(), callback.hits.end(),
        [](const AllRaysCallback::Hit& a, const AllRaysCallback::Hit& b) { return a.fraction < b.fraction; });
    for (const auto& h : callback.hits)
        out.push_back(MakeHit(h.object, from.lerp(to, h.fraction), h.normal, h.fraction * ray->second));
    return out;
}

namespace {

// Sweeps a convex shape without turning it and turns the nearest fraction into a distance. `from`
// is the shape's centre and `dir` must have unit length, or the distance would be wrong.
// terrainSphere may be null.
std::optional<RayHit> ShapeCast(const btCollisionWorld& world, const btConvexShape& shape,
                                const btVector3& from, const btQuaternion& rotation, const btVector3& dir,
                                btScalar distance, std::uint32_t layerMask, bool hitTriggers,
                                const SweepCallback::TerrainSphere* terrainSphere) {
    QueryFilter filter{layerMask, hitTriggers, nullptr};
    SweepCallback callback(filter, dir, SweepCallback::Mode::SkipStartOverlaps, terrainSphere);
    world.convexSweepTest(&shape, btTransform(rotation, from), btTransform(rotation, from + dir * distance),
                          callback);
    if (!callback.object) return std::nullopt;
    return MakeHit(callback.object, callback.point, callback.normal,
                   callback.m_closestHitFraction * distance);
}

}  // namespace

std::optional<RayHit> PhysicsWorld::SphereCast(const Vector3& origin, float radius, const Vector3& direction,
                                               float maxDistance, std::uint32_t layerMask,
                                               bool hitTriggers) const {
    const auto ray = QueryRay(direction, maxDistance);
    if (!ray || !Finite(origin) || !std::isfinite(radius)) return std::nullopt;
    // A sphere without size is a ray, so it takes the cheaper and exact way.
    if (radius <= 0) return Raycast(origin, direction, maxDistance, layerMask, hitTriggers);
    btSphereShape sphere(radius);
    const SweepCallback::TerrainSphere exact{ToBt(origin), ray->first * ray->second, radius};
    return ShapeCast(impl_->world, sphere, ToBt(origin), btQuaternion::getIdentity(), ray->first, ray->second,
                     layerMask, hitTriggers, &exact);
}

std::optional<RayHit> PhysicsWorld::CapsuleCast(const Vector3& point1, const Vector3& point2, float radius,
                                                const Vector3& direction, float maxDistance,
                                                std::uint32_t layerMask, bool hitTriggers) const {
    const auto ray = QueryRay(direction, maxDistance);
    if (!ray || !Finite(point1) || !Finite(point2) || !std::isfinite(radius)) return std::nullopt;
    // The two points are the centres of the end spheres. Bullet's capsule length is measured
    // between the same centres, so `length` can be passed on unchanged.
    const btVector3 a = ToBt(point1), b = ToBt(point2);
    const btVector3 axis = b - a;
    const btScalar length = axis.length();
    // Points that coincide make a sphere. This also guards the division by length below.
    if (length < btScalar(1e-6))
        return SphereCast(point1, radius, direction, maxDistance, layerMask, hitTriggers);
    if (radius <= 0) radius = float(kMinSize);
    btCapsuleShape capsule(radius, length);
    // Bullet's capsule stands along Y, so it is turned from there onto the given axis.
    const btQuaternion rotation = shortestArcQuat(btVector3(0, 1, 0), axis / length);
    // An upright capsule meets terrain first with its lower sphere; any other one takes Bullet's way.
    const btVector3 lower = a.y() < b.y() ? a : b;
    const SweepCallback::TerrainSphere exact{lower, ray->first * ray->second, radius};
    // The points may come in either order, hence the absolute value. The tolerance allows a tilt
    // of about a quarter of a degree.
    const bool upright = btFabs(axis.y()) >= length * btScalar(0.99999);
    return ShapeCast(impl_->world, capsule, (a + b) * btScalar(0.5), rotation, ray->first, ray->second,
                     layerMask, hitTriggers, upright ? &exact : nullptr);
}

namespace {

// Collects the objects that touch the probe. The override replaces Bullet's test of groups with
// the query's own filter, which decides what is accepted.
struct OverlapCollector : btCollisionWorld::ContactResultCallback {
    QueryFilter filter;
    const btCollisionObject* probe = nullptr;
    std::vector<const btCollisionObject*> found;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return object != probe && filter.Accepts(object);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override {
        if (cp.getDistance() > 0) return 0;
        // Bullet may pass the probe as either side of the pair.
        const btCollisionObject* other =
            a->getCollisionObject() == probe ? b->getCollisionObject() : a->getCollisionObject();
        // One object can yield several contact points, but it must be listed once.
        if (std::find(found.begin(), found.end(), other) == found.end()) found.push_back(other);
        return 0;
    }
};

}  // namespace

std::vector<OverlapHit> PhysicsWorld::OverlapSphere(const Vector3& center, float radius,
                                                    std::uint32_t layerMask, bool hitTriggers) const {
    std::vector<OverlapHit> out;
    // A negative radius finds nothing, while zero is raised to the minimum size and acts almost as
    // a point.
    if (!Finite(center) || !std::isfinite(radius) || radius < 0) return out;
    btSphereShape sphere(std::max(btScalar(radius), kMinSize));
    // The probe lives on the stack and is never added to the world, so nothing has to be removed
    // afterwards.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    OverlapCollector collector;
    collector.filter = QueryFilter{layerMask, hitTriggers, nullptr};
    collector.probe = &probe;
    // Bullet's broadphase only offers objects whose groups pair with the probe's; take them all.
    collector.m_collisionFilterGroup = btBroadphaseProxy::AllFilter;
    collector.m_collisionFilterMask = btBroadphaseProxy::AllFilter;
    impl_->world.contactTest(&probe, collector);
    for (const btCollisionObject* object : collector.found) {
        const OwnerRecord* owner = OwnerOf(object);
        OverlapHit hit;
        hit.userData = owner->userData;
        if (owner->kind == kOwnerBody)
            hit.body = BodyId{owner->index, owner->generation};
        else
            hit.character = CharacterId{owner->index, owner->generation};
        out.push_back(hit);
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Characters

namespace {

void BuildCharacterShapes(CharacterRecord& rec) {
    const btScalar cylinder = std::max(btScalar(0), btScalar(rec.height) - 2 * btScalar(rec.radius));
    rec.shape = std::make_unique<btCapsuleShape>(rec.radius, cylinder);
    rec.sweepShape = std::make_unique<btCapsuleShape>(rec.radius + rec.skinWidth, cylinder);
    rec.object.setCollisionShape(rec.shape.get());
}

// Characters always stand upright, hence the identity rotation. The broadphase and the grid are
// not told; the caller follows with AddToWorld or UpdateCharacterBox.
void PlaceCharacter(CharacterRecord& rec) {
    rec.object.setWorldTransform(btTransform(btQuaternion::getIdentity(), rec.position + rec.center));
}

}  // namespace

CharacterId PhysicsWorld::AddCharacter(const CharacterDesc& desc) {
    if (!Finite(desc.position) || !Finite(desc.center) || !std::isfinite(desc.radius) ||
        !std::isfinite(desc.height))
        return {};
    auto rec = std::make_unique<CharacterRecord>();
    rec->kind = kOwnerCharacter;
    rec->layer = desc.layer & 31;
    rec->userData = desc.userData;
    rec->radius = std::max(std::fabs(desc.radius), float(kMinSize));
    // Never less than the two caps: radius 0.5 with height 0.6 gives 1.0, a sphere.
    // GetCharacterBounds can thus rely on the stored height.
    rec->height = std::max(std::fabs(desc.height), 2 * rec->radius);
    rec->center = ToBt(desc.center);
    rec->position = ToBt(desc.position);
    rec->stepOffset = std::max(0.0f, std::isfinite(desc.stepOffset) ? desc.stepOffset : 0.0f);
    // Kept as a cosine, so a larger angle means a smaller number: 45 degrees is about 0.707, 90
    // degrees is 0.
    rec->slopeLimitCos = std::cos(std::clamp(desc.slopeLimit, 0.0f, 180.0f) * float(SIMD_RADS_PER_DEG));
    rec->skinWidth = std::max(0.0f, std::isfinite(desc.skinWidth) ? desc.skinWidth : 0.0f);
    rec->minMoveDistance = std::max(0.0f, desc.minMoveDistance);
    BuildCharacterShapes(*rec);
    // Bullet's step must not move the character; its pose comes from Move and
    // SetCharacterPosition.
    rec->object.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
    rec->object.setUserIndex(kOwnerCharacter);
    PlaceCharacter(*rec);

    CharacterRecord* stored = impl_->characters.Insert(std::move(rec));
    stored->object.setUserPointer(static_cast<OwnerRecord*>(stored));
    stored->collisionObject = &stored->object;
    impl_->AddToWorld(*stored);
    return CharacterId{stored->index, stored->generation};
}

void PhysicsWorld::RemoveCharacter(CharacterId id) {
    CharacterRecord* rec = impl_->Character(id);
    if (!rec) return;
    // As with bodies, a removed character leaves triggers without an exit event.
    impl_->ForgetPairsOf(kOwnerCharacter, rec->index);
    if (rec->inWorld) impl_->RemoveFromWorld(*rec);
    impl_->characters.Erase(rec->index);
}

bool PhysicsWorld::IsValid(CharacterId id) const {
    return impl_->Character(id) != nullptr;
}

// Moves the character through the world and returns what it touched. The mover works out the path,
// its results are copied into the record, and then the object and its boxes follow. An unknown or
// disabled character, or a non-finite motion, gives None.
CollisionFlags PhysicsWorld::Move(CharacterId id, const Vector3& motion) {
    CharacterRecord* rec = impl_->Character(id);
    if (!rec || !rec->enabled || !Finite(motion)) return CollisionFlags::None;
    const btVector3 m = ToBt(motion);
    // A skipped move is no move: the flags of the last real one stand.
    if (m.length() < rec->minMoveDistance || m.length2() == 0) return rec->flags;
    CharacterMover mover(impl_->world, impl_->colliders, *rec);
    rec->flags = mover.Move(m);
    rec->onGround = mover.onGround();
    rec->groundNormal = mover.groundNormal();
    // The mover works with the capsule's centre, while the record stores the character's own
    // position, so the offset is taken off again before PlaceCharacter adds it.
    rec->position = mover.center() - rec->center;
    PlaceCharacter(*rec);
    impl_->UpdateCharacterBox(*rec, false);
    return rec->flags;
}

CollisionFlags PhysicsWorld::GetCollisionFlags(CharacterId id) const {
    const CharacterRecord* rec = impl_->Character(id);
    return rec ? rec->flags : CollisionFlags::None;
}

bool PhysicsWorld::IsGrounded(CharacterId id) const {
    // Answers from the flags of the last real Move, without a new test of the ground.
    return HasFlag(GetCollisionFlags(id), CollisionFlags::Below);
}

// Puts the character there without a sweep, so it can end up inside other colliders. onGround is
// cleared because the ground found at the old place says nothing about the new one.
void PhysicsWorld::SetCharacterPosition(CharacterId id, const Vector3& position) {
    CharacterRecord* rec = impl_->Character(id);
    if (!rec || !Finite(position)) return;
    rec->position = ToBt(position);
    rec->onGround = false;
    PlaceCharacter(*rec);
    impl_->UpdateCharacterBox(*rec, false);
}

Vector3 PhysicsWorld::GetCharacterPosition(CharacterId id) const {
    const CharacterRecord* rec = impl_->Character(id);
    return rec ? FromBt(rec->position) : Vector3{};
}

// The position stays fixed and the capsule changes around its centre. With centre (0, 1, 0), going
// from height 2 to 1 lifts the lowest point from 0 to 0.5; passing centre (0, 0.5, 0) as well
// keeps it at 0.
void PhysicsWorld::SetCharacterShape(CharacterId id, float radius, float height, const Vector3& center) {
    CharacterRecord* rec = impl_->Character(id);
    if (!rec || !std::isfinite(radius) || !std::isfinite(height) || !Finite(center)) return;
    const bool inWorld = rec->inWorld;
    // The capsule is replaced below, so the character leaves the world first. Adding it again
    // builds its boxes from the new shape.
    if (inWorld) impl_->RemoveFromWorld(*rec);
    rec->radius = std::max(std::fabs(radius), float(kMinSize));
    rec->height = std::max(std::fabs(height), 2 * rec->radius);
    rec->center = ToBt(center);
    BuildCharacterShapes(*rec);
    PlaceCharacter(*rec);
    if (inWorld) impl_->AddToWorld(*rec);
}

// Calling with the current state does nothing, which keeps a character from being added or removed
// twice. Disabling drops its trigger pairs without exit events.
void PhysicsWorld::SetCharacterEnabled(CharacterId id, bool enabled) {
    CharacterRecord* rec = impl_->Character(id);
    if (!rec || rec->enabled == enabled) return;
    rec->enabled = enabled;
    if (enabled) {
        impl_->AddToWorld(*rec);
    } else {
        impl_->ForgetPairsOf(kOwnerCharacter, rec->index);
        impl_->RemoveFromWorld(*rec);
    }
}

void PhysicsWorld::SetCharacterStepOffset(CharacterId id, float stepOffset) {
    if (CharacterRecord* rec = impl_->Character(id))
        rec->stepOffset = std::max(0.0f, std::isfinite(stepOffset) ? stepOffset : 0.0f);
}

void PhysicsWorld::SetCharacterSlopeLimit(CharacterId id, float degrees) {
    if (CharacterRecord* rec = impl_->Character(id))
        rec->slopeLimitCos = std::cos(std::clamp(degrees, 0.0f, 180.0f) * float(SIMD_RADS_PER_DEG));
}

Aabb PhysicsWorld::GetCharacterBounds(CharacterId id) const {
    const CharacterRecord* rec = impl_->Character(id);
    if (!rec) return {};
    const btVector3 c = rec->position + rec->center;
    // The capsule is upright, so its box follows directly from the sizes: radius 0.3 and height
    // 1.8 give half extents of 0.3, 0.9 and 0.3. Neither the skin nor the slack of the stored box
    // is included.
    const btVector3 half(rec->radius, rec->height * 0.5f, rec->radius);
    return Aabb{FromBt(c - half), FromBt(c + half)};
}

std::uint64_t PhysicsWorld::GetCharacterUserData(CharacterId id) const {
    const CharacterRecord* rec = impl_->Character(id);
    // An unknown id also gives 0, so a caller that stores 0 as data has to ask IsValid to tell
    // them apart.
    return rec ? rec->userData : 0;
}

}  // namespace kx
