// The registry of component types: their fields (name, type, accessor) and public operations.
// Scene files, event lists, templates and scenario scripts reach code only through it, by name.
//
// A component declares   static void Reflect(kx::TypeBuilder<MyType>& t)   and registers with
// KX_REGISTER(MyType, BaseType) in its .cpp. A plain record declares   static auto Fields()
// returning kx::fields(kx::field("name", &Rec::name), ...).
#pragma once
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/math/Math.h"
#include "platform/scene/Assets.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Watched.h"

namespace kx {

using json = nlohmann::json;

// A scene, template or script value that cannot be read; the message carries the JSON path.
class LoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Context for reading values: where we are in the file (for messages) and how references resolve.
class ReadCtx {
public:
    // The mode decides how a bare string is read where an object is expected in an event list: as
    // a path in Script, as an id in the other two.
    enum class Mode { SceneFile, Script, Clone };
    explicit ReadCtx(Mode m = Mode::Script) : mode(m) {}
    Mode mode;
    // Put in front of the path in error messages; left out when empty.
    std::string file;
    // Scene files and clones: resolves { "ref": id } to an object of the same file or copy.
    std::function<SceneObject*(const std::string&)> resolveId;

    // Keeps one path segment on the context for as long as it lives. Hold it in a named variable:
    // a temporary would be gone before the nested read begins. Enter and Index return it without a
    // copy, which matters because a second destructor call would pop a segment that belongs to
    // someone else.
    struct Scope {
        ReadCtx& ctx;
        Scope(ReadCtx& c, std::string segment) : ctx(c) { ctx.path_.push_back(std::move(segment)); }
        ~Scope() { ctx.path_.pop_back(); }
    };
    Scope Enter(const std::string& key) { return Scope(*this, "." + key); }
    Scope Index(size_t i) { return Scope(*this, "[" + std::to_string(i) + "]"); }
    std::string jsonPath() const;
    // Starts the path at a given prefix ("objects[0].components[1].fields").
    void SetBase(std::string base) { path_.assign(1, std::move(base)); }
    // Marked noreturn so that callers may end a function with it instead of a return, and may rely
    // on the checked condition in the lines that follow.
    [[noreturn]] void Fail(const std::string& reason) const;

