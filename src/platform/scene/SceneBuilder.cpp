// Scene files to objects in two passes: first every object and component is created (so
// references may point forward), then fields are read with references resolved.
#include "platform/scene/SceneBuilder.h"

#include <map>
#include <set>

#include "platform/scene/Reflection.h"
#include "platform/scene/World.h"

namespace kx {

namespace {

using IdMap = std::map<std::string, SceneObject*>;

// One component's field values, waiting to be read. BuildComponent queues an entry and ReadFields
// works through it once the whole tree exists. The pointers are borrowed: the component must still
// be owned by the built tree, and the JSON behind fields must stay alive and unchanged, until
// ReadFields has run.
struct PendingFields {
    Component* component;
    const TypeInfo* type;
    const json* fields;  // inside the document being built, or a template copy the builder keeps
    std::string base;    // JSON path of "fields"
    // Kept per entry because each template copy has an id map of its own: two copies of a template
    // holding an object "door" each resolve "door" to their own one.
    std::shared_ptr<IdMap> ids;
    std::string file;  // the file the fields come from (a template's own file for its copies)
};

// Object trees nest no deeper than this; a deeper file is refused rather than run out of stack.
constexpr int kMaxDepth = 200;

// Templates being expanded on this thread, outermost first: one that contains itself (directly
// or through others) is an error, not an endless copy.
std::vector<std::string>& Expanding() {
    thread_local std::vector<std::string> names;
    return names;
}
// Keeps a name on the Expanding stack for the length of a scope. The destructor also runs when a
// build throws, so a failed template leaves no name behind to make a later build look recursive.
struct Expansion {
    explicit Expansion(const std::string& name) { Expanding().push_back(name); }
    ~Expansion() { Expanding().pop_back(); }
};

// State of one build. BuildObject has to run for all the roots first, then ReadFields once, since
// a field may refer to an object that comes later in the file.
struct Builder {
    std::string file;
    std::vector<PendingFields> pending;
    // Held through shared_ptr so that the JSON stays at one address when a nested builder's
    // entries are moved into the outer one; the fields pointers in pending depend on that.
    std::vector<std::shared_ptr<json>> keep;  // template copies that pending fields point into

    [[noreturn]] void Fail(const std::string& path, const std::string& reason) {
        throw LoadError(file + ": " + path + ": " + reason);
    }

    // Returns a detached tree whose component fields are still unread. The root has depth 0 and
    // the check is "greater than", so depth 200 still builds and depth 201 fails.
    std::unique_ptr<SceneObject> BuildObject(const json& j, const std::string& path,
                                             const std::shared_ptr<IdMap>& ids, int depth = 0) {
        if (!j.is_object()) Fail(path, "expected an object, found " + std::string(j.type_name()));
        if (depth > kMaxDepth) Fail(path, "objects nested more than " + std::to_string(kMaxDepth) + " deep");
        // Must come before the check for known properties, which does not list "template" and
        // would refuse it.
        if (j.contains("template")) return BuildTemplateInstance(j, path, ids, depth);
        static const std::set<std::string> known = {"name",  "id",    "tag",        "active",   "position",
                                                    "rotation", "scale", "components", "children", "layer"};
        // Unknown keys are errors, so a misspelt property is reported with its path instead of
        // being silently ignored.
        for (auto& [k, v] : j.items())
            if (!known.count(k)) Fail(path + "." + k, "unknown object property \"" + k + "\"");
        // A name that is not a string makes value() throw a json exception here; WithFile turns it
        // into a LoadError for scene and template builds.
        auto obj = std::make_unique<SceneObject>(j.value("name", std::string("GameObject")));
        ReadCtx ctx(ReadCtx::Mode::SceneFile);
        ctx.file = file;
        ctx.SetBase(path);
        // Reads a property only if it is present and tells whether it did. A missing key therefore
        // calls no setter, and the object keeps the value it was constructed with.
        auto get = [&](const char* key, auto& out) {
            if (!j.contains(key)) return false;
            auto s = ctx.Enter(key);
            FromJson(out, j[key], ctx);
            return true;
        };
        std::string s;
        if (get("name", s)) obj->SetName(s);
        if (get("tag", s)) obj->SetTag(s);
        bool active = true;
        if (get("active", active)) obj->SetActive(active);
        int layer = 0;
        if (get("layer", layer)) obj->layer = layer;
        Vector3 v;
        if (get("position", v)) obj->transform().SetLocalPosition(v);
        if (get("rotation", v)) obj->transform().SetLocalEulerAngles(v);
        if (get("scale", v)) obj->transform().SetLocalScale(v);
        // The map is shared by the objects of one file, so an id must be unique across all its
        // roots and children, not just among siblings. The stored raw pointer stays good because
        // attaching the object to a parent moves its unique_ptr, not the object.
        if (j.contains("id")) {
            if (!j["id"].is_string()) Fail(path + ".id", "expected a string id");
            std::string id = j["id"];
            if (ids->count(id)) Fail(path + ".id", "duplicate id \"" + id + "\"");
            (*ids)[id] = obj.get();
        }
        if (j.contains("components")) {
            const json& comps = j["components"];
            if (!comps.is_array()) Fail(path + ".components", "expected an array");
            for (size_t i = 0; i < comps.size(); ++i) BuildComponent(*obj, comps[i], path + ".components[" + std::to_string(i) + "]", ids);
        }
        if (j.contains("children")) {
            const json& ch = j["children"];
            if (!ch.is_array()) Fail(path + ".children", "expected an array");
            for (size_t i = 0; i < ch.size(); ++i)
                obj->AttachChild(BuildObject(ch[i], path + ".children[" + std::to_string(i) + "]", ids, depth + 1));
        }
        return obj;
    }

