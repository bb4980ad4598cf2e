// The type registry, value conversions that need the scene, event lists and member paths.
#include "platform/scene/Reflection.h"

#include <cctype>

#include "platform/core/Log.h"
#include "platform/scene/JsonDocument.h"
#include "platform/scene/Model.h"
#include "platform/scene/World.h"

namespace kx {

// ---------------------------------------------------------------- contexts

std::string ReadCtx::jsonPath() const {
    // Each segment carries its own leading mark, so joining them needs no separator: ".levels",
    // "[1]" and ".coinReward" give "levels[1].coinReward" once the first dot is dropped. With no
    // segments the value is the root itself and shows as "$".
    std::string out;
    for (auto& p : path_) out += p;
    if (!out.empty() && out[0] == '.') out.erase(0, 1);
    return out.empty() ? "$" : out;
}

// The message is built before the throw unwinds the Scope objects that hold the path segments;
// afterwards the place of the error would be lost. It reads "file: path: reason", or starts at the
// path when file is empty.
void ReadCtx::Fail(const std::string& reason) const {
    throw LoadError((file.empty() ? "" : file + ": ") + jsonPath() + ": " + reason);
}

// Returns nullptr just for a JSON null. Other input either yields an object or ends in Fail, so a
// caller that knows the value is not null need not test the result. The keys are tried in the
// order oid, ref, path: the default WriteCtx form holds both path and oid, and the oid then
// decides.
SceneObject* ReadCtx::ResolveObject(const json& j) {
    if (j.is_null()) return nullptr;
    if (j.is_object()) {
        // A value read back from the running game names the very object, even among namesakes.
        if (j.contains("oid")) {
            SceneObject* o = World::Current().FindById(j["oid"].get<uint64_t>());
            if (!o) Fail("the referenced object no longer exists");
            return o;
        }
        if (j.contains("ref")) {
            if (!j["ref"].is_string()) Fail("a reference id must be a string");
            std::string id = j["ref"];
            // Without a resolveId function every ref counts as dangling.
            SceneObject* o = resolveId ? resolveId(id) : nullptr;
            if (!o) Fail("dangling reference \"" + id + "\"");
            return o;
        }
        if (j.contains("path")) {
            if (!j["path"].is_string()) Fail("a path must be a string");
            SceneObject* o = SceneObject::Find(j["path"].get<std::string>());
            if (!o) Fail("no object at path \"" + j["path"].get<std::string>() + "\"");
            return o;
        }
    }
    Fail("expected a reference ({\"ref\": id}), found " + DescribeJson(j));
}

// The wanted type must be registered even when the JSON names a component, because the named type
// is checked against it with IsA. With "component" the lookup goes by that name; without it, the
// first component in the object's own order that is the wanted type or derives from it is taken.
Component* ReadCtx::ResolveComponent(const json& j, const std::type_index& type, const char* typeName) {
    SceneObject* o = ResolveObject(j);
    if (!o) return nullptr;
    const TypeInfo* want = Registry::Instance().Find(type);
    if (!want) Fail(std::string("component type ") + typeName + " is not registered");
    if (j.is_object() && j.contains("component")) {
        if (!j["component"].is_string()) Fail("\"component\" must be a type name");
        std::string name = j["component"];
        const TypeInfo* named = Registry::Instance().Find(name);
        if (!named) Fail("unknown component type \"" + name + "\"");
        if (!named->IsA(*want)) Fail("\"" + name + "\" is not a " + want->name);
        Component* c = o->GetComponent(name);
        if (!c) Fail("object \"" + o->name() + "\" has no " + name);
        return c;
    }
    // type() may be null, and such a component cannot match.
    for (auto& c : o->components())
        if (c->type() && c->type()->IsA(*want)) return c.get();
    Fail("object \"" + o->name() + "\" has no " + want->name);
}

// A custom encoder is asked before the null test, so it is also called with a null o and has to
// handle that itself.
json WriteCtx::EncodeObject(const SceneObject* o) const {
    if (encodeObject) return encodeObject(o);
    if (!o) return nullptr;
    return json{{"path", o->path()}, {"oid", o->id()}};
}

// The component name is added to what EncodeObject returned, and left out when a custom encoder
// gives something other than a JSON object. The result has the shape that ResolveComponent reads:
// the object's keys plus "component".
json WriteComponentRef(const Component* c, const WriteCtx& w) {
    if (!c || !c->gameObject()) return nullptr;
    json j = w.EncodeObject(c->gameObject());
    if (j.is_object() && c->type()) j["component"] = c->type()->name;
    return j;
}

// A Transform is written as a reference to its object, with no component name, and Read takes the
// transform from that object again. An unset or destroyed target is written as null.
json Serde<Ref<Transform>>::Write(const Ref<Transform>& v, const WriteCtx& w) {
    return v ? w.EncodeObject(v->gameObject()) : json(nullptr);
}

void Serde<Ref<Transform>>::Read(Ref<Transform>& v, const json& j, ReadCtx& r) {
    SceneObject* o = r.ResolveObject(j);
    v = o ? &o->transform() : nullptr;
}

// The length must match exactly, and out may be partly filled when a later element fails. The
// callers therefore pass a local array and build their value from it after the call.
void ReadFloats(float* out, size_t n, const json& j, ReadCtx& r, const char* what) {
    if (!j.is_array() || j.size() != n) r.Fail(std::string("expected ") + what + ", found " + DescribeJson(j));
    for (size_t i = 0; i < n; ++i) {
        if (!j[i].is_number()) r.Fail(std::string("expected ") + what + ", found " + DescribeJson(j));
        out[i] = j[i].get<float>();
    }
}

void Serde<Color>::Read(Color& c, const json& j, ReadCtx& r) {
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) r.Fail("expected a colour [r, g, b, a], found " + DescribeJson(j));
    // Alpha is preset to 1, so [1, 0, 0] reads as (1, 0, 0, 1), while a fourth number replaces the
    // preset.
    float f[4] = {0, 0, 0, 1};
    ReadFloats(f, j.size(), j, r, "a colour [r, g, b, a]");
    c = Color(f[0], f[1], f[2], f[3]);
}