    // null -> nullptr; {"ref": id}, {"path": "/A/B"}, {"oid": n}. Fails on a dangling reference.
    SceneObject* ResolveObject(const json& j);
    // As above; with "component" it must name a type, else the first component of `type`.
    Component* ResolveComponent(const json& j, const std::type_index& type, const char* typeName);

private:
    // A stack of segments, pushed and popped by Scope. SetBase replaces the whole stack, so it
    // belongs before the first Scope is opened; otherwise that Scope would pop the base.
    std::vector<std::string> path_;
};

// Context for writing values out (script expectations, copies).
struct WriteCtx {
    // Default: { "path": "/A/B", "oid": n }.
    std::function<json(const SceneObject*)> encodeObject;
    // Uses encodeObject when it is set. The default form holds the path for people and scripts and
    // the id that ResolveObject prefers.
    json EncodeObject(const SceneObject* o) const;
};

// ---- enumerations ----
struct EnumInfo {
    std::string name;
    // Searched from the front, so when two names share a number the first one is written, while
    // both can be read.
    std::vector<std::pair<std::string, int>> values;
};
// One table per enumeration type, created on first use. It stays empty until RegisterEnum fills
// it; until then values are written as numbers and no name can be read.
template <class E>
EnumInfo& EnumTable() {
    static EnumInfo info;
    return info;
}
// Replaces the whole table of E. The bool result lets a call initialise a variable at namespace
// scope, so it can run before main.
template <class E>
bool RegisterEnum(const std::string& name, std::vector<std::pair<std::string, int>> values) {
    EnumTable<E>() = EnumInfo{name, std::move(values)};
    return true;
}
template <class E>
std::string EnumName(E value) {
    for (auto& [n, v] : EnumTable<E>().values)
        if (v == static_cast<int>(value)) return n;
    return std::to_string(static_cast<int>(value));
}

// ---- records ----
template <class T, class M>
struct FieldDef {
    // Just the pointer is kept, so the name must outlive the definition, as a string literal does.
    const char* name;
    M T::*ptr;
};
template <class T, class M>
constexpr FieldDef<T, M> field(const char* name, M T::*ptr) {
    return {name, ptr};
}
// The definitions differ in type from member to member, so they travel as a tuple and are visited
// with std::apply.
template <class... F>
constexpr auto fields(F... f) {
    return std::make_tuple(f...);
}
// Any type with a static Fields() gets the record form of Serde further down, with no
// registration.
template <class T>
concept Record = requires { T::Fields(); };

// ---- event lists ----
// Scene-wired callbacks: each entry calls an operation of a component of a target object
// (or, without a component, the object's own SetActive with a bool argument).
struct EventEntry {
    Ref<SceneObject> target;
    std::string component;
    std::string method;
    json arg;  // null: no argument
};
class EventList {
public:
    std::vector<EventEntry> entries;
    // Calls every entry in order. `dynamicArg` fills an entry that has no argument of its own
    // (a slider passes its value).
    void Invoke(const json& dynamicArg = nullptr) const;
    // Game code may add listeners of its own at run time.
    void AddListener(std::function<void()> fn) { listeners_.push_back(std::move(fn)); }
    // The entries wired in the scene stay; this drops just what AddListener added.
    void RemoveAllListeners() { listeners_.clear(); }
    bool empty() const { return entries.empty() && listeners_.empty(); }

private:
    // Not part of the JSON form: Serde<EventList> writes and reads the entries alone.
    std::vector<std::function<void()>> listeners_;
};

// ---- value conversion ----
template <class T, class Enable = void>
struct Serde;

// Serde is declared without a general definition, so a type that has no specialisation is refused
// at compile time and not while a scene loads.
template <class T>
json ToJson(const T& v, const WriteCtx& w) {
    return Serde<T>::Write(v, w);
}
// Reads into an existing value on purpose: a record keeps the fields the JSON does not mention,
// and a material can be edited in place.
template <class T>
void FromJson(T& v, const json& j, ReadCtx& r) {
    Serde<T>::Read(v, j, r);
}

// Numbers are not taken as bools, so 0 and 1 are refused.
template <>
struct Serde<bool> {
    static json Write(bool v, const WriteCtx&) { return v; }
    static void Read(bool& v, const json& j, ReadCtx& r) {
        if (!j.is_boolean()) r.Fail("expected a bool, found " + std::string(j.type_name()));
        v = j.get<bool>();
    }
};
// Accepts all three ways JSON holds a number: unsigned, signed, and floating point when the value
// is whole. So 3.0 reads as 3, while 3.5 is refused.
template <class T>
struct Serde<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static json Write(T v, const WriteCtx&) { return v; }
    static void Read(T& v, const json& j, ReadCtx& r) {
        // Out-of-range numbers are refused: converting them would be undefined behaviour.
        using L = std::numeric_limits<T>;
        // Tested before is_number_integer, which is also true for unsigned values; a number above
        // the int64_t range would not survive the signed branch. For uint8_t, 255 passes and 256
        // fails.
        if (j.is_number_unsigned()) {
            auto u = j.get<uint64_t>();
            if (u > static_cast<uint64_t>(L::max())) r.Fail("integer " + j.dump() + " out of range");
            v = static_cast<T>(u);
        } else if (j.is_number_integer()) {
            auto i = j.get<int64_t>();
            // The upper bound is compared as unsigned so that it also works when T is uint64_t,
            // and the i > 0 test keeps a negative number from turning into a huge one there. For
            // an unsigned T the minimum is 0, so -1 is refused by the first comparison.
            if (i < static_cast<int64_t>(L::min()) ||
                (i > 0 && static_cast<uint64_t>(i) > static_cast<uint64_t>(L::max())))
                r.Fail("integer " + j.dump() + " out of range");
            v = static_cast<T>(i);
        } else if (j.is_number_float()) {
            double d = j.get<double>();
            // digits leaves out the sign bit: for int32_t it is 31, so the range is -2147483648 up
            // to but not including 2147483648. The power of two is exact in a double, whereas the
            // maximum of a 64-bit type would be rounded up to a number already out of range.
            double limit = std::ldexp(1.0, L::digits);  // 2^digits: the first value past max
            double low = L::is_signed ? -limit : 0.0;
            // Written as a negated "in range" test so that NaN, for which every comparison is
            // false, is refused as well.
            if (!(d >= low && d < limit) || std::trunc(d) != d)
                r.Fail("expected an integer, found " + j.dump());
            v = static_cast<T>(d);
        } else {
            r.Fail("expected an integer, found " + std::string(j.type_name()));
        }
    }
};
template <class T>
struct Serde<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static json Write(T v, const WriteCtx&) { return v; }
    static void Read(T& v, const json& j, ReadCtx& r) {
        if (!j.is_number()) r.Fail("expected a number, found " + std::string(j.type_name()));
        v = j.get<T>();
    }
};
// A watched field reads and writes as its value; a write from a file counts as an edit.
template <class T>
struct Serde<Watched<T>> {
    static json Write(const Watched<T>& v, const WriteCtx& w) { return Serde<T>::Write(v.get(), w); }
    static void Read(Watched<T>& v, const json& j, ReadCtx& r) {
        // Works on a copy that starts from the current value, so members missing from the JSON
        // keep theirs. The assignment comes last and goes through Watched, so a read that fails
        // does not count as an edit.
        T value = v.get();
        Serde<T>::Read(value, j, r);
        v = value;
    }
};
template <>
struct Serde<std::string> {
    static json Write(const std::string& v, const WriteCtx&) { return v; }
    static void Read(std::string& v, const json& j, ReadCtx& r) {
        if (!j.is_string()) r.Fail("expected a string, found " + std::string(j.type_name()));
        v = j.get<std::string>();
    }
};
// Passed through unchanged and unchecked, for members that hold free-form JSON.
template <>
struct Serde<json> {
    static json Write(const json& v, const WriteCtx&) { return v; }
    static void Read(json& v, const json& j, ReadCtx&) { v = j; }
};
template <class T>
struct Serde<std::optional<T>> {
    static json Write(const std::optional<T>& v, const WriteCtx& w) {
        return v ? Serde<T>::Write(*v, w) : json(nullptr);
    }
    static void Read(std::optional<T>& v, const json& j, ReadCtx& r) {
        if (j.is_null()) {
            v.reset();
        } else {
            // Starts from a default value and not from the old content, so record fields missing
            // from the JSON get their defaults here. JSON null empties the optional.
            T t{};
            Serde<T>::Read(t, j, r);
            v = std::move(t);
        }
    }
};

