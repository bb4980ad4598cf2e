// Scenario scripts: setting up, steps, expectations and the closing line.
#include "platform/script/ScenarioRunner.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <set>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/input/Input.h"
#include "platform/net/Http.h"
#include "platform/scene/Scene.h"
#include "platform/sdk/Analytics.h"
#include "platform/sdk/Sdk.h"
#include "platform/store/KeyValueStore.h"
#include "platform/system/System.h"
#include "platform/ui/SaveNotice.h"
#include "platform/ui/UI.h"

namespace kx {

namespace fs = std::filesystem;

namespace {

// A script that cannot be read (exit 2).
struct ScriptError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// A step that could not be carried out against the running game (counts as a failure).
struct StepFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A whole number of a script within [lo, hi] (both well inside 2^53), or a ScriptError naming
// what it was for: converting an out-of-range number would be undefined behaviour.
long long WholeNumber(const json& j, const std::string& what, long long lo, long long hi) {
    // The three JSON number kinds are range-checked separately before conversion, then once more
    // together. 3 and 3.0 both give 3, while 3.5, true and "3" end in the ScriptError.
    bool ok = false;
    long long v = 0;
    // The library's is_number_integer() is also true for unsigned values, so this case has to come
    // first. Comparing as uint64_t before the conversion keeps a value such as 2^63 from turning
    // negative. It relies on hi being at least 0, which holds for the calls in this file.
    if (j.is_number_unsigned()) {
        ok = j.get<uint64_t>() <= static_cast<uint64_t>(hi);
        if (ok) v = static_cast<long long>(j.get<uint64_t>());
    } else if (j.is_number_integer()) {
        v = j.get<long long>();
        ok = true;
    } else if (j.is_number_float()) {
        double d = j.get<double>();
        // The range test stands before the cast because 1e300 is a whole number too, and casting
        // it would be undefined.
        ok = std::trunc(d) == d && d >= static_cast<double>(lo) && d <= static_cast<double>(hi);
        if (ok) v = static_cast<long long>(d);
    }
    // This second range test is what applies lo to unsigned values and both bounds to signed ones.
    if (!ok || v < lo || v > hi)
        throw ScriptError(what + ": expected a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) +
                          ", found " + DescribeJson(j));
    return v;
}

// A resolved address: which object, which component on it and which member. The pointers do not
// own anything and go stale when the object is destroyed, so a Target is built anew for each
// access and not kept from one step to the next.
struct Target {
    SceneObject* object = nullptr;
    Component* component = nullptr;  // null for Transform
    std::string type;
    MemberPath member;
};

// "/A/B:Type.member" -> object, component, member path. Without ':' it is a static member.
Target Resolve(const std::string& text) {
    // "/A/B:Door.parts[1]" splits at the first colon into the path "/A/B" and the rest
    // "Door.parts[1]", then at the first dot into the type "Door" and the member path "parts[1]".
    // MemberAccess::Get and Set deal with text without a colon before they come here, so this
    // refusal is met through MemberAccess::Call.
    size_t colon = text.find(':');
    if (colon == std::string::npos) throw StepFailure("\"" + text + "\" names no component (path:Type.member)");
    Target t;
    std::string path = text.substr(0, colon);
    std::string rest = text.substr(colon + 1);
    t.object = SceneObject::Find(path);
    if (!t.object) throw StepFailure("no object at path \"" + path + "\"");
    // Without a dot, substr(0, npos) takes the whole rest as the type and the member path stays
    // empty.
    size_t dot = rest.find('.');
    t.type = rest.substr(0, dot);
    if (dot != std::string::npos) t.member = ParseMemberPath(rest.substr(dot + 1));
    if (t.type != "Transform") {
        // The registry is asked first so that a misspelt type and a component missing from this
        // object give different messages. "Transform" skips both lookups, and its null component
        // later sends GetRoot and SetRoot to the transform functions.
        if (!Registry::Instance().Find(t.type)) throw StepFailure("unknown component type \"" + t.type + "\"");
        t.component = t.object->GetComponent(t.type);
        if (!t.component) throw StepFailure("object \"" + path + "\" has no " + t.type);
    }
    return t;
}

// "rotation" is another spelling of "eulerAngles", so scripts see angles and not a quaternion.
// "lossyScale" and "forward" can be read here, but SetTransform refuses them.
json GetTransform(Transform& tr, const std::string& name) {
    WriteCtx w;
    if (name == "position") return ToJson(tr.position(), w);
    if (name == "eulerAngles" || name == "rotation") return ToJson(tr.eulerAngles(), w);
    if (name == "localPosition") return ToJson(tr.localPosition(), w);
    if (name == "localEulerAngles" || name == "localRotation") return ToJson(tr.localEulerAngles(), w);
    if (name == "localScale") return ToJson(tr.localScale(), w);
    if (name == "lossyScale") return ToJson(tr.lossyScale(), w);
    if (name == "forward") return ToJson(tr.forward(), w);
    throw StepFailure("Transform has no member \"" + name + "\"");
}

// The value is converted before the name is looked at, so a value that does not fit is reported
// ahead of an unknown member name. Setting part of a vector arrives here as a whole vector, which
// SetTarget has read, changed and passed on.
void SetTransform(Transform& tr, const std::string& name, const json& v) {
    ReadCtx r(ReadCtx::Mode::Script);
    Vector3 x;
    FromJson(x, v, r);
    if (name == "position") tr.SetPosition(x);
    else if (name == "eulerAngles" || name == "rotation") tr.SetEulerAngles(x);
    else if (name == "localPosition") tr.SetLocalPosition(x);
    else if (name == "localEulerAngles" || name == "localRotation") tr.SetLocalEulerAngles(x);
    else if (name == "localScale") tr.SetLocalScale(x);
    else throw StepFailure("Transform member \"" + name + "\" cannot be set");
}

// Reads only the first name of the member path; GetBelow follows the rest. The order is registered
// field, then the "enabled" flag, then dynamic member, so a component that registers its own field
// called "enabled" is read through that field.
json GetRoot(const Target& t) {
    if (!t.component) return GetTransform(t.object->transform(), t.member.head);
    const FieldInfo* f = t.component->type()->FindField(t.member.head);
    if (f) return f->get(t.component->type()->self(t.component), WriteCtx{});
    if (t.member.head == "enabled") return t.component->enabled();  // every component's own flag
    json dyn;
    if (t.component->GetDynamicMember(t.member.head, dyn)) return dyn;
    throw StepFailure(t.type + " has no member \"" + t.member.head + "\"");
}

// Looks names up in the same order as GetRoot, which matters because SetTarget reads a value with
// one and writes it back with the other. A registered field without a setter is refused at once
// and does not fall through to the dynamic members.
void SetRoot(const Target& t, const json& value) {
    if (!t.component) return SetTransform(t.object->transform(), t.member.head, value);
    const FieldInfo* f = t.component->type()->FindField(t.member.head);
    ReadCtx r(ReadCtx::Mode::Script);
    if (f) {
        if (!f->set) throw StepFailure(t.type + "." + t.member.head + " is read-only");
        f->set(t.component->type()->self(t.component), value, r);
        return;
    }
    if (t.member.head == "enabled") {
        // Checked by hand because get<bool>() on another type would throw a json::exception, which
        // ends the whole run with exit code 2. A StepFailure costs one failed step.
        if (!value.is_boolean()) throw StepFailure(t.type + ".enabled takes true or false, found " + DescribeJson(value));
        t.component->SetEnabled(value.get<bool>());
        return;
    }
    if (t.component->SetDynamicMember(t.member.head, value)) return;
    throw StepFailure(t.type + " has no member \"" + t.member.head + "\" that takes " + DescribeJson(value));
}

// A value read from the game that stands for a component: { "path", "oid", "component" }.
bool IsComponentReference(const json& v) { return v.is_object() && v.contains("oid") && v.contains("component"); }

// The component such a reference names, with the rest of a member path from segment `from` on:
// member paths go on into the referenced component ("instance._links[2].Link").
Target EnterReference(const json& ref, const MemberPath& p, size_t from) {
    // Needs a value for which IsComponentReference holds, since operator[] on a const object
    // requires the key to exist. The object is found by id and not by the path in the reference,
    // so a namesake cannot be taken for it. An object destroyed since then gives a failed step.
    SceneObject* o = ref["oid"].is_number_unsigned() ? World::Current().FindById(ref["oid"].get<uint64_t>()) : nullptr;
    if (!o) throw StepFailure("the referenced object no longer exists");
    Target t;
    t.object = o;
    t.type = ref["component"].is_string() ? ref["component"].get<std::string>() : "";
    t.component = o->GetComponent(t.type);
    if (!t.component) throw StepFailure("object \"" + o->path() + "\" has no " + t.type);
    // Segment `from` must be a name, which ReferenceCrossing makes sure of. For
    // "instance._links[2].Link" with a reference at "instance", from is 0: the new head is
    // "_links" and the new rest is [2] and "Link".
    t.member.head = std::get<std::string>(p.rest[from]);
    t.member.rest.assign(p.rest.begin() + static_cast<std::ptrdiff_t>(from) + 1, p.rest.end());
    return t;
}

// Where a member path first steps from a component reference into a member it does not hold
// itself, or p.rest.size() when it never does.
size_t ReferenceCrossing(const json& root, const MemberPath& p) {
    // Follows the path through the JSON without copying. A name that the reference holds itself,
    // such as "path" or "oid", is read from the reference, so only other names cross into the
    // component.
    const json* cur = &root;
    for (size_t i = 0; i < p.rest.size(); ++i) {
        if (auto* name = std::get_if<std::string>(&p.rest[i])) {
            if (IsComponentReference(*cur) && !cur->contains(*name)) return i;
            if (!cur->is_object() || !cur->contains(*name)) return p.rest.size();  // Walk names the miss
            cur = &(*cur)[*name];
        } else {
            // An index on something that is not an array, or one past its end, also counts as no
            // crossing; the caller then hands the full path to NavigateJson or AssignJson.
            size_t idx = std::get<size_t>(p.rest[i]);
            if (!cur->is_array() || idx >= cur->size()) return p.rest.size();
            cur = &(*cur)[idx];
        }
    }
    return p.rest.size();
}

// The value at a member path below root, entering references on the way.
json GetBelow(const json& root, const MemberPath& p);
json GetTarget(const Target& t) { return GetBelow(GetRoot(t), t.member); }
// GetBelow and GetTarget call each other, once for each reference on the way. Each crossing uses
// up at least one segment of the path, so the recursion ends even when components refer to each
// other in a circle.
json GetBelow(const json& root, const MemberPath& p) {
    size_t at = ReferenceCrossing(root, p);
    if (at == p.rest.size()) return NavigateJson(root, p);
    // upTo stops just before the segment that crosses, so navigating it gives the reference
    // itself. With the segments "_links", 2, "Link" and a crossing at 2, it keeps "_links" and 2.
    MemberPath upTo{p.head, {p.rest.begin(), p.rest.begin() + static_cast<std::ptrdiff_t>(at)}};
    return GetTarget(EnterReference(NavigateJson(root, upTo), p, at));
}

// Sets the member a target names; a path through a reference sets the referenced component's.
void SetTarget(const Target& t, const json& value) {
    // A path with one name is written directly. A longer one has to read the whole member, change
    // the part inside it and write the whole member back, because SetRoot takes only whole values.
    if (t.member.rest.empty()) return SetRoot(t, value);
    json root = GetRoot(t);
    size_t at = ReferenceCrossing(root, t.member);
    // Once the path enters a reference, the write belongs to the component behind it, and the
    // member holding the reference is not written back.
    if (at < t.member.rest.size()) {
        MemberPath upTo{t.member.head, {t.member.rest.begin(), t.member.rest.begin() + static_cast<std::ptrdiff_t>(at)}};
        return SetTarget(EnterReference(NavigateJson(root, upTo), t.member, at), value);
    }
    // The change is made on a copy, so if the path does not fit and this throws, the component has
    // not been touched.
    AssignJson(root, t.member, value);
    SetRoot(t, root);
}

// A value as scripts write it: references without the run-time id that tells namesakes apart.
json AsScriptsWriteIt(const json& j, int depth = 0) {
    // "oid" is dropped only beside a "path": {"path":"/A","oid":7,"component":"Door"} prints as
    // {"path":"/A","component":"Door"}, the form an expectation is written in. The depth limit
    // bounds the recursion; anything nested deeper is copied unchanged.
    if (depth > 32 || !(j.is_object() || j.is_array())) return j;
    json out = j.is_object() ? json::object() : json::array();
    if (j.is_array())
        for (auto& e : j) out.push_back(AsScriptsWriteIt(e, depth + 1));
    else
        for (auto& [k, v] : j.items())
            if (!(k == "oid" && j.contains("path"))) out[k] = AsScriptsWriteIt(v, depth + 1);
    return out;
}

// Values in the output: compact JSON, a long one cut short, bytes that are not UTF-8 replaced.
std::string Describe(const json& j) { return JsonPrefix(AsScriptsWriteIt(j), 200); }

}  // namespace

// ---------------------------------------------------------------- member access

json MemberAccess::Get(const std::string& member) {
    // FindStatic gives the entry and leaves the part of the text beyond it in rest.
    if (member.find(':') == std::string::npos) {
        std::string rest;
        const StaticMember* s = Registry::Instance().FindStatic(member, rest);
        if (!s) throw StepFailure("no static member \"" + member + "\"");
        json root = s->get(WriteCtx{});
        if (rest.empty()) return root;
        // The parser wants a name in front, and "x" stands in for it: a rest of "[2].Link" is
        // parsed as "x[2].Link". Only the segments after it matter, because root already is the
        // value they start from.
        return GetBelow(root, ParseMemberPath("x" + rest));
    }
    return GetTarget(Resolve(member));
}

void MemberAccess::Set(const std::string& member, const json& value) {
    if (member.find(':') == std::string::npos) {
        std::string rest;
        const StaticMember* s = Registry::Instance().FindStatic(member, rest);
        if (!s) throw StepFailure("no static member \"" + member + "\"");
        ReadCtx r(ReadCtx::Mode::Script);
        if (rest.empty()) return s->set(value, r);
        // Works like SetTarget, with the static member in the place of the component field. If the
        // path crosses into a component, only that component is set and the static setter is not
        // called.
        json root = s->get(WriteCtx{});
        MemberPath mp = ParseMemberPath("x" + rest);
        size_t at = ReferenceCrossing(root, mp);
        if (at < mp.rest.size()) {
            MemberPath upTo{mp.head, {mp.rest.begin(), mp.rest.begin() + static_cast<std::ptrdiff_t>(at)}};
            return SetTarget(EnterReference(NavigateJson(root, upTo), mp, at), value);
        }
        AssignJson(root, mp, value);
        return s->set(root, r);
    }
    SetTarget(Resolve(member), value);
}

// Resolves the text on its own terms, so operations can be called on components only, not on
// static members or a Transform.
json MemberAccess::Call(const std::string& member, const std::vector<json>& args) {
    Target t = Resolve(member);
    if (!t.component) throw StepFailure("Transform operations cannot be called");
    if (!t.member.rest.empty()) throw StepFailure("\"" + member + "\" is not an operation name");
    // The number of arguments is part of the lookup, so a wrong count is reported as a missing
    // operation before anything runs.
    const MethodInfo* m = t.component->type()->FindMethod(t.member.head, args.size());
    if (!m)
        throw StepFailure(t.type + " has no operation \"" + t.member.head + "\" taking " +
                          std::to_string(args.size()) + " argument(s)");
    ReadCtx r(ReadCtx::Mode::Script);
    return m->invoke(t.component->type()->self(t.component), args, r);
}

// ---------------------------------------------------------------- comparison

bool ValuesMatch(const json& found, const json& expected, double near) {
    // The expected value picks the kind of comparison, and near is handed down through arrays and
    // objects. An expected null matches nothing but null.
    if (expected.is_null()) return found.is_null();
    // Numbers and booleans mix: an expected 1 matches a found true, and an expected false matches
    // a found 0. Strings are not converted.
    if (expected.is_number() || expected.is_boolean()) {
        if (!(found.is_number() || found.is_boolean())) return false;
        if (expected.is_boolean() && found.is_boolean()) return expected == found;
        double a = found.is_boolean() ? (found.get<bool>() ? 1 : 0) : found.get<double>();
        double b = expected.is_boolean() ? (expected.get<bool>() ? 1 : 0) : expected.get<double>();
        // The 1e-12 takes up rounding at the edge of the tolerance: 1.1 - 1.0 comes out slightly
        // above 0.1 in double and still passes with near 0.1. Without near, the float comparison
        // is needed because 0.1f widened to double lies about 1.5e-9 from 0.1, more than the 1e-9
        // allowed below.
        if (near > 0) return std::fabs(a - b) <= near + 1e-12;
        // Game values are single precision: equal when they are the same float.
        return static_cast<float>(a) == static_cast<float>(b) || std::fabs(a - b) <= 1e-9;
    }
    if (expected.is_string()) return found.is_string() && found == expected;
    if (expected.is_array()) {
        // Arrays have to agree in length and order.
        if (!found.is_array() || found.size() != expected.size()) return false;
        for (size_t i = 0; i < expected.size(); ++i)
            if (!ValuesMatch(found[i], expected[i], near)) return false;
        return true;
    }
    if (expected.is_object()) {
        if (!found.is_object()) return false;
        // An expected object with "path" stands for a game object. The path is looked up at the
        // moment of comparison and matched by id, so the path text in the found value plays no
        // part. If nothing is at that path there is no match, not a failed lookup.
        if (expected.contains("path")) {
            SceneObject* want = SceneObject::Find(expected["path"].get<std::string>());
            if (!want || !found.contains("oid") || found["oid"].get<uint64_t>() != want->id()) return false;
            // "component" is compared only when the expectation names one; a bare path accepts any
            // reference to that object.
            if (expected.contains("component"))
                return found.value("component", std::string()) == expected["component"].get<std::string>();
            return true;
        }
        // Asset references compare by "asset" and "instance" alone. A missing "instance" counts as
        // false on either side.
        if (expected.contains("asset")) {
            if (!found.contains("asset") || found["asset"] != expected["asset"]) return false;
            return found.value("instance", false) == expected.value("instance", false);
        }
        // Only the expected keys are looked at, so {"x":1} matches a found {"x":1,"y":2}, and an
        // expected {} matches any object.
        for (auto& [k, v] : expected.items())
            if (!found.contains(k) || !ValuesMatch(found[k], v, near)) return false;
        return true;
    }
    return found == expected;
}

// ---------------------------------------------------------------- the run

namespace {

// One run of one script: Go() calls Setup, the steps in order and Teardown. The counters and
// collected lines are not reset, so an instance serves a single run. The world, input, store and
// other systems it resets are shared by the whole process, so two runs must not overlap.
class ScriptRun {
public:
    ScriptRun(const json& script, const ScenarioOptions& opt) : script_(script), opt_(opt) {}