    // Expands a template by copying its JSON, laying the instance's overrides on top and building
    // the result with a nested Builder. If the template's root is itself a template instance, the
    // merged JSON still has that "template" key, and BuildObject comes back here for the next
    // level.
    std::unique_ptr<SceneObject> BuildTemplateInstance(const json& j, const std::string& path,
                                                       const std::shared_ptr<IdMap>& ids, int depth) {
        if (!j["template"].is_string()) Fail(path + ".template", "expected a template name");
        std::string name = j["template"];
        // Checked before the name is pushed. If A contains B and B contains A, the stack holds A,
        // B when the second A is met, and the build fails there.
        for (auto& outer : Expanding())
            if (outer == name) Fail(path + ".template", "template \"" + name + "\" contains itself");
        Expansion expanding(name);
        std::shared_ptr<Template> t;
        // A load failure is reported again at the place that asked for the template, so the
        // message names the referring file and path as well as the cause.
        try {
            t = AssetDatabase::Instance().LoadTemplate(j["template"]);
        } catch (const std::exception& e) {
            Fail(path + ".template", e.what());
        }
        static const std::set<std::string> overridable = {"template", "name", "id", "tag", "active",
                                                          "position", "rotation", "scale", "layer"};
        if (!t->root.is_object()) Fail(path + ".template", t->file + ": a template must be a JSON object");
        // The overrides go into a copy because the loaded Template is shared; writing to its root
        // would change later instances too.
        auto mergedDoc = std::make_shared<json>(t->root);
        json& merged = *mergedDoc;
        keep.push_back(mergedDoc);
        for (auto& [k, v] : j.items()) {
            if (!overridable.count(k)) Fail(path + "." + k, "a template copy cannot override \"" + k + "\"");
            // An override replaces the whole value and is not merged deeper. "id" is left out
            // because it belongs to the enclosing file's map, while the template root's own id
            // stays in the inner one.
            if (k != "template" && k != "id") merged[k] = v;
        }
        // References inside the template point into this copy: it gets its own ids (the template's
        // own, its root's included; the id given here names the copy in the enclosing file).
        auto inner = std::make_shared<IdMap>();
        // The nested builder carries the template's file, so its errors name that file. Passing
        // depth on makes nesting through templates count towards the same limit.
        Builder sub{t->file, {}, {}};
        auto obj = sub.BuildObject(merged, "$", inner, depth);
        // Fields are not read here: the outermost builder reads them with the rest. The JSON
        // copies have to move up too, or the pending pointers would dangle once sub is gone.
        for (auto& p : sub.pending) pending.push_back(std::move(p));
        for (auto& k : sub.keep) keep.push_back(std::move(k));
        if (j.contains("id")) {
            if (!j["id"].is_string()) Fail(path + ".id", "expected a string id");
            std::string id = j["id"];
            if (ids->count(id)) Fail(path + ".id", "duplicate id \"" + id + "\"");
            (*ids)[id] = obj.get();
        }
        return obj;
    }