void ReadFloats(float* out, size_t n, const json& j, ReadCtx& r, const char* what);
template <>
struct Serde<Vector2> {
    static json Write(const Vector2& v, const WriteCtx&) { return json::array({v.x, v.y}); }
    static void Read(Vector2& v, const json& j, ReadCtx& r) {
        float f[2];
        ReadFloats(f, 2, j, r, "a vector of 2 numbers");
        v = Vector2{f[0], f[1]};
    }
};
template <>
struct Serde<Vector3> {
    static json Write(const Vector3& v, const WriteCtx&) { return json::array({v.x, v.y, v.z}); }
    static void Read(Vector3& v, const json& j, ReadCtx& r) {
        float f[3];
        ReadFloats(f, 3, j, r, "a vector of 3 numbers");
        v = Vector3{f[0], f[1], f[2]};
    }
};
template <>
struct Serde<Vector4> {
    static json Write(const Vector4& v, const WriteCtx&) { return json::array({v.x, v.y, v.z, v.w}); }
    static void Read(Vector4& v, const json& j, ReadCtx& r) {
        float f[4];
        ReadFloats(f, 4, j, r, "a vector of 4 numbers");
        v = Vector4{f[0], f[1], f[2], f[3]};
    }
};
template <>
struct Serde<Color> {
    static json Write(const Color& c, const WriteCtx&) { return json::array({c.r, c.g, c.b, c.a}); }
    static void Read(Color& c, const json& j, ReadCtx& r);
};
// Rotations read and write as Euler angles in degrees.
template <>
struct Serde<Quaternion> {
    static json Write(const Quaternion& q, const WriteCtx& w) { return Serde<Vector3>::Write(q.eulerAngles(), w); }
    static void Read(Quaternion& q, const json& j, ReadCtx& r) {
        Vector3 e;
        Serde<Vector3>::Read(e, j, r);
        q = Quaternion::Euler(e);
    }
};
// Written by name when the table has one for the value, else as a number; Read accepts both forms.
template <class E>
struct Serde<E, std::enable_if_t<std::is_enum_v<E>>> {
    static json Write(E v, const WriteCtx&) {
        for (auto& [n, val] : EnumTable<E>().values)
            if (val == static_cast<int>(v)) return n;
        return static_cast<int>(v);
    }
    static void Read(E& v, const json& j, ReadCtx& r) {
        // A number is converted directly, without a look in the table, which is what reads back a
        // value that was written without a name.
        if (j.is_number_integer()) {
            v = static_cast<E>(j.get<int>());
            return;
        }
        if (j.is_string()) {
            for (auto& [n, val] : EnumTable<E>().values)
                if (n == j.get<std::string>()) {
                    v = static_cast<E>(val);
                    return;
                }
            r.Fail("unknown enumerator \"" + j.get<std::string>() + "\" of " + EnumTable<E>().name);
        }
        r.Fail("expected an enumerator name or number, found " + std::string(j.type_name()));
    }
};
// The JSON decides the length: with three elements in v and two in the array, the result has two.
// T must be default constructible, because the new vector is sized before its elements are read.
template <class T>
struct Serde<std::vector<T>> {
    static json Write(const std::vector<T>& v, const WriteCtx& w) {
        json a = json::array();
        for (auto& e : v) a.push_back(Serde<T>::Write(e, w));
        return a;
    }
    static void Read(std::vector<T>& v, const json& j, ReadCtx& r) {
        if (!j.is_array()) r.Fail("expected an array, found " + std::string(j.type_name()));
        std::vector<T> out(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            auto s = r.Index(i);
            if (i < v.size()) out[i] = v[i];  // keeps assets and instances when rewritten in place
            Serde<T>::Read(out[i], j[i], r);
        }
        // Replaced after the last element has been read, so a failure on the way keeps the old
        // elements in v.
        v = std::move(out);
    }
};
// Keys missing from the JSON disappear, and, unlike in a vector, an element does not start from
// the old value under its key but from a default one.
template <class T>
struct Serde<std::map<std::string, T>> {
    static json Write(const std::map<std::string, T>& v, const WriteCtx& w) {
        json o = json::object();
        for (auto& [k, e] : v) o[k] = Serde<T>::Write(e, w);
        return o;
    }
    static void Read(std::map<std::string, T>& v, const json& j, ReadCtx& r) {
        if (!j.is_object()) r.Fail("expected an object, found " + std::string(j.type_name()));
        std::map<std::string, T> out;
        for (auto& [k, e] : j.items()) {
            auto s = r.Enter(k);
            Serde<T>::Read(out[k], e, r);
        }
        v = std::move(out);
    }
};
// A shorter array is allowed and leaves the tail as it was: with N = 4 and two items, v[2] and
// v[3] keep their values. Elements are read in place, so those before a failing one have already
// changed.
template <class T, size_t N>
struct Serde<std::array<T, N>> {
    static json Write(const std::array<T, N>& v, const WriteCtx& w) {
        json a = json::array();
        for (auto& e : v) a.push_back(Serde<T>::Write(e, w));
        return a;
    }
    static void Read(std::array<T, N>& v, const json& j, ReadCtx& r) {
        if (!j.is_array() || j.size() > N) r.Fail("expected an array of at most " + std::to_string(N));
        for (size_t i = 0; i < j.size(); ++i) {
            auto s = r.Index(i);
            Serde<T>::Read(v[i], j[i], r);
        }
    }
};
// An unset or destroyed target reaches EncodeObject as null, and JSON null clears the reference.
template <>
struct Serde<Ref<SceneObject>> {
    static json Write(const Ref<SceneObject>& v, const WriteCtx& w) { return w.EncodeObject(v.get()); }
    static void Read(Ref<SceneObject>& v, const json& j, ReadCtx& r) { v = r.ResolveObject(j); }
};
// Kept apart from component references because a transform is named by its object alone; both
// functions need the full scene types and are defined in the .cpp.
template <>
struct Serde<Ref<Transform>> {
    static json Write(const Ref<Transform>& v, const WriteCtx& w);
    static void Read(Ref<Transform>& v, const json& j, ReadCtx& r);
};
template <class T>
struct Serde<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static json Write(const Ref<T>& v, const WriteCtx& w);
    static void Read(Ref<T>& v, const json& j, ReadCtx& r) {
        // The downcast rests on the registry: ResolveComponent returns a component whose
        // registered type is T or derives from it, so KX_REGISTER has to name a true base class.
        // The C++ type name goes along just for the message when T is not registered.
        v = static_cast<T*>(r.ResolveComponent(j, std::type_index(typeid(T)), typeid(T).name()));
    }
};
// Not a template, so the scene headers it needs stay out of this one; the Write below merely
// passes the Component pointer on.
json WriteComponentRef(const Component* c, const WriteCtx& w);
template <class T>
json Serde<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>>::Write(const Ref<T>& v, const WriteCtx& w) {
    return WriteComponentRef(v.get(), w);
}

