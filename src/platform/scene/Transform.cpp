// World pose derived from the parent chain.
#include "platform/scene/Transform.h"

#include "platform/scene/SceneObject.h"

namespace kx {

// Derives world pose on demand by walking the owner's parent chain; only the local position,
// rotation and scale are stored. World getters recurse to the root, and world setters convert the
// value through the parent and store it as local. The hierarchy itself belongs to SceneObject,
// which is asked for parents and children. Pose writes end in Wrote(), which tells the watch hooks
// about the first change since the last look.
Transform* TransformOf(SceneObject* object) {
    return object ? &object->transform() : nullptr;
}
SceneObject* ObjectOf(Transform* transform) {
    return transform ? transform->gameObject() : nullptr;
}

Transform::WatchHooks Transform::watchHooks;

// A pending report counts even when no watcher is left, because the caller's report list still
// refers to this transform.
Transform::~Transform() {
    if ((!watchers_.empty() || reportSlot_ != 0) && watchHooks.gone) watchHooks.gone(this);
}

// Overwrites the entry with the last one, so watcher order is not kept. One entry goes per call;
// an unknown component changes nothing.
void Transform::Unwatch(Component* c) {
    for (size_t i = 0; i < watchers_.size(); ++i)
        if (watchers_[i] == c) {
            watchers_[i] = watchers_.back();
            watchers_.pop_back();
            return;
        }
}

Transform* Transform::parent() const {
    auto* p = owner_->parent();
    return p ? &p->transform() : nullptr;
}

int Transform::childCount() const {
    return static_cast<int>(owner_->children().size());
}

Transform* Transform::GetChild(int index) const {
    auto& ch = owner_->children();
    if (index < 0 || index >= static_cast<int>(ch.size())) return nullptr;
    return &ch[index]->transform();
}

// Resolves one name per level: "A/B" takes the first child called "A", then looks for "B" below
// it. It does not back up to try a second "A".
Transform* Transform::Find(const std::string& path) const {
    const Transform* cur = this;
    size_t start = 0;
    while (cur && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        Transform* next = nullptr;
        for (auto& c : cur->owner_->children())
            if (c->name() == part) {
                next = &c->transform();
                break;
            }
        if (!next) return nullptr;
        if (slash == std::string::npos) return next;
        cur = next;
        start = slash + 1;
    }
    return nullptr;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    SceneObject* self = owner_;
    SceneObject* np = newParent ? newParent->gameObject() : nullptr;
    if (np == self->parent()) return;
    for (SceneObject* a = np; a; a = a->parent())
        if (a == self) return;  // would make a cycle
    // The world pose must be read before Reparent, since afterwards the same getters would go
    // through the new parent.
    Vector3 wp = position();
    Quaternion wr = rotation();
    Vector3 ws = lossyScale();
    SceneObject::Reparent(self, np);
    if (worldPositionStays) {
        SetPosition(wp);
        SetRotation(wr);
        Vector3 ps = parent() ? parent()->lossyScale() : Vector3::one();
        // Divides out the new parent's scale: world scale 2 under a parent of scale 4 gives local
        // 0.5. A zero parent axis cannot be divided out, so the world value is kept.
        localScale_ = Vector3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                              ps.z != 0 ? ws.z / ps.z : ws.z);
    }
    Wrote();
}

Vector3 Transform::position() const {
    const Transform* p = parent();
    return p ? p->TransformPoint(localPosition_) : localPosition_;
}

Quaternion Transform::rotation() const {
    const Transform* p = parent();
    return p ? p->rotation() * localRotation_ : localRotation_;
}

Vector3 Transform::lossyScale() const {
    const Transform* p = parent();
    return p ? Vector3::Scale(p->lossyScale(), localScale_) : localScale_;
}

void Transform::SetPosition(Vector3 world) {
    const Transform* p = parent();
    localPosition_ = p ? p->InverseTransformPoint(world) : world;
    Wrote();
}

void Transform::SetRotation(Quaternion world) {
    const Transform* p = parent();
    // World rotation is parent times local, so the parent's inverse goes on the left. Normalizing
    // keeps rounding errors from building up.
    localRotation_ = (p ? Quaternion::Inverse(p->rotation()) * world : world).normalized();
    Wrote();
}

void Transform::Translate(Vector3 delta, Space relativeTo) {
    SetPosition(position() + (relativeTo == Space::Self ? TransformDirection(delta) : delta));
}

void Transform::Rotate(Vector3 eulers, Space relativeTo) {
    Quaternion q = Quaternion::Euler(eulers);
    if (relativeTo == Space::Self) {
        localRotation_ = (localRotation_ * q).normalized();
        Wrote();
    } else {
        // Multiplying on the left turns about world axes; the Self branch multiplies on the right
        // to turn about the object's own.
        SetRotation(q * rotation());
    }
}

void Transform::Rotate(Vector3 axis, float angle, Space relativeTo) {
    if (relativeTo == Space::Self) {
        localRotation_ = (localRotation_ * Quaternion::AngleAxis(angle, axis)).normalized();
        Wrote();
    } else {
        SetRotation(Quaternion::AngleAxis(angle, axis) * rotation());
    }
}

void Transform::RotateAround(Vector3 point, Vector3 axis, float angle) {
    Quaternion q = Quaternion::AngleAxis(angle, axis);
    // Swings the offset from the pivot: half a turn about up moves x = 2 around a pivot at x = 1
    // to x = 0.
    SetPosition(point + q * (position() - point));
    SetRotation(q * rotation());
}

void Transform::LookAt(Vector3 worldPosition, Vector3 worldUp) {
    Vector3 dir = worldPosition - position();
    // Target and position nearly coincide, so there is no direction to face and the rotation stays
    // as it is.
    if (dir.sqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(dir, worldUp));
}

Vector3 Transform::TransformPoint(Vector3 local) const {
    return position() + rotation() * Vector3::Scale(lossyScale(), local);
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    // Undoes TransformPoint in reverse order: translation, rotation, then scale. A zero scale axis
    // yields 0 instead of a division by zero.
    Vector3 d = Quaternion::Inverse(rotation()) * (world - position());
    Vector3 s = lossyScale();
    return Vector3(s.x != 0 ? d.x / s.x : 0, s.y != 0 ? d.y / s.y : 0, s.z != 0 ? d.z / s.z : 0);
}

Vector3 Transform::TransformVector(Vector3 local) const {
    return rotation() * Vector3::Scale(lossyScale(), local);
}

Matrix4x4 Transform::localToWorldMatrix() const {
    return Matrix4x4::TRS(position(), rotation(), lossyScale());
}

}  // namespace kx