    // The exit code is 0 when nothing failed, 1 when at least one check or step failed, and 2 when
    // the script could not be used. The output is collected in memory and returned, not printed.
    ScenarioResult Go() {
        ScenarioResult res;
        std::ostringstream out;
        try {
            // Setup is inside the try so that a bad setting also yields exit code 2 and a closing
            // line. Its errors are reported as step 0, since step_ has not moved yet.
            Setup();
            const json& steps = script_.at("steps");
            if (!steps.is_array()) throw ScriptError("steps: expected an array");
            for (size_t i = 0; i < steps.size(); ++i) {
                step_ = i;
                try {
                    // A StepFailure or LoadError counts as one failure and the next step still
                    // runs. A ScriptError, or a json::exception from reading a value as the wrong
                    // type, leaves the loop and ends the run.
                    Step(steps[i]);
                } catch (const StepFailure& e) {
                    Fail(std::string("could not run: ") + e.what());
                } catch (const LoadError& e) {
                    // A value in the step did not fit (a dangling path, a wrong type).
                    Fail(std::string("could not run: ") + e.what());
                }
                // A scene change requested by the game takes effect at the end of a frame, so its
                // failure cannot reach the step as an exception and is picked up here. Frames and
                // Settle stop early for the same reason.
                if (!World::Current().lastLoadError().empty())
                    throw ScriptError("a scene could not be loaded: " + World::Current().lastLoadError());
                // Settle has already counted the failure, so the run ends with exit code 1 and the
                // remaining steps are skipped.
                if (settleTimedOut_) break;
            }
        } catch (const ScriptError& e) {
            out << lines_.str() << "script error at step " << step_ << ": " << e.what() << "\n";
            out << passed_ << " passed, " << failed_ << " failed\n";
            res.passed = passed_;
            res.failed = failed_;
            res.exitCode = 2;
            res.output = out.str();
            Teardown();
            return res;
        } catch (const json::exception& e) {
            out << lines_.str() << "script error at step " << step_ << ": " << e.what() << "\n";
            out << passed_ << " passed, " << failed_ << " failed\n";
            res.exitCode = 2;
            res.output = out.str();
            Teardown();
            return res;
        }
        out << lines_.str() << passed_ << " passed, " << failed_ << " failed\n";
        res.passed = passed_;
        res.failed = failed_;
        res.exitCode = failed_ ? 1 : 0;
        res.output = out.str();
        Teardown();
        return res;
    }

private:
    // The order matters: settings are checked first, then the shared systems are reset, the asset
    // root is set, the hooks are installed and the store is opened. Go() calls Teardown if any of
    // this throws a ScriptError, so Teardown has to cope with a Setup that stopped halfway.
    void Setup() {
        if (!script_.is_object()) throw ScriptError("a script must be a JSON object");
        static const std::set<std::string> known = {"assets", "seed", "dt", "memory_mb", "platform", "package",
                                                    "version", "sdk", "store", "steps", "description"};
        // A misspelt setting stops the run instead of quietly leaving a default in force.
        for (auto& [k, v] : script_.items())
            if (!known.count(k)) throw ScriptError("unknown script setting \"" + k + "\"");
        if (!script_.contains("steps")) throw ScriptError("a script needs \"steps\"");
        // "assets" in a script is relative to the script's own folder: "../game" in
        // "tests/door.json" gives "tests/../game". An absolute path replaces the folder. A folder
        // given in the options wins over the script, and the script over the default.
        fs::path scriptDir = opt_.scriptPath.empty() ? fs::current_path() : fs::path(opt_.scriptPath).parent_path();
        std::string assets = opt_.defaultAssets;
        if (script_.contains("assets")) assets = (scriptDir / script_["assets"].get<std::string>()).string();
        if (!opt_.assetsDir.empty()) assets = opt_.assetsDir;

        // Expectations on the log, analytics events, opened URLs and SDK calls count what has been
        // recorded so far, so records of an earlier run in this process would falsify them.
        Log::clearCaptured();
        World::Reset();
        Input::Reset();
        EventSystem::Reset();
        AudioSystem::ResetCounts();
        QualitySettings::SetQualityLevel(4);
        Application::ResetRecords();
        Application::SetHeadless(true);
        Sdk::Reset();
        Sdk::SetFrontEnd(false);
        Analytics::Reset();
        // The root has to be set first: the check for build.json and the build list both read
        // below it.
        AssetDatabase::Instance().SetRoot(assets);
        if (!AssetDatabase::Instance().Exists("build.json")) throw ScriptError("no build.json in " + assets);
        try {
            World::Current().LoadBuildList();
            Application::LoadAppJson();
        } catch (const std::exception& e) {
            // Go() handles only ScriptError and json::exception outside the steps, so other
            // exceptions are turned into a ScriptError here.
            throw ScriptError(e.what());
        }
        // The hooks are part of the World, so they can only be installed after World::Reset().
        // Input is sampled before the events are processed, so that the event system works with
        // this frame's input.
        World::Current().hooks.sampleInput = [] {
            Input::Sample();
            EventSystem::Process();
        };
        // The hooks ask for KeyValueStore::Current() when they run, not now, which is why they can
        // be set before the store is opened further down.
        World::Current().hooks.endFrame = [] {
            Input::EndFrame();
            KeyValueStore::Current().RetrySaving();
        };
        World::Current().hooks.beginGui = [] { GUI::BeginPass(); };
        World::Current().hooks.endGui = [] { SaveNotice::Draw(); };
        World::Current().hooks.sceneChanged = [] { KeyValueStore::Current().Checkpoint(); };

        // Without a seed the generator still starts from a fixed value, so two runs of one script
        // draw the same random numbers.
        if (script_.contains("seed"))
            Random::InitState(static_cast<uint32_t>(WholeNumber(script_["seed"], "seed", 0, 0xFFFFFFFFll)));
        else Random::InitState(1);
        if (script_.contains("dt")) {
            dt_ = script_["dt"].get<float>();
            // Written as a negation so that NaN is refused too. Zero has to be refused because the
            // "seconds" step divides by dt_.
            if (!(dt_ > 0)) throw ScriptError("dt must be positive");
        }
        SystemInfo::ClearMemoryOverride();  // an earlier script's device is not this one's
        if (script_.contains("memory_mb"))
            SystemInfo::SetMemoryOverride(static_cast<int>(WholeNumber(script_["memory_mb"], "memory_mb", 0, 1 << 30)));
        if (script_.contains("platform")) Application::SetPlatform(script_["platform"].get<std::string>());
        // The present values fill in what the script leaves out: a script that gives only
        // "version" keeps its package and store host.
        std::string pkg = Application::identifier(), ver = Application::version();
        if (script_.contains("package")) pkg = script_["package"].get<std::string>();
        if (script_.contains("version")) ver = script_["version"].get<std::string>();
        Application::SetIdentity(pkg, ver, Application::storeHost());
        std::string sdk = script_.value("sdk", std::string("auto"));
        if (sdk != "auto" && sdk != "manual") throw ScriptError("sdk must be \"auto\" or \"manual\"");
        Sdk::SetMode(sdk == "manual" ? SdkMode::Manual : SdkMode::Auto);

        std::string store = opt_.storePath;
        if (store.empty()) {
            // The process id in the name keeps runners working side by side apart. The file and
            // its two side files are removed first, since entries left by an earlier run would
            // show up in this one. A store named in the options is opened as it is and kept
            // afterwards.
            tempStore_ = (fs::temp_directory_path() / ("kxhunt-script-" + std::to_string(getpid()) + ".db")).string();
            for (auto suffix : {"", "-wal", "-shm"}) fs::remove(tempStore_ + suffix);
            store = tempStore_;
        }
        auto kvStore = KeyValueStore::Open(store);
        if (!kvStore) throw ScriptError("cannot open the store " + store);
        KeyValueStore::SetCurrent(std::move(kvStore));
        if (script_.contains("store")) {
            auto& kv = KeyValueStore::Current();
            for (auto& [k, v] : script_["store"].items()) {
                // The way a number is written decides its type in the store: 3 is stored as an int
                // and 3.0 as a float. Booleans, null, arrays and objects are refused.
                if (v.is_number_integer()) kv.SetInt(k, static_cast<int>(WholeNumber(v, "store." + k, INT32_MIN, INT32_MAX)));
                else if (v.is_number_float()) kv.SetFloat(k, v.get<float>());
                else if (v.is_string()) kv.SetString(k, v.get<std::string>());
                else throw ScriptError("store." + k + ": expected an int, float or string");
            }
        }
    }

