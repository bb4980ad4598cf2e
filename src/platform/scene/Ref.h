// Weak handles to scene objects and components: a destroyed target reads as missing, so
// "unset or destroyed" is one test (`if (!ref)`).
#pragma once
#include <memory>
#include <type_traits>

namespace kx {

class SceneObject;
class Component;
class Transform;

// Shared between a live object or component and every handle to it; cleared on destruction.
struct Anchor {
    SceneObject* object = nullptr;
    Component* component = nullptr;
};

// Transform lives inside its SceneObject; declared here so Ref<Transform> can reach it.
Transform* TransformOf(SceneObject* object);
SceneObject* ObjectOf(Transform* transform);
std::shared_ptr<Anchor> AnchorOf(SceneObject* object);
std::shared_ptr<Anchor> AnchorOf(Component* component);

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { reset(target); }
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>>>
    Ref(const Ref<U>& other) : anchor_(other.anchor()) {}

    T* get() const {
        if (!anchor_) return nullptr;
        if constexpr (std::is_same_v<T, SceneObject>) {
            return anchor_->object;
        } else if constexpr (std::is_same_v<T, Transform>) {
            return anchor_->object ? TransformOf(anchor_->object) : nullptr;
        } else {
            return anchor_->component ? static_cast<T*>(anchor_->component) : nullptr;
        }
    }
    void reset(T* target = nullptr) {
        if (!target) {
            anchor_.reset();
        } else if constexpr (std::is_same_v<T, Transform>) {
            anchor_ = AnchorOf(ObjectOf(target));
        } else {
            anchor_ = AnchorOf(target);
        }
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& other) const { return get() == other.get(); }
    bool operator==(const T* other) const { return get() == other; }
    Ref& operator=(T* target) {
        reset(target);
        return *this;
    }
    const std::shared_ptr<Anchor>& anchor() const { return anchor_; }
    static Ref FromAnchor(std::shared_ptr<Anchor> a) {
        Ref r;
        r.anchor_ = std::move(a);
        return r;
    }

private:
    std::shared_ptr<Anchor> anchor_;
};

}  // namespace kx
