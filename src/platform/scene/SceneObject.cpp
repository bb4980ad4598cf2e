// Scene objects: hierarchy, activation and the static lookups and creation helpers.
#include "platform/scene/SceneObject.h"

#include <algorithm>
#include <functional>
#include <map>

#include "platform/core/Log.h"
#include "platform/scene/SceneBuilder.h"
#include "platform/scene/World.h"

namespace kx {

uint64_t SceneObject::nextId_ = 1;
// Starts at 1 so that a new Memo in AnyWithTag, whose version is 0, never looks up to date.
uint64_t SceneObject::hierarchyVersion_ = 1;
uint64_t SceneObject::componentVersion_ = 1;

std::shared_ptr<Anchor> AnchorOf(SceneObject* object) { return object ? object->anchor() : nullptr; }
std::shared_ptr<Anchor> AnchorOf(Component* component) { return component ? component->anchor() : nullptr; }

// The anchor is shared and can outlive the object; its back pointer is how a holder finds out
// whether the object still exists.
SceneObject::SceneObject(std::string name)
    : name_(std::move(name)), id_(nextId_++), transform_(this), anchor_(std::make_shared<Anchor>()) {
    anchor_->object = this;
}

// The anchor is cleared first, so anything that looks the object up through it during teardown
// gets null rather than a half-destroyed object. Components go before children.
SceneObject::~SceneObject() {
    ++hierarchyVersion_;
    anchor_->object = nullptr;
    if (!components_.empty()) ++componentVersion_;
    components_.clear();
    children_.clear();
}

// Built from the root down by recursion: Hand under Arm under Robot gives "/Robot/Arm/Hand".
std::string SceneObject::path() const {
    return parent_ ? parent_->path() + "/" + name_ : "/" + name_;
}

// Marks the whole subtree but leaves the active flags alone; those change only through
// RecomputeActive.
void SceneObject::SetInWorld(bool in) {
    ++hierarchyVersion_;
    inWorld_ = in;
    for (auto& c : children_) c->SetInWorld(in);
}

// An object is active when it is in the world, its own flag is set and its parent is active. This
// only updates flags and collects the objects that changed, parents before children; the caller
// must send the notifications.
void SceneObject::RecomputeActive(bool parentActive, std::vector<SceneObject*>& changed) {
    bool now = inWorld_ && parentActive && activeSelf_;
    if (now != activeInHierarchy_) {
        ++hierarchyVersion_;
        activeInHierarchy_ = now;
        changed.push_back(this);
    }
    for (auto& c : children_) c->RecomputeActive(now, changed);
}

// Outside the world only the object's own flag is stored. Inside it, the whole subtree is
// recomputed before the first notification, so the handlers see final flags. A child whose own
// flag is off does not change when its parent is switched on, and gets no call.
void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    if (!inWorld_) return;
    std::vector<SceneObject*> changed;
    RecomputeActive(parent_ ? parent_->activeInHierarchy_ : true, changed);
    auto& w = World::Current();
    for (auto* o : changed) {
        // Read again for each object rather than remembered, since an earlier handler may have
        // switched it in the meantime.
        if (o->activeInHierarchy_)
            w.OnObjectActivated(o);
        else
            w.OnObjectDeactivated(o);
    }
}

// Takes ownership. A negative index or one past the last child appends; with three children, index
// 1 inserts before the second and index 3 appends. Active flags are not recomputed and nothing is
// notified here, which is left to callers such as Reparent and Place.
void SceneObject::AttachChild(std::unique_ptr<SceneObject> child, int index) {
    ++hierarchyVersion_;
    child->parent_ = this;
    child->transform_.Wrote();
    if (index < 0 || index >= static_cast<int>(children_.size()))
        children_.push_back(std::move(child));
    else
        children_.insert(children_.begin() + index, std::move(child));
}

// Hands ownership back to the caller, or returns null if the object is not a direct child. The
// pointer is moved out before the erase, which would otherwise destroy the object.
std::unique_ptr<SceneObject> SceneObject::DetachChild(SceneObject* child) {
    ++hierarchyVersion_;
    for (auto it = children_.begin(); it != children_.end(); ++it)
        if (it->get() == child) {
            auto out = std::move(*it);
            children_.erase(it);
            out->parent_ = nullptr;
            out->transform_.Wrote();
            return out;
        }
    return nullptr;
}