// ---------------------------------------------------------------- assets

json WriteMaterial(const std::shared_ptr<Material>& v) {
    if (!v) return nullptr;
    json j{{"asset", v->name}, {"color", json::array({v->color.r, v->color.g, v->color.b, v->color.a})}};
    // Written just when true; ReadMaterial takes a missing "instance" as false.
    if (v->isInstance) j["instance"] = true;
    if (v->texture) j["texture"] = v->texture->name;
    return j;
}

void ReadMaterial(std::shared_ptr<Material>& v, const json& j, ReadCtx& r) {
    if (j.is_null()) {
        v.reset();
        return;
    }
    if (!j.is_object() || !j.contains("asset") || !j["asset"].is_string())
        r.Fail("expected a material asset ({\"asset\": name}), found " + DescribeJson(j));
    std::string name = j["asset"];
    bool instance = j.value("instance", false);
    // Writing back the material a member already holds edits it in place ("sharedMaterial.color").
    if (!(v && v->name == name && v->isInstance == instance)) {
        try {
            v = AssetDatabase::Instance().LoadMaterial(name);
        } catch (const std::exception& e) {
            r.Fail(e.what());
        }
        // Cloned before the colour is set, since v->color is written through the pointer and so
        // reaches every holder of the same Material.
        if (instance) v = v->Clone();
    }
    if (j.contains("color")) {
        auto s = r.Enter("color");
        Color c;
        FromJson(c, j["color"], r);
        v->color = c;
    }
}