// Assets: { "asset": "materials/x" } (materials also write their colour, and whether they are an
// object's own instance); templates: { "template": "templates/Deer" }.
void ReadMaterial(std::shared_ptr<Material>& v, const json& j, ReadCtx& r);
// Gives null for no material. The colour written is the current one of the material object, not a
// name to look up.
json WriteMaterial(const std::shared_ptr<Material>& v);
template <>
struct Serde<std::shared_ptr<Material>> {
    static json Write(const std::shared_ptr<Material>& v, const WriteCtx&) { return WriteMaterial(v); }
    static void Read(std::shared_ptr<Material>& v, const json& j, ReadCtx& r) { ReadMaterial(v, j, r); }
};
// Serves all asset types through one function that returns the base pointer; type says which
// loader to use.
std::shared_ptr<Asset> ReadAsset(const json& j, ReadCtx& r, const std::type_index& type);
template <class A>
struct Serde<std::shared_ptr<A>, std::enable_if_t<std::is_base_of_v<Asset, A> && !std::is_same_v<A, Material>>> {
    static json Write(const std::shared_ptr<A>& v, const WriteCtx&) {
        if (!v) return nullptr;
        if constexpr (std::is_same_v<A, Template>) return json{{"template", v->name}};
        else return json{{"asset", v->name}};
    }
    static void Read(std::shared_ptr<A>& v, const json& j, ReadCtx& r) {
        // ReadAsset chose its loader by this same type, so the object behind the base pointer is
        // an A, or the pointer is null.
        v = std::static_pointer_cast<A>(ReadAsset(j, r, std::type_index(typeid(A))));
    }
};
template <>
struct Serde<EventList> {
    static json Write(const EventList& v, const WriteCtx& w);
    static void Read(EventList& v, const json& j, ReadCtx& r);
};
// Fields may be of any type that has a Serde, including other records, so nesting works by
// recursion.
template <Record T>
struct Serde<T> {
    static json Write(const T& v, const WriteCtx& w) {
        json o = json::object();
        std::apply([&](auto... f) { ((o[f.name] = ToJson(v.*(f.ptr), w)), ...); }, T::Fields());
        return o;
    }
    // The loop goes over the keys of the JSON and not over the fields: a field that is not
    // mentioned keeps its value, and a key that matches no field is an error. Fields are set one
    // by one, so those before a failing one have already changed.
    static void Read(T& v, const json& j, ReadCtx& r) {
        if (!j.is_object()) r.Fail("expected a record (object), found " + std::string(j.type_name()));
        for (auto& item : j.items()) {
            // Plain names, not a structured binding: clang before 16 cannot capture those in lambdas.
            const std::string& key = item.key();
            const json& val = item.value();
            bool found = false;
            // The fold compares the key with each field name in turn. Members have different
            // types, so the matching one must be picked inside the expansion; once found is true,
            // the remaining comparisons are skipped.
            std::apply(
                [&](auto... f) {
                    ((!found && key == f.name ? (found = true, ReadField(v.*(f.ptr), key, val, r)) : void()), ...);
                },
                T::Fields());
            if (!found) {
                auto s = r.Enter(key);
                r.Fail("unknown field \"" + key + "\"");
            }
        }
    }
    // A function of its own so that the path segment covers the whole nested read and is gone
    // before the next key.
    template <class M>
    static void ReadField(M& m, const std::string& key, const json& val, ReadCtx& r) {
        auto s = r.Enter(key);
        FromJson(m, val, r);
    }
};