// Moves an object under newParent, or to the roots when that is null. The object is owned by the
// local pointer between the two steps, so obj stays valid. If neither the parent nor the world
// gives it up, nothing happens.
void SceneObject::Reparent(SceneObject* obj, SceneObject* newParent) {
    auto& w = World::Current();
    std::unique_ptr<SceneObject> owned;
    if (obj->parent_) {
        owned = obj->parent_->DetachChild(obj);
    } else {
        owned = w.TakeRoot(obj);
    }
    if (!owned) return;
    bool wasInWorld = obj->inWorld_;
    if (newParent) {
        newParent->AttachChild(std::move(owned));
    } else {
        w.AddRoot(std::move(owned));
    }
    if (!wasInWorld) return;
    std::vector<SceneObject*> changed;
    // The new parent may be active where the old one was not, or the reverse, so the moved subtree
    // is worked out again and only the objects whose state flipped are notified.
    obj->RecomputeActive(newParent ? newParent->activeInHierarchy_ : true, changed);
    for (auto* o : changed) {
        if (o->activeInHierarchy_)
            w.OnObjectActivated(o);
        else
            w.OnObjectDeactivated(o);
    }
}

// Takes ownership and links the component to its object, type and anchor before any callback can
// run. On an object that is not active in the world, as during a build, awake and enable are not
// run here.
void SceneObject::AdoptComponent(std::unique_ptr<Component> c, const TypeInfo* type) {
    Component* raw = c.get();
    raw->object_ = this;
    raw->type_ = type;
    raw->anchor_->object = this;
    components_.push_back(std::move(c));
    ++componentVersion_;
    if (inWorld_ && activeInHierarchy_) {
        World::Current().AwakeComponent(raw);
        // Checked again after awake, which runs component code that may have disabled or destroyed
        // the component or deactivated its object.
        if (raw->enabled_ && !raw->dead_ && activeInHierarchy_) World::Current().EnableComponent(raw);
    }
}

Component* SceneObject::AddComponent(const TypeInfo& type) {
    if (!type.create) return nullptr;
    auto c = type.create();
    Component* raw = c.get();
    AdoptComponent(std::move(c), &type);
    return raw;
}

// Matches by IsA, so the name of a base type also finds a component of a derived type. Returns the
// first match in the order added, skipping dead components; an unregistered name gives null.
Component* SceneObject::GetComponent(const std::string& typeName) const {
    const TypeInfo* want = Registry::Instance().Find(typeName);
    if (!want) return nullptr;
    for (auto& c : components_)
        if (!c->dead_ && c->type_ && c->type_->IsA(*want)) return c.get();
    return nullptr;
}

void SceneObject::SendMessage(const std::string& method) { SendMessage(method, json(nullptr)); }

// Calls the method on every component that has it with the right number of parameters. A null arg
// means no argument, so it looks for the version without parameters.
void SceneObject::SendMessage(const std::string& method, const nlohmann::json& arg) {
    // The handlers may add or remove components, which would upset a loop over components_ itself.
    // Anchors are collected first, and one whose component is null by its turn is skipped.
    std::vector<std::shared_ptr<Anchor>> targets;
    for (auto& c : components_) targets.push_back(c->anchor());
    for (auto& a : targets) {
        Component* c = a->component;
        if (!c || !c->type_) continue;
        size_t arity = arg.is_null() ? 0 : 1;
        const MethodInfo* m = c->type_->FindMethod(method, arity);
        if (!m) continue;
        ReadCtx ctx(ReadCtx::Mode::Script);
        std::vector<json> args;
        if (arity) args.push_back(arg);
        try {
            m->invoke(c->type_->self(c), args, ctx);
        } catch (const std::exception& e) {
            Log::line("SendMessage " + method + " failed: " + e.what());
        }
    }
}

namespace {
// Searches depth first and includes inactive objects. With roots A and X, where A also has a child
// X, the child is found before the root.
SceneObject* FindIn(const std::vector<std::unique_ptr<SceneObject>>& list, const std::string& name) {
    for (auto& o : list) {
        if (o->name() == name) return o.get();
        if (auto* f = FindIn(o->children(), name)) return f;
    }
    return nullptr;
}
void ForEachActive(const std::vector<std::unique_ptr<SceneObject>>& list,
                   const std::function<bool(SceneObject*)>& fn) {
    for (auto& o : list) {
        // Skips the whole branch, since RecomputeActive never leaves a child active under an
        // inactive parent.
        if (!o->activeInHierarchy()) continue;
        if (!fn(o.get())) return;
        ForEachActive(o->children(), fn);
    }
}
}  // namespace