// The loader is picked by the exact type asked for, which is what lets Serde cast the result to
// that type without a check. Templates come first because they use a key of their own. A new asset
// type needs its own line here, or it ends at the last Fail.
std::shared_ptr<Asset> ReadAsset(const json& j, ReadCtx& r, const std::type_index& type) {
    if (j.is_null()) return nullptr;
    auto& db = AssetDatabase::Instance();
    try {
        if (type == std::type_index(typeid(Template))) {
            if (!j.is_object() || !j.contains("template") || !j["template"].is_string())
                r.Fail("expected a template ({\"template\": name}), found " + DescribeJson(j));
            return db.LoadTemplate(j["template"]);
        }
        if (!j.is_object() || !j.contains("asset") || !j["asset"].is_string())
            r.Fail("expected an asset ({\"asset\": name}), found " + DescribeJson(j));
        std::string name = j["asset"];
        if (type == std::type_index(typeid(Texture))) return db.LoadTexture(name);
        if (type == std::type_index(typeid(AudioClip))) return db.LoadAudioClip(name);
        if (type == std::type_index(typeid(Mesh))) return db.LoadMesh(name);
        if (type == std::type_index(typeid(Material))) return db.LoadMaterial(name);
        if (type == std::type_index(typeid(Model))) return db.LoadModel(name);
    } catch (const LoadError&) {
        // Caught ahead of std::exception, from which LoadError derives: a Fail above already
        // carries the file and path, and the second handler would put them in front again.
        throw;
    } catch (const std::exception& e) {
        r.Fail(e.what());
    }
    r.Fail("unsupported asset type");
}

// ---------------------------------------------------------------- event lists

json Serde<EventList>::Write(const EventList& v, const WriteCtx& w) {
    json a = json::array();
    for (auto& e : v.entries) {
        json j{{"target", w.EncodeObject(e.target.get())}, {"method", e.method}};
        if (!e.component.empty()) j["component"] = e.component;
        if (!e.arg.is_null()) j["arg"] = e.arg;
        a.push_back(j);
    }
    return a;
}

void Serde<EventList>::Read(EventList& v, const json& j, ReadCtx& r) {
    if (!j.is_array()) r.Fail("expected an event list (array), found " + std::string(j.type_name()));
    // Entries are gathered here and moved into v at the end, so a failure in a later entry leaves
    // the old list as it was.
    EventList out;
    for (size_t i = 0; i < j.size(); ++i) {
        auto s = r.Index(i);
        const json& e = j[i];
        if (!e.is_object()) r.Fail("expected an event entry object");
        // A misspelt key such as "args" stops the load here instead of being dropped in silence.
        for (auto& [k, val] : e.items())
            if (k != "target" && k != "component" && k != "method" && k != "arg")
                r.Fail("unknown event entry property \"" + k + "\"");
        EventEntry entry;
        if (!e.contains("target")) r.Fail("event entry without a target");
        {
            auto t = r.Enter("target");
            const json& tj = e["target"];
            if (tj.is_string()) {
                // A bare string is a short form whose meaning depends on the mode: in a script
                // "/A/B" becomes {"path": "/A/B"}, while in a scene file or a clone the string is
                // taken as an id.
                json ref = r.mode == ReadCtx::Mode::Script ? json{{"path", tj}} : json{{"ref", tj}};
                entry.target = r.ResolveObject(ref);
            } else {
                entry.target = r.ResolveObject(tj);
            }
        }
        if (!e.contains("method") || !e["method"].is_string()) r.Fail("event entry without a method");
        entry.method = e["method"];
        if (e.contains("arg")) {
            entry.arg = e["arg"];
            // An object argument is resolved while the file's ids are known; it is kept as the
            // object's run-time id so the call finds it when the event is raised.
            if (entry.arg.is_object() && entry.arg.contains("ref")) {
                auto a = r.Enter("arg");
                // The argument is an object here, so ResolveObject gives an object or throws, and
                // o needs no null test.
                SceneObject* o = r.ResolveObject(entry.arg);
                json resolved{{"oid", o->id()}};
                if (entry.arg.contains("component")) resolved["component"] = entry.arg["component"];
                entry.arg = resolved;
            }
        }
        if (e.contains("component")) {
            if (!e["component"].is_string()) r.Fail("component must be a type name");
            entry.component = e["component"];
            const TypeInfo* t = Registry::Instance().Find(entry.component);
            if (!t) r.Fail("unknown component type \"" + entry.component + "\"");
            // This checks the name for any number of parameters. Whether the count fits is settled
            // in Invoke, since an entry without an argument may still get one when the event is
            // raised.
            if (!t->HasMethod(entry.method))
                r.Fail("unknown operation \"" + entry.method + "\" of " + entry.component);
            // A null target passes; Invoke skips such an entry.
            if (entry.target && !entry.target->GetComponent(entry.component))
                r.Fail("target \"" + entry.target->name() + "\" has no " + entry.component);
        } else {
            // Invoke does not look at the method name of an entry without a component and acts
            // just on a bool argument, so both are enforced while the path for the error message
            // is known.
            if (entry.method != "SetActive") r.Fail("without a component the method must be SetActive");
            if (!entry.arg.is_boolean()) r.Fail("SetActive needs a bool arg");
        }
        out.entries.push_back(std::move(entry));
    }
    // Listeners added by game code are kept; reading replaces the entries alone.
    v.entries = std::move(out.entries);
}