    // Creates the component and hands it to obj at once, but only queues its fields. A registered
    // type without a create function is refused just like an unknown one.
    void BuildComponent(SceneObject& obj, const json& j, const std::string& path, const std::shared_ptr<IdMap>& ids) {
        if (!j.is_object()) Fail(path, "expected a component object");
        for (auto& [k, v] : j.items())
            if (k != "type" && k != "enabled" && k != "fields") Fail(path + "." + k, "unknown component property \"" + k + "\"");
        if (!j.contains("type") || !j["type"].is_string()) Fail(path + ".type", "missing component type");
        std::string typeName = j["type"];
        const TypeInfo* type = Registry::Instance().Find(typeName);
        if (!type || !type->create) Fail(path + ".type", "unknown component type \"" + typeName + "\"");
        auto c = type->create();
        Component* raw = c.get();
        // Set before adoption, because AdoptComponent looks at the enabled flag when its object is
        // already active in the world.
        if (j.contains("enabled")) {
            if (!j["enabled"].is_boolean()) Fail(path + ".enabled", "expected a bool");
            raw->SetEnabled(j["enabled"].get<bool>());
        }
        obj.AdoptComponent(std::move(c), type);
        if (j.contains("fields")) {
            if (!j["fields"].is_object()) Fail(path + ".fields", "expected an object of fields");
            pending.push_back({raw, type, &j["fields"], path + ".fields", ids, file});
        }
    }

