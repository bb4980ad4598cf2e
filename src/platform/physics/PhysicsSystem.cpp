// The physics system of the running world: registration, lazy building, transform sync, the
// fixed step with write-back of simulated bodies, and trigger enters delivered to both sides.
#include "platform/physics/PhysicsSystem.h"

#include <algorithm>

#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/World.h"

namespace kx {

namespace {
PhysicsSystem* gSystem = nullptr;
}

PhysicsSystem::PhysicsSystem() : world_(std::make_unique<PhysicsWorld>()) {
    gSystem = this;
    Transform::watchHooks.wrote = &PhysicsSystem::OnTransformWrote;
    Transform::watchHooks.gone = &PhysicsSystem::OnTransformGone;
}

PhysicsSystem::~PhysicsSystem() {
    // Objects of a world that outlives the system (at exit) must not report into it.
    Transform::watchHooks = {};
    gSystem = nullptr;
}

std::uint32_t PhysicsSystem::OnTransformWrote(Transform* t) {
    gSystem->moved_.push_back(t);
    return static_cast<std::uint32_t>(gSystem->moved_.size());
}

void PhysicsSystem::OnTransformGone(Transform* t) {
    if (const std::uint32_t slot = t->reportSlot(); slot != 0 && slot <= gSystem->moved_.size())
        gSystem->moved_[slot - 1] = nullptr;
    t->ClearReport();
    // Colliders still holding it in their chain (it was their parent once) see a new chain.
    for (Component* w : t->watchers()) static_cast<Collider*>(w)->ForgetLink(t);
}

void PhysicsSystem::ClearMoved() {
    for (Transform* t : moved_)
        if (t) t->ClearReport();
    moved_.clear();
}

PhysicsSystem& PhysicsSystem::Instance() {
    static PhysicsSystem system;
    World& w = World::Current();
    if (system.owner_ != &w) system.Restart(w);
    return system;
}

void PhysicsSystem::Restart(World& w) {
    // World::Reset destroyed every object of the old world (their colliders unregistered then);
    // whatever is left belongs to nobody.
    owner_ = &w;
    ClearMoved();
    alwaysChecked_.clear();
    seenEdits_ = ~std::uint64_t{0};
    colliders_.clear();
    pending_.clear();
    rigidbodies_.clear();
    byKey_.clear();
    world_ = std::make_unique<PhysicsWorld>();
    EnsureHook();
}

void PhysicsSystem::StepHook(float dt) {
    Instance().Step(dt);
}

void PhysicsSystem::EnsureHook() {
    // A hook replaced by someone else since (a back end that sets all hooks anew) is put back.
    auto& hook = owner_->hooks.physicsStep;
    auto* fn = hook.target<void (*)(float)>();
    if (!fn || *fn != &PhysicsSystem::StepHook) hook = &PhysicsSystem::StepHook;
}

void PhysicsSystem::Register(Collider* c) {
    if (c->registered_) return;
    c->registered_ = true;
    colliders_.push_back(c);
    if (!c->watchesTransformsOnly()) alwaysChecked_.push_back(c);
    EnsureHook();
    c->dirty_ = true;
    QueueBuild(c);
}

void PhysicsSystem::Unregister(Collider* c) {
    if (!c->registered_) return;
    c->RemovePhysics(*world_);
    c->registered_ = false;
    c->queued_ = false;
    c->UnwatchChain();
    std::erase(colliders_, c);
    std::erase(pending_, c);
    if (!c->watchesTransformsOnly()) std::erase(alwaysChecked_, c);
}

void PhysicsSystem::Register(Rigidbody* rb) {
    if (rb->registered_) return;
    rb->registered_ = true;
    rigidbodies_.push_back(rb);
    EnsureHook();
    rb->MarkMembersDirty(nullptr);
}

void PhysicsSystem::Unregister(Rigidbody* rb) {
    if (!rb->registered_) return;
    rb->registered_ = false;
    std::erase(rigidbodies_, rb);
    if (Collider* p = rb->primary_.get(); p && p->body_.valid() && p->kind_ == BodyKind::Dynamic) {
        rb->velocity_ = world_->GetVelocity(p->body_);
        rb->angularVelocity_ = world_->GetAngularVelocity(p->body_);
    }
    for (auto& m : rb->members_)
        if (m) m->MarkDirty();
}

void PhysicsSystem::QueueBuild(Collider* c) {
    if (c->queued_ || !c->registered_) return;
    c->queued_ = true;
    pending_.push_back(c);
}

void PhysicsSystem::FlushPending() {
    // Building one collider may queue others (a Rigidbody's body moving to a new collider).
    for (int guard = 0; guard < 8 && !pending_.empty(); ++guard) {
        std::vector<Collider*> batch;
        batch.swap(pending_);
        for (Collider* c : batch) {
            c->queued_ = false;
            if (c->registered_ && c->dirty_) c->SyncPhysics(*world_);
        }
    }
}

void PhysicsSystem::SyncTransforms() {
    // Every collider is looked at below: what moved needs no list.
    seenEdits_ = watchedEdits.load(std::memory_order_relaxed);
    ClearMoved();
    FlushPending();
    for (size_t i = 0; i < colliders_.size(); ++i) colliders_[i]->SyncPhysics(*world_);
    FlushPending();
}

void PhysicsSystem::SyncChanged() {
    if (watchedEdits.load(std::memory_order_relaxed) != seenEdits_) {
        SyncTransforms();
        lookedAt_ = colliders_.size();
        return;
    }
    FlushPending();
    lookedAt_ = alwaysChecked_.size();
    for (size_t i = 0; i < alwaysChecked_.size(); ++i) alwaysChecked_[i]->SyncPhysics(*world_);
    if (!moved_.empty()) {
        // Every collider below a moved transform, once, however many of its parents moved.
        batch_.clear();
        for (Transform* t : moved_) {
            if (!t) continue;
            t->ClearReport();
            for (Component* w : t->watchers()) {
                auto* c = static_cast<Collider*>(w);
                if (!c->inBatch_) {
                    c->inBatch_ = true;
                    batch_.push_back(c);
                }
            }
        }
        moved_.clear();
        lookedAt_ += batch_.size();
        for (size_t i = 0; i < batch_.size(); ++i) {
            Collider* c = batch_[i];
            c->inBatch_ = false;
            if (c->registered_) c->SyncPhysics(*world_);
        }
        batch_.clear();
    }
    FlushPending();
}

Collider* PhysicsSystem::ColliderOf(std::uint64_t key) const {
    auto it = byKey_.find(key);
    return it == byKey_.end() ? nullptr : it->second;
}

void PhysicsSystem::Step(float dt) {
    SyncChanged();
    const Vector3 g = world_->GetGravity();
    for (size_t i = 0; i < rigidbodies_.size(); ++i) {
        Rigidbody* rb = rigidbodies_[i];
        if (!rb->primary_) rb->IntegrateAlone(dt, g);
    }
    world_->Step(dt);
    // Simulated poses back to the transforms; the colliders that follow a body move with it.
    for (size_t i = 0; i < rigidbodies_.size(); ++i) {
        Rigidbody* rb = rigidbodies_[i];
        Collider* p = rb->primary_.get();
        if (!p || !p->body_.valid() || p->kind_ != BodyKind::Dynamic) continue;
        const BodyTransform pose = world_->GetTransform(p->body_);
        const Quaternion rotation = pose.rotation * Quaternion::Inverse(p->relRotation_);
        const Vector3 position = pose.position - rotation * p->relPosition_;
        Transform* t = rb->transform();
        t->SetPosition(position);
        t->SetRotation(rotation);
        p->syncedPosition_ = p->transform()->position();
        p->syncedRotation_ = p->transform()->rotation();
        p->SnapChain();
        // The transform may round the pose; the body keeps its own exact one.
        for (auto& m : rb->members_)
            if (m && m.get() != p) m->SyncPhysics(*world_);
    }
    DeliverTriggers();
}

namespace {

// The object whose behaviours hear about a collider: its own, and its Rigidbody's when that differs.
void Notify(Collider& receiver, Collider& other) {
    World& w = World::Current();
    Ref<SceneObject> own(receiver.gameObject());
    Rigidbody* rb = receiver.attachedRigidbody();
    Ref<SceneObject> body(rb ? rb->gameObject() : nullptr);
    w.SendTriggerEnter(own.get(), other);
    if (body && body.get() != own.get()) w.SendTriggerEnter(body.get(), other);
}

}  // namespace

void PhysicsSystem::DeliverTriggers() {
    std::vector<TriggerEvent> enters = world_->TakeTriggerEnters();
    world_->TakeTriggerExits();
    for (const TriggerEvent& e : enters) {
        Collider* trigger = ColliderOf(e.triggerUserData);
        Collider* other = ColliderOf(e.otherUserData);
        if (!trigger || !other || trigger == other) continue;
        // As in the usual engines: a pair of colliders that never move by themselves reports nothing,
        // and the parts of one object or one Rigidbody do not report each other.
        if (!trigger->movesByItself() && !other->movesByItself()) continue;
        if (trigger->gameObject() == other->gameObject()) continue;
        if (trigger->rb_ && trigger->rb_.get() == other->rb_.get()) continue;
        const std::uint64_t tk = e.triggerUserData, ok = e.otherUserData;
        Notify(*trigger, *other);
        // A behaviour may have disabled or destroyed either collider meanwhile.
        trigger = ColliderOf(tk);
        other = ColliderOf(ok);
        if (!trigger || !other) continue;
        Notify(*other, *trigger);
    }
}

}  // namespace kx