    void Teardown() {
        // The world goes first, while the HTTP client and the store are still there for objects
        // being torn down. The main-thread queue is drained after the client has shut down, so
        // that nothing it posted remains for the next run.
        World::Reset();
        SystemInfo::ClearMemoryOverride();
        HttpClient::Instance().Shutdown();
        MainThreadQueue::main().drain();
        if (!tempStore_.empty()) {
            // An in-memory store becomes the current one before the files are deleted, so the
            // current store is not left pointing at removed files. An empty tempStore_ means the
            // caller chose the store, which then stays in place.
            KeyValueStore::SetCurrent(KeyValueStore::OpenInMemory());
            for (auto suffix : {"", "-wal", "-shm"}) fs::remove(tempStore_ + suffix);
        }
    }

    void Pass() { ++passed_; }
    // Only failures leave a line in the output; passes are just counted. Step numbers start at 0.
    void Fail(const std::string& what) {
        ++failed_;
        lines_ << "step " << step_ << ": " << what << "\n";
    }
    void Check(bool ok, const std::string& expected, const std::string& found) {
        if (ok) Pass();
        else Fail("expected " + expected + ", found " + found);
    }

    // Ends early on a failed scene load, because Go() stops the run for it right after the step.
    void Frames(long n) {
        for (long i = 0; i < n; ++i) {
            World::Current().Frame(dt_);
            if (!World::Current().lastLoadError().empty()) return;
        }
    }