// ---- type registry ----
struct FieldInfo {
    std::string name;
    // self must point to the type that declared the field, passed as void*; the stored function
    // casts it back without a check.
    std::function<json(void* self, const WriteCtx&)> get;
    std::function<void(void* self, const json&, ReadCtx&)> set;  // empty: read-only
};
struct MethodInfo {
    std::string name;
    // The number of parameters, which together with the name identifies an overload.
    size_t arity = 0;
    // args must hold at least arity values: a missing one makes args.at throw std::out_of_range,
    // and extra ones are ignored. Choosing the method with FindMethod(name, args.size()) keeps the
    // two in step.
    std::function<json(void* self, const std::vector<json>& args, ReadCtx&)> invoke;
};
struct StaticMember {
    std::string name;  // "LoadScene.SceneName"
    std::function<json(const WriteCtx&)> get;
    std::function<void(const json&, ReadCtx&)> set;
};

// One entry per registered component type. Fields and methods list what the type itself declares;
// inherited ones are found by following base().
struct TypeInfo {
    std::string name;
    std::type_index cpp = std::type_index(typeid(void));
    std::type_index baseCpp = std::type_index(typeid(void));
    // Empty when the type is abstract or has no default constructor, so test it before calling.
    std::function<std::unique_ptr<Component>()> create;
    std::function<void*(Component*)> self;  // Component* -> pointer to the registered type
    std::function<bool(const Component*)> isInstance;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    // Tell whether the type overrides the callback of that kind; worked out once in Register.
    bool hasUpdate = false, hasLateUpdate = false, hasFixedUpdate = false, hasGui = false, hasTrigger = false;

