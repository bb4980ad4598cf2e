// Collider lifecycle: registration while enabled, building the body as static, a Rigidbody's
// simulated body or a follower of it, and moving it when its transform moves.
#include "platform/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"

namespace kx {

namespace {
// Keeps one physics body in step with a collider's transform and settings. MarkDirty flags a
// change and queues a build; SyncPhysics compares the stored key, local poses and Rigidbody
// settings with the present ones and picks the cheapest update, from nothing through a new
// transform to a rebuild in BuildBody. BuildBody first calls RemovePhysics, which hands velocities
// back to the Rigidbody, then joins the Rigidbody's member list as its primary or as a kinematic
// follower. Colliders of one Rigidbody share its primary_ and members_, so rebuilding one can
// dirty others.
bool Same(Vector3 a, Vector3 b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
bool Same(Quaternion a, Quaternion b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
// Bullet's damping is a share of velocity lost per second; drag is a rate.
float DampingOf(float drag) {
    // Drag 1 loses 1 - e^-1, about 0.63 of the velocity, per second; larger drags approach 1, and
    // zero or negative drag gives no damping.
    return drag > 0 ? 1 - std::exp(-drag) : 0;
}
}  // namespace

Rigidbody* Collider::attachedRigidbody() const {
    return gameObject() ? gameObject()->GetComponentInParent<Rigidbody>() : nullptr;
}

Bounds Collider::bounds() const {
    if (!registered_) return Bounds{};
    PhysicsSystem& sys = PhysicsSystem::Instance();
    // Queued builds are flushed first so that the box reflects recent changes.
    sys.FlushPending();
    return PhysicsBounds(sys.world());
}

Bounds Collider::PhysicsBounds(const PhysicsWorld& world) const {
    if (!body_.valid()) return Bounds{};
    const Aabb box = world.GetBounds(body_);
    return Bounds::FromMinMax(box.min, box.max);
}

bool Collider::movesByItself() const {
    return rb_.get() != nullptr;
}

Collider::~Collider() {
    // The watched transforms were given this pointer, so it has to be withdrawn before the
    // collider goes.
    UnwatchChain();
}

void Collider::OnEnable() {
    PhysicsSystem::Instance().Register(this);
}
void Collider::OnDisable() {
    PhysicsSystem::Instance().Unregister(this);
}
void Collider::OnDestroy() {
    if (registered_) PhysicsSystem::Instance().Unregister(this);
}

void Collider::MarkDirty() {
    dirty_ = true;
    if (registered_) PhysicsSystem::Instance().QueueBuild(this);
}

Collider::ShapeKey Collider::MakeKey() const {
    // Zeroed so that slots a shape leaves unused compare equal. Slots 0 to 3 are common to all
    // shapes; FillShapeKey writes from 4 up.
    ShapeKey key{};
    key[0] = isTrigger ? 1 : 0;
    key[1] = center->x;
    key[2] = center->y;
    key[3] = center->z;
    FillShapeKey(key);
    return key;
}

Collider::ChainState Collider::CheckChain() const {
    // The local poses up the parent chain, compared as raw numbers: far cheaper than deriving the
    // world pose, and exact (any write shows). Another chain of parents means a new parent.
    size_t i = 0;
    bool moved = false;
    for (const Transform* t = transform(); t; t = t->parent(), ++i) {
        // A link nulled by ForgetLink matches no live transform, so it also ends up as Reparented.
        if (i >= chain_.size() || chain_[i].transform != t) return ChainState::Reparented;
        const ChainLink& l = chain_[i];
        // The walk goes on after the first moved link, because a different parent further up
        // outranks a move.
        if (!moved && (!Same(l.position, t->localPosition()) || !Same(l.rotation, t->localRotation()) ||
                       !Same(l.scale, t->localScale())))
            moved = true;
    }
    // The chain is now shorter than the recorded one: some ancestor lost its parent.
    if (i != chain_.size()) return ChainState::Reparented;
    return moved ? ChainState::Moved : ChainState::Unchanged;
}

void Collider::SnapChain() {
    // The same chain of parents as before keeps its watches; another one moves them.
    size_t i = 0;
    bool same = true;
    for (Transform* t = transform(); t; t = t->parent(), ++i) {
        if (i >= chain_.size() || chain_[i].transform != t) {
            same = false;
            break;
        }
        chain_[i] = {t, t->localPosition(), t->localRotation(), t->localScale()};
    }
    // A registered collider that is not watching yet goes on even with an unchanged chain, to set
    // its watches.
    if (same && i == chain_.size() && (watching_ || !registered_)) return;
    // Must run before the clear, since it finds the transforms to unwatch in chain_.
    UnwatchChain();
    chain_.clear();
    for (Transform* t = transform(); t; t = t->parent()) {
        chain_.push_back({t, t->localPosition(), t->localRotation(), t->localScale()});
        if (registered_) t->Watch(this);
    }
    watching_ = registered_;
}

void Collider::UnwatchChain() {
    if (!watching_) return;
    watching_ = false;
    for (ChainLink& l : chain_)
        if (l.transform) l.transform->Unwatch(this);
}

// The link is nulled rather than erased, so UnwatchChain skips it while the chain length still
// shows the change to CheckChain.
void Collider::ForgetLink(const Transform* t) {
    for (ChainLink& l : chain_)
        if (l.transform == t) l.transform = nullptr;
}

void Collider::SyncPhysics(PhysicsWorld& world) {
    Rigidbody* rb = rb_.get();
    if (!dirty_) {
        // A missing body counts as dirty too, so a build that gave none is tried again at the next
        // sync.
        if (!body_.valid() || MakeKey() != builtKey_) dirty_ = true;
        // A Rigidbody that went away (its object left the hierarchy) or changed how it simulates.
        else if (rb_.anchor() && (!rb || !rb->registered_))
            dirty_ = true;
        else if (primary_ && (rb->isKinematic != builtKinematic_ || rb->freezeRotation != builtFreeze_ ||
                              rb->drag != builtDrag_ || rb->angularDrag != builtAngularDrag_))
            dirty_ = true;
    }
    // A dirty collider is rebuilt from its current pose anyway, so the chain walk is skipped.
    const ChainState chain = dirty_ ? ChainState::Moved : CheckChain();
    // Under a new parent it may belong to another Rigidbody, or to none.
    if (chain == ChainState::Reparented && !chain_.empty()) dirty_ = true;
    const bool moved = dirty_ || chain != ChainState::Unchanged;
    if (moved) {
        Transform* t = transform();
        // Without this, turning or scaling the object neither moves nor rebuilds the body.
        const bool full = followsRotationAndScale();
        const Vector3 p = t->position();
        const Quaternion q = full ? t->rotation() : Quaternion::identity();
        const Vector3 s = full ? t->lossyScale() : Vector3::one();
        // Recorded even if the world pose turns out equal, or the next sync would find the same
        // difference again.
        SnapChain();
        // Scale is baked into the shape and needs a new body; position and rotation can be set on
        // the existing one.
        if (dirty_ || !Same(s, syncedScale_)) {
            BuildBody(world, p, q, s);
            return;
        }
        if (!Same(p, syncedPosition_) || !Same(q, syncedRotation_)) {
            world.SetTransform(body_, p, q);
            syncedPosition_ = p;
            syncedRotation_ = q;
        }
    }
    if (gameObject()->layer != builtLayer_) {
        builtLayer_ = gameObject()->layer;
        world.SetLayer(body_, builtLayer_);
    }
    if (primary_) {
        // Mass and gravity are changed on the live body, while kinematic, freeze and drag changes
        // were turned into a rebuild above.
        if (rb->mass != builtMass_) {
            builtMass_ = rb->mass;
            world.SetMass(body_, rb->mass);
        }
        if (rb->useGravity != builtGravity_) {
            builtGravity_ = rb->useGravity;
            world.SetUseGravity(body_, rb->useGravity);
        }
    }
}

void Collider::BuildBody(PhysicsWorld& world, Vector3 position, Quaternion rotation, Vector3 scale) {
    PhysicsSystem& sys = PhysicsSystem::Instance();
    // Goes first: it saves the old body's velocities for the new one, gives up the primary role
    // and sets dirty_, which is cleared only afterwards.
    RemovePhysics(world);
    dirty_ = false;
    builtKey_ = MakeKey();
    builtLayer_ = gameObject()->layer;
    syncedPosition_ = position;
    syncedRotation_ = rotation;
    syncedScale_ = scale;

    ShapeDesc shape;
    Vector3 offset;
    if (!MakeShape(scale, shape, offset)) return;  // rebuilt when its key changes

    Rigidbody* rb = attachedRigidbody();
    // A Rigidbody that is not registered counts as none, which leaves the body static.
    if (rb && !rb->registered_) rb = nullptr;
    BodyDesc desc;
    desc.shape = std::move(shape);
    desc.position = position;
    desc.rotation = rotation;
    desc.center = offset;
    desc.isTrigger = isTrigger;
    desc.layer = builtLayer_;
    if (!physicsKey_) physicsKey_ = sys.NewKey();
    desc.userData = physicsKey_;
    kind_ = BodyKind::Static;
    primary_ = false;
    if (rb) {
        Collider* current = rb->primary_.get();
        // The first solid collider carries the body; a trigger does only while no solid one exists.
        primary_ = !current || current == this || (current->isTrigger && !isTrigger);
        if (primary_ && current && current != this) {
            rb->primary_ = nullptr;
            // The displaced collider is a trigger; its rebuild finds a solid primary and makes it
            // a follower.
            current->MarkDirty();
        }
        // Of three colliders under a non-kinematic Rigidbody, one is dynamic and the other two are
        // kinematic.
        kind_ = primary_ && !rb->isKinematic ? BodyKind::Dynamic : BodyKind::Kinematic;
        if (primary_) {
            desc.mass = rb->mass;
            desc.useGravity = rb->useGravity;
            desc.freezeRotation = rb->freezeRotation;
            desc.linearDamping = DampingOf(rb->drag);
            desc.angularDamping = DampingOf(rb->angularDrag);
            builtMass_ = rb->mass;
            builtGravity_ = rb->useGravity;
            builtKinematic_ = rb->isKinematic;
            builtFreeze_ = rb->freezeRotation;
            builtDrag_ = rb->drag;
            builtAngularDrag_ = rb->angularDrag;
            Transform* rt = rb->transform();
            if (rt == transform()) {
                relPosition_ = Vector3::zero();
                relRotation_ = Quaternion::identity();
            } else {
                // The collider's pose in the Rigidbody's axes, in unscaled world units: an
                // unturned Rigidbody at x 5 and a collider at x 7 give a relative position of 2
                // along x.
                const Quaternion inv = Quaternion::Inverse(rt->rotation());
                relPosition_ = inv * (position - rt->position());
                relRotation_ = inv * rotation;
            }
        }
    }
    desc.kind = kind_;
    body_ = world.AddBody(desc);
    // Leaves before joining the Rigidbody, so a collider without a body never becomes a member or
    // its primary.
    if (!body_.valid()) return;
    sys.Bind(physicsKey_, this);
    if (!rb) return;
    rb_ = rb;
    rb->members_.push_back(Ref<Collider>(this));
    if (primary_) {
        rb->primary_ = this;
        if (kind_ == BodyKind::Dynamic) {
            // Restores what RemovePhysics saved, so a rebuild in mid-flight does not stop the
            // object.
            world.SetVelocity(body_, rb->velocity_);
            world.SetAngularVelocity(body_, rb->angularVelocity_);
        }
        // Overlapping colliders of one Rigidbody must not push each other apart. The primary is
        // paired with members already built, and a follower built later pairs itself with the
        // primary below, so either order works.
        for (auto& m : rb->members_)
            if (m && m.get() != this && m->body_.valid()) world.IgnoreCollision(body_, m->body_);
    } else if (Collider* p = rb->primary_.get(); p && p->body_.valid()) {
        world.IgnoreCollision(body_, p->body_);
    }
}

void Collider::RemovePhysics(PhysicsWorld& world) {
    Rigidbody* rb = rb_.get();
    if (body_.valid()) {
        // The velocities have to be read while the body still exists.
        if (primary_ && rb && kind_ == BodyKind::Dynamic) {
            rb->velocity_ = world.GetVelocity(body_);
            rb->angularVelocity_ = world.GetAngularVelocity(body_);
        }
        world.RemoveBody(body_);
        PhysicsSystem::Instance().Unbind(physicsKey_);
    }
    body_ = {};
    if (rb) {
        // Also drops members whose collider is gone.
        std::erase_if(rb->members_, [this](const Ref<Collider>& m) { return !m || m.get() == this; });
        if (rb->primary_.get() == this) {
            rb->primary_ = nullptr;
            // The followers lost the body they follow; rebuilding lets one of them take over as
            // primary.
            rb->MarkMembersDirty(this);
        }
    }
    rb_ = nullptr;
    primary_ = false;
    dirty_ = true;
}

void Collider::Reflect(TypeBuilder<Collider>& t) {
    t.field("isTrigger", &Collider::isTrigger)
        .field("center", &Collider::center)
        .property(
            "attachedRigidbody", [](Collider& c) { return Ref<Rigidbody>(c.attachedRigidbody()); }, nullptr);
}

}  // namespace kx

KX_REGISTER(kx::Collider, kx::Component)
