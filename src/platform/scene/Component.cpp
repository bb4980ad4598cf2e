// Component basics: identity through the owner, enabling through the world.
#include "platform/scene/Component.h"

#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"

namespace kx {

// Ties a component to its owner object and, through an anchor, to whoever refers to it. The anchor
// is shared and can outlive the component, so the destructor clears its pointers. Lookups tolerate
// having no owner yet.
Component::Component() : anchor_(std::make_shared<Anchor>()) { anchor_->component = this; }

Component::~Component() {
    anchor_->component = nullptr;
    anchor_->object = nullptr;
}

Transform* Component::transform() const { return object_ ? &object_->transform() : nullptr; }

const std::string& Component::name() const {
    // The result is a reference, so the ownerless case needs a string that outlives the call.
    static const std::string none;
    return object_ ? object_->name() : none;
}

const std::string& Component::tag() const {
    static const std::string none;
    return object_ ? object_->tag() : none;
}

bool Component::CompareTag(const std::string& t) const { return object_ && object_->CompareTag(t); }

bool Component::isActiveAndEnabled() const { return enabled_ && object_ && object_->activeInHierarchy(); }

void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // The flag is already stored, but the world is told only for a live, awoken component on an
    // active object.
    if (!object_ || !object_->activeInHierarchy() || !awoken_ || dead_) return;
    if (on)
        World::Current().EnableComponent(this);
    else
        World::Current().DisableComponent(this);
}

}  // namespace kx