    // Looked up on each call instead of being stored, so a type may be registered before its base.
    // An unregistered base gives nullptr, which ends every walk up the chain.
    const TypeInfo* base() const;
    // Own and inherited; nullptr when absent.
    const FieldInfo* FindField(const std::string& name) const;
    // The arity must match exactly; HasMethod answers for the name alone.
    const MethodInfo* FindMethod(const std::string& name, size_t arity) const;
    bool HasMethod(const std::string& name) const;
    bool IsA(const TypeInfo& other) const;
};

// Holds all types and statics for the whole run. Registration fills it through Register, and
// lookups return pointers into it that callers must not delete.
class Registry {
public:
    static Registry& Instance();
    const TypeInfo* Find(const std::string& name) const;
    const TypeInfo* Find(std::type_index t) const;
    void Add(std::unique_ptr<TypeInfo> info);
    void AddStatic(StaticMember m);
    // The registered static whose name is the longest prefix of `path` ending at a '.' or '['.
    const StaticMember* FindStatic(const std::string& path, std::string& rest) const;
    std::vector<std::string> TypeNames() const;

    // Defined below TypeBuilder, because it creates one to run the type's Reflect.
    template <class T, class Base>
    static const TypeInfo& Register(const char* name);

private:
    std::map<std::string, std::unique_ptr<TypeInfo>> byName_;
    // Points into the entries that byName_ owns.
    std::map<std::type_index, TypeInfo*> byType_;
    // Keyed by the full "Type.member" name, so statics of different types do not collide.
    std::map<std::string, StaticMember> statics_;
};