    // Second pass: sets the queued fields in the order the components were built, each entry with
    // its own file, base path and id map.
    void ReadFields() {
        for (auto& p : pending) {
            ReadCtx ctx(ReadCtx::Mode::SceneFile);
            ctx.file = p.file;
            ctx.SetBase(p.base);
            auto ids = p.ids;
            // An id that is not in the entry's map gives null. Ids of the enclosing scene are not
            // visible from inside a template copy.
            ctx.resolveId = [ids](const std::string& id) -> SceneObject* {
                auto it = ids->find(id);
                return it == ids->end() ? nullptr : it->second;
            };
            void* self = p.type->self(p.component);
            for (auto& [key, value] : p.fields->items()) {
                auto s = ctx.Enter(key);
                const FieldInfo* f = p.type->FindField(key);
                if (!f) ctx.Fail("unknown field \"" + key + "\" of " + p.type->name);
                if (!f->set) ctx.Fail("field \"" + key + "\" of " + p.type->name + " is read-only");
                // A LoadError goes on unchanged. Other exceptions are turned into a failure
                // through ctx while the key is still entered, so the message can tell which field
                // was refused.
                try {
                    f->set(self, value, ctx);
                } catch (const LoadError&) {
                    throw;
                } catch (const std::exception& e) {
                    ctx.Fail(e.what());
                }
            }
        }
    }
};

// ReadCtx failures carry the JSON path; prefix them with the file.
template <class F>
auto WithFile(const std::string& file, F&& fn) {
    try {
        return fn();
    } catch (const LoadError& e) {
        std::string msg = e.what();
        // Builder::Fail has already put the file in front, so such a message is rethrown as it is
        // instead of getting the prefix twice. An error from a nested template starts with the
        // template's file and gets the outer file added before it.
        if (msg.rfind(file + ": ", 0) == 0) throw;
        throw LoadError(file + ": " + msg);
    } catch (const json::exception& e) {
        throw LoadError(file + ": " + e.what());
    }
}

}  // namespace

std::vector<std::unique_ptr<SceneObject>> SceneBuilder::BuildSceneFile(const std::string& file, std::string& sceneName) {
    auto& db = AssetDatabase::Instance();
    json doc = db.ReadJson(file);
    return BuildScene(doc, db.FullPath(file), sceneName);
}

// The pending entries point into doc, which is alive for the whole call, so the scene's own JSON
// needs no copy. "objects" may be missing, which gives an empty list; "scene" is required.
std::vector<std::unique_ptr<SceneObject>> SceneBuilder::BuildScene(const json& doc, const std::string& file,
                                                                   std::string& sceneName) {
    return WithFile(file, [&] {
        Builder b{file, {}, {}};
        if (!doc.is_object()) b.Fail("$", "a scene file must be a JSON object");
        for (auto& [k, v] : doc.items())
            if (k != "scene" && k != "objects") b.Fail(k, "unknown scene property \"" + k + "\"");
        if (!doc.contains("scene") || !doc["scene"].is_string()) b.Fail("scene", "missing scene name");
        // Written before the objects are built, so the caller's string already holds the new name
        // if a later object throws.
        sceneName = doc["scene"];
        std::vector<std::unique_ptr<SceneObject>> out;
        if (doc.contains("objects")) {
            if (!doc["objects"].is_array()) b.Fail("objects", "expected an array");
            auto ids = std::make_shared<IdMap>();
            for (size_t i = 0; i < doc["objects"].size(); ++i)
                out.push_back(b.BuildObject(doc["objects"][i], "objects[" + std::to_string(i) + "]", ids));
        }
        b.ReadFields();
        return out;
    });
}

std::unique_ptr<SceneObject> SceneBuilder::BuildTemplate(const Template& t) {
    // Puts the template's own name on the stack, so a reference to itself anywhere inside is
    // caught at its first occurrence.
    Expansion expanding(t.name);
    return WithFile(t.file, [&] {
        Builder b{t.file, {}, {}};
        auto ids = std::make_shared<IdMap>();
        auto obj = b.BuildObject(t.root, "$", ids);
        b.ReadFields();
        return obj;
    });
}

namespace {
// Numbers the tree parent first: a root with children A and B, where A has a child C, gives root
// #0, A #1, C #2, B #3. The whole tree has to be numbered before serializing, since a field may
// refer to an object that is written later.
void NumberTree(SceneObject& o, std::map<const SceneObject*, std::string>& ids) {
    ids[&o] = "#" + std::to_string(ids.size());
    for (auto& c : o.children()) NumberTree(*c, ids);
}

// Writes just the keys BuildObject accepts, so the result can be built again. A property added
// here must also be added to the known set there.
json SerializeObject(SceneObject& o, std::map<const SceneObject*, std::string>& ids, const WriteCtx& w) {
    json j;
    j["name"] = o.name();
    j["id"] = ids[&o];
    j["tag"] = o.tag();
    j["active"] = o.activeSelf();
    j["layer"] = o.layer.get();
    j["position"] = ToJson(o.transform().localPosition(), w);
    j["rotation"] = ToJson(o.transform().localEulerAngles(), w);
    j["scale"] = ToJson(o.transform().localScale(), w);
    json comps = json::array();
    for (auto& c : o.components()) {
        // BuildComponent could not recreate such a component and would fail the whole copy, so it
        // is left out.
        if (!c->type() || !c->type()->create) continue;
        json cj;
        cj["type"] = c->type()->name;
        cj["enabled"] = c->enabled();
        json fields = json::object();
        void* self = c->type()->self(c.get());
        // Goes from the component's own type up through its bases; the first field with a name
        // wins, so a derived field hides a base field of the same name. Fields without a setter
        // are skipped because ReadFields refuses them.
        for (const TypeInfo* t = c->type(); t; t = t->base())
            for (auto& f : t->fields)
                if (f.set && !fields.contains(f.name)) fields[f.name] = f.get(self, w);
        cj["fields"] = fields;
        comps.push_back(cj);
    }
    j["components"] = comps;
    json ch = json::array();
    for (auto& c : o.children()) ch.push_back(SerializeObject(*c, ids, w));
    j["children"] = ch;
    return j;
}
}  // namespace

json SceneBuilder::Serialize(SceneObject& root) {
    std::map<const SceneObject*, std::string> ids;
    NumberTree(root, ids);
    WriteCtx w;
    // Null stays null, an object inside the tree becomes a ref such as {"ref": "#2"}, and an
    // object outside it becomes an oid with its live id. This is what keeps inner references
    // inside the copy and outer ones on the original target.
    w.encodeObject = [&ids](const SceneObject* o) -> json {
        if (!o) return nullptr;
        auto it = ids.find(o);
        if (it != ids.end()) return json{{"ref", it->second}};
        return json{{"oid", o->id()}};
    };
    return SerializeObject(root, ids, w);
}

// Copies by way of JSON, so only what Serialize writes is carried over, and the nesting limit
// applies here too. j must live until ReadFields is done, because the pending fields point into
// it.
std::unique_ptr<SceneObject> SceneBuilder::Clone(SceneObject& original) {
    json j = Serialize(original);
    Builder b{"copy of " + original.name(), {}, {}};
    auto ids = std::make_shared<IdMap>();
    auto obj = b.BuildObject(j, "$", ids);
    b.ReadFields();
    return obj;
}

}  // namespace kx
