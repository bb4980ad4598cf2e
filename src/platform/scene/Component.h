// Base of everything placed on a scene object: built-in components and the game's behaviours.
// The engine calls the messages below at fixed moments of the frame (see World.h); each is optional.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/scene/Ref.h"

namespace kx {

class SceneObject;
class Transform;
class Collider;
struct TypeInfo;

class Component {
public:
    Component();
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    SceneObject* gameObject() const { return object_; }
    Transform* transform() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(const std::string& tag) const;
    const TypeInfo* type() const { return type_; }

    // Enabled flag: a disabled component gets no frame calls but is still created.
    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;

    // Messages, in frame order. Override what the component needs.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnGUI() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    const std::shared_ptr<Anchor>& anchor() const { return anchor_; }

    // Members that are not registered fields (an animator's parameters, a mixer's exposed values):
    // scripts read and write them by name through these.
    virtual bool GetDynamicMember(const std::string& /*name*/, nlohmann::json& /*out*/) const { return false; }
    virtual bool SetDynamicMember(const std::string& /*name*/, const nlohmann::json& /*value*/) { return false; }

private:
    friend class SceneObject;
    friend class World;
    friend class SceneBuilder;
    SceneObject* object_ = nullptr;
    const TypeInfo* type_ = nullptr;
    std::shared_ptr<Anchor> anchor_;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool onEnableRan_ = false;  // OnEnable ran and OnDisable is owed
    bool dead_ = false;
};

}  // namespace kx