// Handed to a type's Reflect function. Each call stores lambdas that know T and the member, which
// lets the registry work with void* and JSON alone. The calls return the builder so that they can
// be chained.
template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class M>
    TypeBuilder& field(const char* name, M T::*ptr) {
        // The member pointer is captured by value, so the lambdas do not depend on the builder,
        // which is gone when Register returns.
        info_.fields.push_back(FieldInfo{
            name, [ptr](void* s, const WriteCtx& w) { return ToJson(static_cast<T*>(s)->*ptr, w); },
            [ptr](void* s, const json& j, ReadCtx& r) { FromJson(static_cast<T*>(s)->*ptr, j, r); }});
        return *this;
    }
    // A computed member: getter returns a value, setter takes one (omit the setter for read-only).
    template <class G, class S>
    TypeBuilder& property(const char* name, G getter, S setter) {
        using V = std::decay_t<decltype(getter(std::declval<T&>()))>;
        // V is the getter's result without reference and const, so a getter that returns const
        // std::string& is converted as a std::string.
        FieldInfo f{name, [getter](void* s, const WriteCtx& w) { return ToJson<V>(getter(*static_cast<T*>(s)), w); },
                    nullptr};
        // Passing nullptr as the setter leaves set empty, which marks the property as read-only.
        if constexpr (!std::is_same_v<S, std::nullptr_t>) {
            f.set = [setter](void* s, const json& j, ReadCtx& r) {
                // Reading starts from V{} and not from the getter's value, so parts missing from
                // the JSON reach the setter as defaults.
                V v = getter_default<V>();
                FromJson(v, j, r);
                setter(*static_cast<T*>(s), v);
            };
        }
        info_.fields.push_back(std::move(f));
        return *this;
    }
    // A wrapper lambda turns the member pointer into a plain call on a T&, so this overload and
    // the const one below can share addMethod.
    template <class R, class... A>
    TypeBuilder& method(const char* name, R (T::*fn)(A...)) {
        addMethod<R, A...>(name, [fn](T& t, A... a) -> R { return (t.*fn)(std::forward<A>(a)...); });
        return *this;
    }
    // A pointer to a const member function is a different type and would not match the overload
    // above.
    template <class R, class... A>
    TypeBuilder& method(const char* name, R (T::*fn)(A...) const) {
        addMethod<R, A...>(name, [fn](T& t, A... a) -> R { return (t.*fn)(std::forward<A>(a)...); });
        return *this;
    }
    // A static data member reachable as "Type.member" from scripts.
    template <class V>
    TypeBuilder& staticField(const char* name, V* ptr) {
        // Goes straight into the registry and not into info_, and needs info_.name, which Register
        // sets before it calls Reflect. The pointer is kept for the whole run, so it must be to a
        // static.
        Registry::Instance().AddStatic(StaticMember{
            info_.name + "." + name, [ptr](const WriteCtx& w) { return ToJson(*ptr, w); },
            [ptr](const json& j, ReadCtx& r) { FromJson(*ptr, j, r); }});
        return *this;
    }
    TypeInfo& info() { return info_; }

private:
    template <class V>
    static V getter_default() {
        return V{};
    }
    // Builds the function that turns JSON arguments into a C++ call. R and A are given by the
    // caller, and F is deduced from the wrapper lambda.
    template <class R, class... A, class F>
    void addMethod(const char* name, F call) {
        MethodInfo m;
        m.name = name;
        m.arity = sizeof...(A);
        m.invoke = [call](void* s, const std::vector<json>& args, ReadCtx& r) -> json {
            // Holds the arguments by value while the call runs: a parameter of type const
            // std::string& is kept as a std::string that the reference can bind to.
            std::tuple<std::decay_t<A>...> values;
            size_t i = 0;
            std::apply(
                [&](auto&... v) {
                    ((
                         [&] {
                             // The comma fold runs from left to right, so i is the position of the
                             // parameter v, and an error in the second argument is reported at
                             // "[1]".
                             auto sc = r.Index(i);
                             FromJson(v, args.at(i), r);
                             ++i;
                         }()),
                     ...);
                },
                values);
            // A void result cannot be passed to ToJson, so it is reported as JSON null.
            if constexpr (std::is_void_v<R>) {
                std::apply([&](auto&... v) { call(*static_cast<T*>(s), v...); }, values);
                return nullptr;
            } else {
                // The result is written with a default WriteCtx, so a returned object reference
                // comes out with its path and oid.
                return std::apply(
                    [&](auto&... v) { return ToJson<std::decay_t<R>>(call(*static_cast<T*>(s), v...), WriteCtx{}); },
                    values);
            }
        };
        info_.methods.push_back(std::move(m));
    }
    TypeInfo& info_;
};