void EventList::Invoke(const json& dynamicArg) const {
    // The loops run over copies because a callback may change this very list, for example through
    // AddListener or RemoveAllListeners, which would invalidate the iterators.
    auto entries_copy = entries;
    auto listeners_copy = listeners_;
    for (auto& e : entries_copy) {
        SceneObject* target = e.target.get();
        if (!target) continue;
        if (e.component.empty()) {
            if (e.arg.is_boolean()) target->SetActive(e.arg.get<bool>());
            continue;
        }
        Component* c = target->GetComponent(e.component);
        if (!c || !c->type()) continue;
        const MethodInfo* m = nullptr;
        std::vector<json> args;
        // An entry's own argument wins over dynamicArg and needs a method with one parameter.
        // Without one, a method with no parameters is preferred. So when a slider passes 0.5, an
        // overload without parameters is called if there is one, and otherwise the one-parameter
        // overload gets 0.5.
        if (!e.arg.is_null()) {
            m = c->type()->FindMethod(e.method, 1);
            args.push_back(e.arg);
        } else {
            m = c->type()->FindMethod(e.method, 0);
            if (!m && !dynamicArg.is_null()) {
                m = c->type()->FindMethod(e.method, 1);
                args.push_back(dynamicArg);
            }
        }
        if (!m) {
            Log::line("event: " + e.component + "." + e.method + " takes other arguments");
            continue;
        }
        // This context has no resolveId, so a {"ref": id} argument could not be resolved now; that
        // is why Read has already turned it into an oid.
        ReadCtx ctx(ReadCtx::Mode::Script);
        // A failing entry is logged and the next one still runs. The listeners further down are
        // called outside this try, so an exception from one of them reaches the caller of Invoke.
        try {
            m->invoke(c->type()->self(c), args, ctx);
        } catch (const std::exception& ex) {
            Log::line("event: " + e.component + "." + e.method + " failed: " + ex.what());
        }
    }
    for (auto& l : listeners_copy) l();
}

// ---------------------------------------------------------------- registry

const TypeInfo* TypeInfo::base() const { return Registry::Instance().Find(baseCpp); }

// The walk starts at the type itself, so a field of a derived type hides one of the same name in
// its base.
const FieldInfo* TypeInfo::FindField(const std::string& n) const {
    for (const TypeInfo* t = this; t; t = t->base())
        for (auto& f : t->fields)
            if (f.name == n) return &f;
    return nullptr;
}

// Overloads are told apart by the number of parameters alone. When name and arity are equal, the
// first one registered in the most derived type wins.
const MethodInfo* TypeInfo::FindMethod(const std::string& n, size_t arity) const {
    for (const TypeInfo* t = this; t; t = t->base())
        for (auto& m : t->methods)
            if (m.name == n && m.arity == arity) return &m;
    return nullptr;
}

bool TypeInfo::HasMethod(const std::string& n) const {
    for (const TypeInfo* t = this; t; t = t->base())
        for (auto& m : t->methods)
            if (m.name == n) return true;
    return false;
}

// Types are compared by address, so both must be the registry's own entries. A type counts as
// being itself.
bool TypeInfo::IsA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base())
        if (t == &other) return true;
    return false;
}

// Built on first use, so registrations that run during static initialisation find it whatever the
// order of the source files.
Registry& Registry::Instance() {
    static Registry r;
    return r;
}

const TypeInfo* Registry::Find(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second.get();
}

const TypeInfo* Registry::Find(std::type_index t) const {
    auto it = byType_.find(t);
    return it == byType_.end() ? nullptr : it->second;
}

