// A scene object: name, tag, own active flag, parent and ordered children, a transform and components.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Transform.h"
#include "platform/scene/Watched.h"

namespace kx {

struct TypeInfo;
class Template;

class SceneObject {
public:
    explicit SceneObject(std::string name = "GameObject");
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string t) {
        tag_ = std::move(t);
        ++hierarchyVersion_;
    }
    bool CompareTag(const std::string& t) const { return tag_ == t; }
    Watched<int> layer{0};  // edits count as settings edits (colliders mirror it)
    uint64_t id() const { return id_; }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    // Activation: deactivating runs disabled on enabled components and ends their sequences.
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    SceneObject* parent() const { return parent_; }
    const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }
    // Path of names from the root, "/Root/Child".
    std::string path() const;

    // Components.
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    template <class T>
    T* AddComponent();
    Component* AddComponent(const TypeInfo& type);
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInParent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    // By registered type name (the scene files' "type"); matches derived types too.
    Component* GetComponent(const std::string& typeName) const;

    // Calls the registered operation `method` on every component that has it; no receiver required.
    void SendMessage(const std::string& method);
    void SendMessage(const std::string& method, const nlohmann::json& arg);

    const std::shared_ptr<Anchor>& anchor() const { return anchor_; }
    bool destroyPending() const { return destroyPending_; }
    bool inWorld() const { return inWorld_; }

    // --- Lookups over the running scene and the surviving objects ---
    // A path "/Root/Child" or a plain name (first match in hierarchy order, inactive included).
    static SceneObject* Find(const std::string& pathOrName);
    // Active objects only.
    static SceneObject* FindWithTag(const std::string& tag);
    static std::vector<SceneObject*> FindGameObjectsWithTag(const std::string& tag);
    // FindWithTag(tag) != nullptr, remembered until the hierarchy next changes (a tag, an
    // activation, an object added or removed), so that many behaviours can ask every frame.
    static bool AnyWithTag(const std::string& tag);
    // Bumped by every change that can alter what the tag lookups see.
    static uint64_t hierarchyVersion() { return hierarchyVersion_; }
    static void NoteHierarchyChange() { ++hierarchyVersion_; }
    // Bumped whenever a component is added to or removed from any object, so that a behaviour
    // that found no component of some kind need not look again until then.
    static uint64_t componentVersion() { return componentVersion_; }
    static void NoteComponentChange() { ++componentVersion_; }
    template <class T>
    static T* FindObjectOfType();
    template <class T>
    static std::vector<T*> FindObjectsOfType();

    // --- Creation and destruction ---
    // A new empty object at the root of the running scene (or under parent).
    static SceneObject* Create(const std::string& name, SceneObject* parent = nullptr);
    // A copy of a template; created and enabled steps run inside this call.
    static SceneObject* Instantiate(const Template& tmpl, Vector3 position, Quaternion rotation,
                                    SceneObject* parent = nullptr);
    static SceneObject* Instantiate(const Template& tmpl, SceneObject* parent = nullptr);
    // A copy of a live object; references inside the copy point into the copy.
    static SceneObject* Instantiate(SceneObject* original, Vector3 position, Quaternion rotation,
                                    SceneObject* parent = nullptr);
    static SceneObject* Instantiate(SceneObject* original, SceneObject* parent = nullptr);
    // Deferred to the end of the frame; with a delay, after that many seconds of scaled time.
    static void Destroy(SceneObject* object, float delay = 0);
    static void Destroy(Component* component);
    static void DontDestroyOnLoad(SceneObject* object);
    bool survivesLoads() const { return dontDestroy_; }

    // Engine internals.
    void AttachChild(std::unique_ptr<SceneObject> child, int index = -1);
    std::unique_ptr<SceneObject> DetachChild(SceneObject* child);
    void AdoptComponent(std::unique_ptr<Component> c, const TypeInfo* type);
    static void Reparent(SceneObject* obj, SceneObject* newParent);
    // Updates activeInHierarchy below this object; collects the objects whose flag changed.
    void RecomputeActive(bool parentActive, std::vector<SceneObject*>& changed);
    void SetInWorld(bool in);

private:
    friend class World;
    friend class SceneBuilder;
    friend class Transform;
    static uint64_t nextId_;
    static uint64_t hierarchyVersion_;
    static uint64_t componentVersion_;
    std::string name_;
    std::string tag_ = "Untagged";
    uint64_t id_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;  // true once attached to the world under active ancestors
    bool inWorld_ = false;
    bool destroyPending_ = false;
    bool dontDestroy_ = false;
    SceneObject* parent_ = nullptr;
    std::vector<std::unique_ptr<SceneObject>> children_;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    std::shared_ptr<Anchor> anchor_;
};

// ---- templates ----

template <class T>
T* SceneObject::GetComponent() const {
    if constexpr (std::is_same_v<T, Transform>) {
        return const_cast<Transform*>(&transform_);
    } else {
        for (auto& c : components_)
            if (!c->dead_)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
}

template <class T>
std::vector<T*> SceneObject::GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->dead_) out.push_back(t);
    return out;
}

template <class T>
T* SceneObject::GetComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (auto* t = o->GetComponent<T>()) return t;
    return nullptr;
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto& ch : children_)
        if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy_) return out;
    for (auto* t : GetComponents<T>()) out.push_back(t);
    for (auto& ch : children_)
        for (auto* t : ch->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
    return out;
}

template <class T>
T* Component::GetComponent() const {
    return object_ ? object_->GetComponent<T>() : nullptr;
}

}  // namespace kx