// A bare name is searched at any depth, while a leading slash or a slash inside starts the search
// at the roots. For "/Robot/Arm/Hand", first is "Robot" and that root's transform looks up
// "Arm/Hand". An empty string gives null.
SceneObject* SceneObject::Find(const std::string& pathOrName) {
    auto& roots = World::Current().roots();
    if (pathOrName.empty()) return nullptr;
    if (pathOrName[0] != '/') {
        if (pathOrName.find('/') == std::string::npos) return FindIn(roots, pathOrName);
    }
    std::string p = pathOrName[0] == '/' ? pathOrName.substr(1) : pathOrName;
    size_t slash = p.find('/');
    std::string first = p.substr(0, slash);
    for (auto& r : roots) {
        if (r->destroyPending_ && false) continue;
        if (r->name() != first) continue;
        if (slash == std::string::npos) return r.get();
        // If this root lacks the rest of the path the loop goes on, because another root may have
        // the same name.
        if (auto* t = r->transform().Find(p.substr(slash + 1))) return t->gameObject();
    }
    return nullptr;
}

SceneObject* SceneObject::FindWithTag(const std::string& tag) {
    SceneObject* found = nullptr;
    ForEachActive(World::Current().roots(), [&](SceneObject* o) {
        if (o->tag_ == tag) {
            found = o;
            return false;
        }
        return true;
    });
    return found;
}

// Remembers the answer for each tag and walks the tree again only after hierarchyVersion_ has
// moved. Code that changes which objects are active, or where they hang, must therefore bump that
// counter, or a stale answer is returned.
bool SceneObject::AnyWithTag(const std::string& tag) {
    struct Memo {
        uint64_t version = 0;
        bool any = false;
    };
    static std::map<std::string, Memo, std::less<>> memo;
    Memo& m = memo[tag];
    if (m.version != hierarchyVersion_) {
        m.any = FindWithTag(tag) != nullptr;
        m.version = hierarchyVersion_;
    }
    return m.any;
}

std::vector<SceneObject*> SceneObject::FindGameObjectsWithTag(const std::string& tag) {
    std::vector<SceneObject*> out;
    ForEachActive(World::Current().roots(), [&](SceneObject* o) {
        if (o->tag_ == tag) out.push_back(o);
        return true;
    });
    return out;
}

namespace {
// Puts a freshly built tree into the world under parent (or at the root). A given pose is the
// world pose, set before the created and enabled steps run so they see where the copy stands.
SceneObject* Place(std::unique_ptr<SceneObject> obj, SceneObject* parent, const Vector3* position = nullptr,
                   const Quaternion* rotation = nullptr) {
    if (!obj) return nullptr;
    SceneObject* raw = obj.get();
    auto& w = World::Current();
    if (parent)
        parent->AttachChild(std::move(obj));
    else
        w.AddRoot(std::move(obj));
    // Set after attaching, because turning a world pose into a local one needs the parent.
    if (position) raw->transform().SetPosition(*position);
    if (rotation) raw->transform().SetRotation(*rotation);
    // Comes last, when parent and pose are in place. Under a parent outside the world the object
    // is attached but not activated.
    if (!parent || parent->inWorld()) w.Activate({raw});
    return raw;
}
}  // namespace

SceneObject* SceneObject::Create(const std::string& name, SceneObject* parent) {
    return Place(std::make_unique<SceneObject>(name), parent);
}

// The template is built completely before Place is entered, so a LoadError leaves nothing attached
// to the world.
SceneObject* SceneObject::Instantiate(const Template& tmpl, Vector3 position, Quaternion rotation,
                                      SceneObject* parent) {
    return Place(SceneBuilder::BuildTemplate(tmpl), parent, &position, &rotation);
}

SceneObject* SceneObject::Instantiate(const Template& tmpl, SceneObject* parent) {
    return Place(SceneBuilder::BuildTemplate(tmpl), parent);
}

SceneObject* SceneObject::Instantiate(SceneObject* original, Vector3 position, Quaternion rotation,
                                      SceneObject* parent) {
    return original ? Place(SceneBuilder::Clone(*original), parent, &position, &rotation) : nullptr;
}

// Keeps the original's local pose, not its world pose: an original at local (1, 0, 0) under a
// parent at (5, 0, 0), copied without a parent, stands at (1, 0, 0).
SceneObject* SceneObject::Instantiate(SceneObject* original, SceneObject* parent) {
    return original ? Place(SceneBuilder::Clone(*original), parent) : nullptr;
}

// Only queues the object with the world, so the pointer is not deleted by this function itself;
// null is ignored.
void SceneObject::Destroy(SceneObject* object, float delay) {
    if (object) World::Current().QueueDestroy(object, delay);
}

void SceneObject::Destroy(Component* component) {
    if (component) World::Current().QueueDestroy(component);
}

void SceneObject::DontDestroyOnLoad(SceneObject* object) {
    if (!object) return;
    // Only roots survive loads, as in the usual engines: a child is moved to the root first.
    if (object->parent_) object->transform_.SetParent(nullptr, true);
    object->dontDestroy_ = true;
}

}  // namespace kx
