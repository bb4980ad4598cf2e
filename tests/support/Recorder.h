// Test-only behaviours for the scene tests: Recorder appends "Name.Message" lines to a shared log
// and runs per-line hooks, so a test can act at an exact moment of the lifecycle or the frame.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/scene/Scene.h"

class Recorder : public kx::Behaviour {
public:
    // The shared log and hooks; Reset() clears both.
    static std::vector<std::string>& Lines();
    // Runs right after the line "Name.Message" is logged (once per occurrence).
    static std::map<std::string, std::function<void(Recorder&)>>& Hooks();
    static void Reset();
    // Log lines that contain `part` (all when empty), in order.
    static std::vector<std::string> Matching(const std::string& part = "");
    // Lines without the per-frame messages (FixedUpdate, Update, LateUpdate, OnGUI).
    static std::vector<std::string> Lifecycle();

    kx::Ref<kx::SceneObject> other;
    kx::Ref<Recorder> peer;
    kx::Ref<kx::Transform> place;
    std::vector<kx::Ref<kx::SceneObject>> items;
    kx::EventList onFire;
    int counter = 0;
    float amount = 0;
    std::string label;

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnGUI() override { Note("OnGUI"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

    // Operations reached by name (timed calls, events, scripts).
    void Tick() { Note("Tick"); }
    void Bump() { ++counter; }
    void Add(int n) { counter += n; }
    int Add(int a, int b) { return a + b + counter; }
    std::string Greet(const std::string& who) { return label + " " + who; }
    bool Near(kx::Vector3 v, float d) { return v.magnitude() <= d; }
    std::string NameOf(kx::Ref<kx::SceneObject> o) { return o ? o->name() : std::string("none"); }
    void Fire() { onFire.Invoke(); }

    // Sequences used by the tests: each logs when it resumes.
    kx::Co WaitSeconds(float s);
    kx::Co WaitFrames(int n);
    kx::Co WaitFlag(const bool* flag);
    kx::Co WaitLoad(std::shared_ptr<kx::AsyncOperation> op);
    kx::Co Outer();
    kx::Co Inner();

    void Note(const std::string& what);
    static void Reflect(kx::TypeBuilder<Recorder>& t);
};

// A behaviour with no per-frame messages: it must not be on the frame lists at all.
class Quiet : public kx::Behaviour {
public:
    int value = 0;
    static void Reflect(kx::TypeBuilder<Quiet>& t) { t.field("value", &Quiet::value); }
};