    std::vector<json> Args(const json& s) {
        std::vector<json> args;
        // "args" is a list of arguments and "arg" a single one: "args": [1, 2] passes two numbers,
        // while "arg": [1, 2] passes one array. With neither, the operation is called without
        // arguments.
        if (s.contains("args")) {
            if (!s["args"].is_array()) throw ScriptError("args must be an array");
            for (auto& a : s["args"]) args.push_back(a);
        } else if (s.contains("arg")) {
            args.push_back(s["arg"]);
        }
        return args;
    }

    SceneObject* Object(const json& p) {
        // Something other than a string is a mistake in the script and ends the run; a path with
        // no object behind it is only a failed step.
        if (!p.is_string()) throw ScriptError("expected an object path");
        SceneObject* o = SceneObject::Find(p.get<std::string>());
        if (!o) throw StepFailure("no object at path \"" + p.get<std::string>() + "\"");
        return o;
    }

    // The first key found in the order below decides what the step does, and other keys matter
    // only if that branch reads them. A step with both "frames" and "dt" runs frames at the old
    // dt.
    void Step(const json& s) {
        if (!s.is_object()) throw ScriptError("a step must be an object");
        auto& w = World::Current();
        if (s.contains("load")) {
            std::string name = s["load"];
            int index = w.SceneIndex(name);
            if (index < 0) throw ScriptError("no scene \"" + name + "\" in the build list");
            // The scene is replaced at once, so the next step already sees it without a frame in
            // between.
            if (!w.ReplaceSceneNow(index)) throw ScriptError(w.lastLoadError());
        } else if (s.contains("frames")) {
            Frames(static_cast<long>(WholeNumber(s["frames"], "frames", 0, 1ll << 40)));
        } else if (s.contains("seconds")) {
            double sec = s["seconds"].get<double>();
            double frames = sec / dt_;
            // Negated so that NaN is refused along with negative values. The upper bound keeps the
            // result within what lround can return.
            if (!(frames >= 0 && frames < 1e12)) throw ScriptError("seconds: expected a duration, found " + DescribeJson(s["seconds"]));
            // Rounds to the nearest whole frame: 0.5 seconds at a dt of 0.02 gives 25 frames. Even
            // 0 seconds runs one frame.
            long n = std::max(1L, std::lround(frames));
            Frames(n);
        } else if (s.contains("dt")) {
            dt_ = s["dt"].get<float>();
            if (dt_ <= 0) throw ScriptError("dt must be positive");
        } else if (s.contains("call")) {
            json result = MemberAccess::Call(s["call"].get<std::string>(), Args(s));
            // A call without "returns" adds nothing to the passed count; it can only fail by not
            // being possible.
            if (s.contains("returns")) {
                double near = s.value("near", 0.0);
                Check(ValuesMatch(result, s["returns"], near), Describe(s["returns"]), Describe(result));
            }
        } else if (s.contains("set")) {
            // Tests for the key and not for its value, so "value": null can be set on purpose.
            if (!s.contains("value")) throw ScriptError("set needs a value");
            MemberAccess::Set(s["set"].get<std::string>(), s["value"]);
        } else if (s.contains("click")) {
            SceneObject* o = Object(s["click"]);
            if (auto* b = o->GetComponent<Button>()) b->Click();
            else throw StepFailure("no Button on \"" + s["click"].get<std::string>() + "\"");
        } else if (s.contains("activate")) {
            Object(s["activate"])->SetActive(s.value("value", true));
        } else if (s.contains("destroy")) {
            SceneObject::Destroy(Object(s["destroy"]));
            // Destroy only queues the object. Flushing here makes it disappear before the next
            // step instead of at the end of the next frame.
            w.FlushDestroys();
        } else if (s.contains("key")) {
            Input::SetKey(s["key"].get<std::string>(), s.value("down", true));
        } else if (s.contains("pointer")) {
            Vector2 p;
            ReadCtx r;
            FromJson(p, s["pointer"], r);
            Input::SetMousePosition(Vector3(p.x, p.y, 0));
            // A pointer step without "button" only moves the pointer, and "down": false releases
            // the button.
            if (s.contains("button"))
                Input::SetMouseButton(static_cast<int>(WholeNumber(s["button"], "button", 0, 2)), s.value("down", true));
        } else if (s.contains("axis")) {
            Input::SetAxis(s["axis"].get<std::string>(), s.value("value", 0.f));
        } else if (s.contains("time_scale")) {
            w.SetTimeScale(s["time_scale"].get<float>());
        } else if (s.contains("settle")) {
            Settle();
        } else if (s.contains("screen")) {
            const json& size = s["screen"];
            if (!size.is_array() || size.size() != 2) throw ScriptError("screen: expected [width, height]");
            int sw = static_cast<int>(WholeNumber(size[0], "screen", 1, 16384));
            int sh = static_cast<int>(WholeNumber(size[1], "screen", 1, 16384));
            Screen::SetSize(sw, sh);
        } else if (s.contains("store_writable")) {
            KeyValueStore::Current().SetWritable(s["store_writable"].get<bool>());
        } else if (s.contains("sdk")) {
            Sdk::RaiseEvent(s["sdk"].get<std::string>());
        } else if (s.contains("expect")) {
            Expect(s["expect"]);
        } else {
            throw ScriptError("unknown step " + JsonPrefix(s));
        }
    }