// byType_ is filled first, because info is empty once it has been moved into byName_, which owns
// it.
void Registry::Add(std::unique_ptr<TypeInfo> info) {
    byType_[info->cpp] = info.get();
    byName_[info->name] = std::move(info);
}

// A later static of the same name replaces the earlier one.
void Registry::AddStatic(StaticMember m) { statics_[m.name] = std::move(m); }

const StaticMember* Registry::FindStatic(const std::string& path, std::string& rest) const {
    const StaticMember* best = nullptr;
    for (auto& [name, m] : statics_) {
        if (path.compare(0, name.size(), name) != 0) continue;
        // The match must end at a member boundary, so a static "A.b" does not match the path
        // "A.bc". It does match "A.b[2].x", and rest then becomes "[2].x". When nothing matches,
        // rest is left untouched.
        if (path.size() > name.size() && path[name.size()] != '.' && path[name.size()] != '[') continue;
        if (!best || name.size() > best->name.size()) best = &m;
    }
    if (best) rest = path.substr(best->name.size());
    return best;
}

std::vector<std::string> Registry::TypeNames() const {
    std::vector<std::string> out;
    for (auto& [n, t] : byName_) out.push_back(n);
    return out;
}

// ---------------------------------------------------------------- member paths

MemberPath ParseMemberPath(const std::string& text) {
    // "levels[1].coinReward" gives the head "levels" and the rest 1, "coinReward". The head is a
    // name, so a text that starts with '[' or '.' is refused, as is an empty one.
    MemberPath p;
    size_t i = 0;
    auto readName = [&] {
        // Stops at '.' or '[' without consuming it, so the loop below can tell which kind of
        // segment comes next.
        size_t s = i;
        while (i < text.size() && text[i] != '.' && text[i] != '[') ++i;
        return text.substr(s, i - s);
    };
    p.head = readName();
    if (p.head.empty()) throw LoadError("empty member name in \"" + text + "\"");
    while (i < text.size()) {
        if (text[i] == '.') {
            ++i;
            std::string n = readName();
            if (n.empty()) throw LoadError("empty member name in \"" + text + "\"");
            p.rest.emplace_back(n);
        } else if (text[i] == '[') {
            size_t close = text.find(']', i);
            if (close == std::string::npos) throw LoadError("unclosed [ in \"" + text + "\"");
            std::string num = text.substr(i + 1, close - i - 1);
            // Digits alone are let through, which refuses "[]", "[-1]" and "[ 1]" before
            // std::stoul sees them.
            if (num.empty() || !std::all_of(num.begin(), num.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
                throw LoadError("bad index in \"" + text + "\"");
            // std::stoul would throw past its range; no array is that long anyway.
            if (num.size() > 9) throw LoadError("index " + num + " out of range in \"" + text + "\"");
            p.rest.emplace_back(static_cast<size_t>(std::stoul(num)));
            i = close + 1;
        } else {
            // Reached when something other than '.' or '[' follows a closing bracket, as in
            // "levels[1]x".
            throw LoadError("bad member path \"" + text + "\"");
        }
    }
    return p;
}

namespace {
// The sub-value a member path names inside a value read from the game.
template <class J>
J* Walk(J* cur, const MemberPath& p) {
    // The head is not used: cur starts as the value of the head member, and just the rest is
    // followed.
    for (auto& seg : p.rest) {
        if (auto* idx = std::get_if<size_t>(&seg)) {
            if (!cur->is_array() || *idx >= cur->size())
                throw LoadError("index " + std::to_string(*idx) + " out of range");
            cur = &(*cur)[*idx];
        } else {
            auto& name = std::get<std::string>(seg);
            // The test has to come before operator[], which on a non-const object would insert a
            // null member under a missing name and on a const one has undefined behaviour.
            if (!cur->is_object() || !cur->contains(name)) throw LoadError("no member \"" + name + "\"");
            cur = &(*cur)[name];
        }
    }
    return cur;
}
}  // namespace

json NavigateJson(const json& root, const MemberPath& p) { return *Walk(&root, p); }

// With an empty rest the path names root itself, and value replaces it whole. Missing members are
// not created; Walk throws for them.
void AssignJson(json& root, const MemberPath& p, const json& value) { *Walk(&root, p) = value; }

}  // namespace kx
