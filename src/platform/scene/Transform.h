// Position, rotation and scale of a scene object relative to its parent; world values are derived.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/math/Math.h"

namespace kx {

class SceneObject;
class Component;

enum class Space { World, Self };

class Transform {
public:
    explicit Transform(SceneObject* owner) : owner_(owner) {}
    ~Transform();
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject* gameObject() const { return owner_; }
    Transform* parent() const;
    // Re-parents; by default keeps the world pose (as the usual engines do).
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const;
    Transform* GetChild(int index) const;
    // A direct child by name, or a path of names separated by '/'.
    Transform* Find(const std::string& path) const;

    Vector3 localPosition() const { return localPosition_; }
    Quaternion localRotation() const { return localRotation_; }
    Vector3 localScale() const { return localScale_; }
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void SetLocalPosition(Vector3 v) {
        localPosition_ = v;
        Wrote();
    }
    void SetLocalRotation(Quaternion q) {
        localRotation_ = q.normalized();
        Wrote();
    }
    void SetLocalScale(Vector3 v) {
        localScale_ = v;
        Wrote();
    }
    void SetLocalEulerAngles(Vector3 e) {
        localRotation_ = Quaternion::Euler(e);
        Wrote();
    }

    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    Vector3 lossyScale() const;
    void SetPosition(Vector3 world);
    void SetRotation(Quaternion world);
    void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }

    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    void SetForward(Vector3 f) { SetRotation(Quaternion::LookRotation(f)); }

    void Translate(Vector3 delta, Space relativeTo = Space::Self);
    void Rotate(Vector3 eulers, Space relativeTo = Space::Self);
    void Rotate(Vector3 axis, float angle, Space relativeTo = Space::Self);
    void RotateAround(Vector3 point, Vector3 axis, float angle);
    void LookAt(Vector3 worldPosition, Vector3 worldUp = Vector3::up());
    void LookAt(const Transform& target, Vector3 worldUp = Vector3::up()) {
        LookAt(target.position(), worldUp);
    }

    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;
    Vector3 TransformDirection(Vector3 local) const { return rotation() * local; }
    Vector3 InverseTransformDirection(Vector3 world) const { return Quaternion::Inverse(rotation()) * world; }
    Vector3 TransformVector(Vector3 local) const;
    Matrix4x4 localToWorldMatrix() const;

    // Components that mirror this transform somewhere else (a collider's body follows every
    // transform from its own up to the root) watch it: the first write since the last look is
    // reported once, so that only what moved is looked at again.
    struct WatchHooks {
        // A watched transform was written; returns the report's slot (1-based) in the caller's list.
        std::uint32_t (*wrote)(Transform*) = nullptr;
        // A watched or reported transform is being destroyed.
        void (*gone)(Transform*) = nullptr;
    };
    static WatchHooks watchHooks;
    void Watch(Component* c) { watchers_.push_back(c); }
    void Unwatch(Component* c);
    const std::vector<Component*>& watchers() const { return watchers_; }
    // The slot of the pending report (0: none); ClearReport takes it.
    std::uint32_t reportSlot() const { return reportSlot_; }
    void ClearReport() { reportSlot_ = 0; }
    // Called by every write of the local pose and by re-parenting.
    void Wrote() {
        if (!watchers_.empty() && reportSlot_ == 0 && watchHooks.wrote) reportSlot_ = watchHooks.wrote(this);
    }

private:
    SceneObject* owner_;
    std::vector<Component*> watchers_;
    std::uint32_t reportSlot_ = 0;
    Vector3 localPosition_{0, 0, 0};
    Quaternion localRotation_ = Quaternion::identity();
    Vector3 localScale_{1, 1, 1};
};

}  // namespace kx