template <class T, class Base>
const TypeInfo& Registry::Register(const char* name) {
    auto info = std::make_unique<TypeInfo>();
    // Scene files name types without their C++ namespace ("Image", not "kx::Image").
    std::string n = name;
    // "kx::Image" becomes "Image"; a name without "::" stays as it is. Two types that differ just
    // in their namespace would therefore share one name.
    if (auto colon = n.rfind("::"); colon != std::string::npos) n = n.substr(colon + 2);
    info->name = n;
    info->cpp = std::type_index(typeid(T));
    info->baseCpp = std::type_index(typeid(Base));
    // The condition is checked at compile time, because new T() would not compile for an abstract
    // type or one without a default constructor.
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
        info->create = [] { return std::unique_ptr<Component>(new T()); };
    // The functions made by TypeBuilder<T> cast the void* straight back to T*, so the pointer is
    // first converted to T* here.
    info->self = [](Component* c) -> void* { return static_cast<T*>(c); };
    info->isInstance = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
    // The type of &T::Update names the class that declares it. If T merely inherits the one of
    // Component, the type is void (Component::*)() and the flag is false; a declaration in T or in
    // a class between the two gives another type and sets it. The flags below work the same way.
    info->hasUpdate = !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
    info->hasLateUpdate = !std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>;
    info->hasFixedUpdate = !std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>;
    info->hasGui = !std::is_same_v<decltype(&T::OnGUI), void (Component::*)()>;
    info->hasTrigger = !std::is_same_v<decltype(&T::OnTriggerEnter), void (Component::*)(Collider&)>;
    // Taken before info is moved away. The move hands over the pointer and leaves the object where
    // it is, so the reference stays valid after Add.
    TypeInfo& ref = *info;
    // Reflect is optional. One inherited from a base takes a builder for the base type and does
    // not match here, so its fields are not listed twice.
    if constexpr (requires(TypeBuilder<T>& b) { T::Reflect(b); }) {
        TypeBuilder<T> b(ref);
        T::Reflect(b);
    }
    // Added after Reflect has run, so a lookup does not find a half-filled entry.
    Instance().Add(std::move(info));
    return ref;
}

// Member paths: "levels[1].coinReward", "sharedMaterial.color".
struct MemberPath {
    // Names the member to look up on the component or record; NavigateJson and AssignJson expect
    // its value as root and do not use this name.
    std::string head;                      // first member name
    // A string is a member of an object and a size_t an index into an array, in the order they are
    // followed.
    std::vector<std::variant<std::string, size_t>> rest;
};
// Throws LoadError on an empty name, an unclosed bracket or an index that is not a plain number.
// It checks the form alone; whether the members exist shows when the path is followed.
MemberPath ParseMemberPath(const std::string& text);
// Reads a sub-value; throws LoadError when the path does not exist.
json NavigateJson(const json& root, const MemberPath& p);
// Writes a sub-value into a copy of root.
void AssignJson(json& root, const MemberPath& p, const json& value);

}  // namespace kx

#define KX_REGISTER_CONCAT2(a, b) a##b
#define KX_REGISTER_CONCAT(a, b) KX_REGISTER_CONCAT2(a, b)
// Registers a component type under its class name, with its base type.
#define KX_REGISTER(Type, Base)                                                                       \
    namespace {                                                                                       \
    [[maybe_unused]] const ::kx::TypeInfo& KX_REGISTER_CONCAT(kx_registered_, __LINE__) =             \
        ::kx::Registry::Register<Type, Base>(#Type);                                                  \
    }