    // Runs frames until one passes in which no HTTP request and no main-thread action was pending
    // or came up. At least one frame runs. Timed calls and sequences are not waited for.
    void Settle() {
        auto& http = HttpClient::Instance();
        auto start = std::chrono::steady_clock::now();
        while (true) {
            // The counters catch what looking at the state alone would miss: a request that starts
            // and finishes within the frame leaves inFlight() at 0 before and after, but
            // startedCount() has grown.
            uint64_t started = http.startedCount(), finished = http.finishedCount();
            uint64_t posted = MainThreadQueue::main().postedCount();
            // Work that was waiting when the frame began may have been handled during it, so
            // another frame is needed to show what it set off.
            bool idleBefore = http.inFlight() == 0 && MainThreadQueue::main().empty();
            World::Current().Frame(dt_);
            if (!World::Current().lastLoadError().empty()) return;
            bool idle = idleBefore && http.inFlight() == 0 && http.startedCount() == started &&
                        http.finishedCount() == finished && MainThreadQueue::main().postedCount() == posted &&
                        MainThreadQueue::main().empty();
            if (idle) return;
            // The limit is in real time, since transfers take real time however much game time the
            // frames add up to. A game that keeps sending requests without a quiet frame reaches
            // it as well.
            if (std::chrono::steady_clock::now() - start > std::chrono::seconds(30)) {
                Fail("settle: HTTP requests still in flight after 30 s");
                settleTimedOut_ = true;
                return;
            }
            // Headless frames do not wait for real time; give the transfers a moment.
            if (http.inFlight() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    int CountMatching(const std::vector<std::string>& items, const std::function<bool(const std::string&)>& pred) {
        int n = 0;
        for (auto& i : items)
            if (pred(i)) ++n;
        return n;
    }

    // "count" asks for an exact number and takes precedence over "equals". "equals": false asks
    // for none, and in other cases one occurrence is enough. {"log": "hi", "count": 2} with one
    // such line fails with: expected log "hi" 2 time(s), found 1.
    void Counted(const json& e, const std::string& form, int n) {
        std::string what = form + " " + JsonPrefix(e[form]);
        if (e.contains("count")) {
            int want = static_cast<int>(WholeNumber(e["count"], "count", 0, INT32_MAX));
            Check(n == want, what + " " + std::to_string(want) + " time(s)", std::to_string(n));
        } else if (e.contains("equals") && e["equals"].is_boolean() && !e["equals"].get<bool>()) {
            Check(n == 0, "no " + what, std::to_string(n));
        } else {
            Check(n > 0, what, "none");
        }
    }

    // As in Step, the first key found decides the form.
    void Expect(const json& e) {
        if (!e.is_object()) throw ScriptError("expect needs an object");
        double near = e.value("near", 0.0);
        // A missing "equals" and "equals": null both give null here, so the check below asks for
        // the key itself. Leaving it out is a script error, while null is a proper expected value.
        const json equals = e.contains("equals") ? e["equals"] : json();
        auto check = [&](const std::string& form, const json& found) {
            if (!e.contains("equals")) throw ScriptError(form + " expectation needs \"equals\"");
            Check(ValuesMatch(found, equals, near), form + " " + JsonPrefix(e[form]) + " = " + Describe(equals),
                  Describe(found));
        };
        auto& w = World::Current();
        if (e.contains("field")) {
            check("field", MemberAccess::Get(e["field"].get<std::string>()));
        } else if (e.contains("active")) {
            check("active", Object(e["active"])->activeSelf());
        } else if (e.contains("exists")) {
            // Uses Find directly and not Object(), because a missing object is an answer here and
            // not a failed step.
            check("exists", SceneObject::Find(e["exists"].get<std::string>()) != nullptr);
        } else if (e.contains("text")) {
            auto* t = Object(e["text"])->GetComponent<Text>();
            if (!t) throw StepFailure("no Text on " + e["text"].get<std::string>());
            check("text", t->text);
        } else if (e.contains("fill")) {
            auto* i = Object(e["fill"])->GetComponent<Image>();
            if (!i) throw StepFailure("no Image on " + e["fill"].get<std::string>());
            check("fill", i->fillAmount);
        } else if (e.contains("interactable")) {
            auto* s = Object(e["interactable"])->GetComponent<Selectable>();
            if (!s) throw StepFailure("no Button or Slider on " + e["interactable"].get<std::string>());
            check("interactable", s->interactable);
        } else if (e.contains("color")) {
            auto* g = Object(e["color"])->GetComponent<Graphic>();
            if (!g) throw StepFailure("no Text or Image on " + e["color"].get<std::string>());
            check("color", ToJson(g->color, WriteCtx{}));
        } else if (e.contains("store")) {
            std::string key = e["store"];
            auto& kv = KeyValueStore::Current();
            // With "absent": true no "equals" is needed, and the check is done before the value is
            // read.
            if (e.value("absent", false)) {
                Check(!kv.HasKey(key), "no store entry \"" + key + "\"", "an entry");
                return;
            }
            // A key without an entry reads as null, so "equals": null also expects it to be
            // missing. An int entry and a float entry can both match the same expected number, as
            // ValuesMatch does not tell them apart.
            json found;
            switch (kv.TypeOf(key)) {
                case KeyValueStore::Type::Int: found = kv.GetInt(key); break;
                case KeyValueStore::Type::Float: found = kv.GetFloat(key); break;
                case KeyValueStore::Type::String: found = kv.GetString(key); break;
                case KeyValueStore::Type::None: found = nullptr; break;
            }
            check("store", found);
        } else if (e.contains("time_scale")) {
            check("time_scale", w.timeScale());
        } else if (e.contains("volume")) {
            check("volume", AudioListener::volume());
        } else if (e.contains("audio_paused")) {
            check("audio_paused", AudioListener::pause());
        } else if (e.contains("scene")) {
            check("scene", w.activeSceneName());
        } else if (e.contains("quality_level")) {
            check("quality_level", QualitySettings::GetQualityLevel());
        } else if (e.contains("text_overlaps")) {
            // Each pair as A "text" under B "text", so a failure names what collides.
            json found = json::array();
            for (const TextOverlap& o : OverlappingTextBoxes())
                found.push_back(o.under.path + " \"" + o.under.text + "\" under " + o.over.path + " \"" +
                                o.over.text + "\"");
            // The pairs are compared as an array, so the expected list must be in the same order;
            // [] expects no overlaps.
            check("text_overlaps", found);
        } else if (e.contains("log")) {
            std::string t = e["log"];
            // The whole line must be equal, while "log_contains" accepts a part of it. Steps do
            // not clear the captured log, so the count covers the run so far and not just the last
            // step.
            Counted(e, "log", CountMatching(Log::captured(), [&](const std::string& l) { return l == t; }));
        } else if (e.contains("log_contains")) {
            std::string t = e["log_contains"];
            Counted(e, "log_contains",
                    CountMatching(Log::captured(), [&](const std::string& l) { return l.find(t) != std::string::npos; }));
        } else if (e.contains("analytics")) {
            std::string t = e["analytics"];
            Counted(e, "analytics", CountMatching(Analytics::StartEvents(), [&](const std::string& l) { return l == t; }));
        } else if (e.contains("opened_url")) {
            std::string t = e["opened_url"];
            Counted(e, "opened_url",
                    CountMatching(Application::openedUrls(), [&](const std::string& l) { return l == t; }));
        } else if (e.contains("opened_url_contains")) {
            std::string t = e["opened_url_contains"];
            Counted(e, "opened_url_contains", CountMatching(Application::openedUrls(), [&](const std::string& l) {
                        return l.find(t) != std::string::npos;
                    }));
        } else if (e.contains("sdk_call")) {
            std::string t = e["sdk_call"];
            Counted(e, "sdk_call", CountMatching(Sdk::Calls(), [&](const std::string& l) { return l == t; }));
        } else if (e.contains("gui_label")) {
            std::string t = e["gui_label"];
            // Two kinds of expectation share this key. An array in "equals" is a rectangle [x, y,
            // width, height], and one label with that text and place is enough. Otherwise the
            // labels are counted by the rules of Counted.
            int n = 0;
            bool rectMatch = false;
            for (auto& l : GUI::Labels())
                if (l.text == t) {
                    ++n;
                    if (equals.is_array())
                        rectMatch = rectMatch || ValuesMatch(json::array({l.rect.x, l.rect.y, l.rect.width, l.rect.height}),
                                                             equals, near);
                }
            if (equals.is_array())
                Check(rectMatch, "gui_label \"" + t + "\" at " + JsonPrefix(equals),
                      n ? "the label elsewhere" : "no such label");
            else
                Counted(e, "gui_label", n);
        } else if (e.contains("one_shots")) {
            check("one_shots", AudioSystem::OneShots(e["one_shots"].get<std::string>()));
        } else {
            throw ScriptError("unknown expectation " + JsonPrefix(e));
        }
    }

    // Held by reference, so the caller's script has to outlive the run; the options are copied.
    const json& script_;
    ScenarioOptions opt_;
    float dt_ = 0.02f;
    size_t step_ = 0;
    int passed_ = 0, failed_ = 0;
    // Set by Settle and read by Go(), which stops after the step that timed out.
    bool settleTimedOut_ = false;
    std::ostringstream lines_;
    std::string tempStore_;
};

}  // namespace

// A new ScriptRun for each call starts the counters at zero, and script only has to live until
// this returns.
ScenarioResult ScenarioRunner::Run(const json& script, const ScenarioOptions& options) {
    ScriptRun run(script, options);
    return run.Go();
}

ScenarioResult ScenarioRunner::RunFile(const ScenarioOptions& options) {
    // Binary mode together with the stream buffer iterators below hands the parser the bytes of
    // the file unchanged, white space and line ends included.
    std::ifstream in(options.scriptPath, std::ios::binary);
    if (!in) {
        ScenarioResult r;
        r.exitCode = 2;
        r.output = "cannot read script " + options.scriptPath + "\n0 passed, 0 failed\n";
        return r;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    json script;
    try {
        // A file that cannot be opened or parsed returns before Run, so the world and the store of
        // the process are left as they were. The result still ends with a closing line, like that
        // of a full run.
        script = ParseJsonDocument(text);
    } catch (const JsonDocumentError& e) {
        ScenarioResult r;
        r.exitCode = 2;
        r.output = options.scriptPath + ": " + e.what() + "\n0 passed, 0 failed\n";
        return r;
    }
    return Run(script, options);
}

}  // namespace kx
