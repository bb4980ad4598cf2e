// CharacterController: a character of the physics world kept at its object's position; Move runs
// the mover and puts the object where the capsule ended.
#include "platform/physics/CharacterController.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsSystem.h"

namespace kx {

namespace {
// Keeps a character in the physics world matched to its object, in both directions. SyncPhysics
// carries transform and setting changes to the character, rebuilding it when its shape, scale or
// layer changes and otherwise just repositioning it. Move syncs first, runs the world's mover,
// writes the result to the transform and records it as already synced, so the next sync does not
// take it for an outside change. SimpleMove adds accumulated gravity and relies on the flags the
// previous Move left.
bool Same(Vector3 a, Vector3 b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
}  // namespace

// The values are bits that combine: touching a wall while standing on ground is 1 + 4 = 5.
static const bool kCollisionFlagsRegistered =
    RegisterEnum<CollisionFlags>("CollisionFlags", {{"None", 0}, {"Sides", 1}, {"Above", 2}, {"Below", 4}});

// There is no body shape to give: SyncPhysics is overridden to add a character instead of going
// through BuildBody.
bool CharacterController::MakeShape(Vector3, ShapeDesc&, Vector3&) const {
    return false;
}

void CharacterController::FillShapeKey(ShapeKey& key) const {
    key[4] = radius;
    key[5] = height;
    key[6] = slopeLimit;
    key[7] = stepOffset;
    key[8] = skinWidth;
    key[9] = minMoveDistance;
}

CharacterDesc CharacterController::Desc(Vector3 position, Quaternion rotation, Vector3 scale) const {
    const Vector3 s{std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)};
    CharacterDesc d;
    d.radius = radius * std::max(s.x, s.z);
    // The height must hold both caps: radius 0.5 and height 2 at scale (3, 1, 1) give radius 1.5
    // and height 3.
    d.height = std::max(height * s.y, 2 * d.radius);
    d.center = rotation * Vector3::Scale(center, scale);
    d.stepOffset = stepOffset;
    d.slopeLimit = slopeLimit;
    d.skinWidth = skinWidth;
    d.minMoveDistance = minMoveDistance;
    d.position = position;
    d.layer = gameObject()->layer;
    d.userData = physicsKey_;
    return d;
}

void CharacterController::SyncPhysics(PhysicsWorld& world) {
    // The cheap way out for a controller at rest; it avoids deriving the world pose.
    if (!dirty_ && character_.valid() && CheckChain() == ChainState::Unchanged && MakeKey() == builtKey_ &&
        gameObject()->layer == builtLayer_)
        return;
    Transform* t = transform();
    const Vector3 p = t->position();
    const Quaternion q = t->rotation();
    const Vector3 s = t->lossyScale();
    SnapChain();
    // The centre offset turns with the object, so a turn with an off-axis centre reshapes it too.
    const Vector3 offset = q * Vector3::Scale(center, s);
    // The offset tolerance is on a squared length, so shifts up to 0.0001 are ignored. A turn with
    // the centre on the turning axis leaves the offset alone and does not rebuild.
    const bool reshaped =
        !Same(s, syncedScale_) || MakeKey() != builtKey_ || (offset - builtOffset_).sqrMagnitude() > 1e-8f;
    if (dirty_ || !character_.valid() || reshaped || gameObject()->layer != builtLayer_) {
        RemovePhysics(world);
        PhysicsSystem& sys = PhysicsSystem::Instance();
        // The key is made once and reused by later rebuilds.
        if (!physicsKey_) physicsKey_ = sys.NewKey();
        character_ = world.AddCharacter(Desc(p, q, s));
        // This has to come after RemovePhysics, which sets dirty_. If adding failed, the invalid
        // character_ still makes the next sync try again.
        dirty_ = false;
        builtKey_ = MakeKey();
        builtLayer_ = gameObject()->layer;
        builtOffset_ = offset;
        syncedPosition_ = p;
        syncedRotation_ = q;
        syncedScale_ = s;
        if (character_.valid()) sys.Bind(physicsKey_, this);
        return;
    }
    if (!Same(p, syncedPosition_)) {
        world.SetCharacterPosition(character_, p);
        syncedPosition_ = p;
    }
}

void CharacterController::RemovePhysics(PhysicsWorld& world) {
    if (character_.valid()) {
        world.RemoveCharacter(character_);
        PhysicsSystem::Instance().Unbind(physicsKey_);
    }
    character_ = {};
    dirty_ = true;
}

Bounds CharacterController::PhysicsBounds(const PhysicsWorld& world) const {
    if (!character_.valid()) return Bounds{};
    const Aabb box = world.GetCharacterBounds(character_);
    return Bounds::FromMinMax(box.min, box.max);
}

CollisionFlags CharacterController::Move(Vector3 motion) {
    if (!registered_) return CollisionFlags::None;
    PhysicsSystem& sys = PhysicsSystem::Instance();
    PhysicsWorld& world = sys.world();
    sys.FlushPending();
    // Brings in a transform change made since the last sync, so that the move starts from where
    // the object is now.
    SyncPhysics(world);
    if (!character_.valid()) return CollisionFlags::None;
    const Vector3 before = world.GetCharacterPosition(character_);
    flags_ = world.Move(character_, motion);
    const Vector3 after = world.GetCharacterPosition(character_);
    const float dt = Time::deltaTime();
    // Measured from the distance really covered, not from motion, so a character stopped dead by a
    // wall reads zero. A zero time step also gives zero instead of dividing by it.
    velocity_ = dt > 0 ? (after - before) / dt : Vector3::zero();
    transform()->SetPosition(after);
    // What the transform reads back is what the next sync compares against.
    syncedPosition_ = transform()->position();
    // Records the local poses just written; otherwise CheckChain would report this move as a
    // change.
    SnapChain();
    // Under a parent the position passes through local space and may come back slightly rounded.
    // The character is put at the rounded value so that both sides agree exactly.
    if (!Same(syncedPosition_, after)) world.SetCharacterPosition(character_, syncedPosition_);
    return flags_;
}

bool CharacterController::SimpleMove(Vector3 speed) {
    const float dt = Time::deltaTime();
    // Grounded, it still presses down by one step of gravity so that it follows the ground.
    fallSpeed_ = (isGrounded() ? 0 : fallSpeed_) + Physics::gravity().y * dt;
    // speed.y is ignored. With gravity -10 and a 0.02 s step, a grounded character gets a fall
    // speed of -0.2 and moves down 0.004; in the air the next step makes it -0.4.
    Move(Vector3{speed.x * dt, fallSpeed_ * dt, speed.z * dt});
    return isGrounded();
}

void CharacterController::Reflect(TypeBuilder<CharacterController>& t) {
    t.field("radius", &CharacterController::radius)
        .field("height", &CharacterController::height)
        .field("slopeLimit", &CharacterController::slopeLimit)
        .field("stepOffset", &CharacterController::stepOffset)
        .field("skinWidth", &CharacterController::skinWidth)
        .field("minMoveDistance", &CharacterController::minMoveDistance)
        .property(
            "isGrounded", [](CharacterController& c) { return c.isGrounded(); }, nullptr)
        .property(
            "velocity", [](CharacterController& c) { return c.velocity(); }, nullptr)
        .property(
            "collisionFlags", [](CharacterController& c) { return c.collisionFlags(); }, nullptr)
        .method("Move", &CharacterController::Move)
        .method("SimpleMove", &CharacterController::SimpleMove);
}

}  // namespace kx

KX_REGISTER(kx::CharacterController, kx::Collider)
