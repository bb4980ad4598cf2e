// The running game world: the frame loop in its fixed order, time, timed calls and sequences,
// deferred destruction and scene loading. One world per process (World::Current()).
//
// Frame order: input sampled; first-frame steps; physics in fixed steps (physics-step calls, one
// simulation step, trigger calls); every-frame calls; timed calls, sequences and main-thread
// actions; after-frame calls; rendering and the GUI pass; deferred destroys, then a scene change.
#pragma once
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/Behaviour.h"
#include "platform/scene/Coroutine.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/SceneObject.h"

namespace kx {

// An asynchronous scene load; sequences await it.
class SceneLoadOperation : public AsyncOperation {
public:
    int sceneIndex = -1;
    std::future<nlohmann::json> parsed;  // the scene file, read and parsed on a worker
};

struct BuildEntry {
    std::string name;  // the scene file's "scene" key
    std::string file;  // relative to the assets folder
};

// Back ends plug in here: physics, rendering and the GUI pass, input sampling.
struct FrameHooks {
    std::function<void()> sampleInput;
    std::function<void(float)> physicsStep;  // one simulation step, then trigger calls
    std::function<void()> render;            // draw the scene (windowed only)
    std::function<void()> beginGui;          // before the GUI pass
    std::function<void()> endGui;            // after the GUI pass
    std::function<void()> endFrame;          // input edges reset
    std::function<void()> sceneChanged;      // a scene has replaced the running one (the store checkpoints)
};

class World {
public:
    static World& Current();
    // Throws everything away and starts an empty world (tests, the runner).
    static void Reset();

    FrameHooks hooks;

    // --- time ---
    double time() const { return time_; }
    float deltaTime() const { return deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    double unscaledTime() const { return unscaledTime_; }
    float timeScale() const { return timeScale_; }
    void SetTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
    float fixedDeltaTime() const { return fixedDeltaTime_; }
    void SetFixedDeltaTime(float f) { fixedDeltaTime_ = f; }
    uint64_t frameCount() const { return frame_; }
    // True while the physics-step calls run (Time.deltaTime then reads the fixed step).
    bool inFixedStep() const { return inFixedStep_; }

    // Runs one whole frame of dt real seconds.
    void Frame(float dt);

    // --- objects ---
    const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }
    SceneObject* AddRoot(std::unique_ptr<SceneObject> obj);
    std::unique_ptr<SceneObject> TakeRoot(SceneObject* obj);
    // Calls OnTriggerEnter on the enabled components of obj (the physics back end raises it).
    void SendTriggerEnter(SceneObject* obj, Collider& other);
    // Places detached objects into the world and runs created + enabled in hierarchy order.
    void Activate(const std::vector<SceneObject*>& newRoots);
    SceneObject* FindById(uint64_t id) const;
    void QueueDestroy(SceneObject* obj, float delay);
    void QueueDestroy(Component* c);
    // Runs the end-of-frame destruction now (the runner's `destroy` step).
    void FlushDestroys();

    // --- scenes ---
    // Reads assets/build.json of the asset database's root.
    void LoadBuildList();
    const std::vector<BuildEntry>& buildList() const { return build_; }
    int SceneIndex(const std::string& name) const;
    const std::string& activeSceneName() const { return activeScene_; }
    int activeSceneIndex() const { return activeIndex_; }
    // Immediate loads take effect at the end of the frame. An unknown scene is refused with a log line.
    bool LoadScene(const std::string& name);
    bool LoadScene(int index);
    std::shared_ptr<SceneLoadOperation> LoadSceneAsync(const std::string& name);
    // Replaces the running scene now (between frames: the runner's `load` step).
    // Returns false (with the reason in lastLoadError()) when the scene cannot be read.
    bool ReplaceSceneNow(int index);
    const std::string& lastLoadError() const { return lastLoadError_; }
    void ClearLoadError() { lastLoadError_.clear(); }

    // --- engine internals used by Behaviour and SceneObject ---
    void OnObjectActivated(SceneObject* obj);    // created/enabled for newly active components
    void OnObjectDeactivated(SceneObject* obj);  // disabled; ends their sequences
    void EnableComponent(Component* c);
    void DisableComponent(Component* c);
    void AwakeComponent(Component* c);
    void Schedule(Component* c, const std::string& method, float delay, float period, bool repeating);
    void CancelInvokes(Component* c, const std::string* method);
    bool IsInvoking(const Component* c, const std::string& method) const;
    CoroutineHandle StartCoroutine(Component* owner, Co co);
    void StopCoroutine(const CoroutineHandle& h);
    void StopCoroutines(const Component* owner);
    std::shared_ptr<CoroutineState> AdoptChild(Co::Handle child, const std::shared_ptr<Anchor>& owner);
    void Resume(const std::shared_ptr<CoroutineState>& s);
    bool asyncLoadsPending() const { return !asyncLoads_.empty(); }

private:
    World();
    void RunStarts();
    void RunFixedSteps();
    void RunTimed();
    void RunCoroutines();
    void RunDestroys();
    void DestroyBatch(std::vector<SceneObject*> objs, std::vector<Component*> comps);
    void CollectTeardown(SceneObject* o, std::vector<Component*>& out);
    void ApplySceneChange();
    void AdvanceAsyncLoads();
    void Track(Component* c);
    void SweepCoroutines();
    bool BuildAndReplace(int index, std::future<nlohmann::json>* parsed = nullptr);

    double time_ = 0, unscaledTime_ = 0;
    float deltaTime_ = 0, unscaledDeltaTime_ = 0, timeScale_ = 1, fixedDeltaTime_ = 0.02f;
    double accumulator_ = 0;
    uint64_t frame_ = 0;
    bool inFixedStep_ = false;

    std::vector<std::unique_ptr<SceneObject>> roots_;
    std::vector<Component*> updaters_, lateUpdaters_, fixedUpdaters_, guiers_, pendingStart_;

    struct TimedCall {
        std::shared_ptr<Anchor> target;
        std::string method;
        double due;
        float period;
        bool repeating;
        bool cancelled = false;
    };
    std::vector<TimedCall> timed_;
    std::vector<std::shared_ptr<CoroutineState>> coroutines_;

    struct DelayedDestroy {
        std::shared_ptr<Anchor> target;
        double due;
    };
    std::vector<DelayedDestroy> delayedDestroys_;
    std::vector<std::shared_ptr<Anchor>> destroyQueue_;
    std::vector<std::shared_ptr<Anchor>> componentDestroyQueue_;

    std::vector<BuildEntry> build_;
    std::string activeScene_;
    int activeIndex_ = -1;
    int pendingScene_ = -1;
    std::vector<std::shared_ptr<SceneLoadOperation>> asyncLoads_;
    std::string lastLoadError_;
};

// Game time, as behaviours read it.
struct Time {
    static float time() { return static_cast<float>(World::Current().time()); }
    // Inside the physics step this is the fixed step, as behaviours expect.
    static float deltaTime() {
        auto& w = World::Current();
        return w.inFixedStep() ? w.fixedDeltaTime() : w.deltaTime();
    }
    static float unscaledDeltaTime() { return World::Current().unscaledDeltaTime(); }
    static double unscaledTime() { return World::Current().unscaledTime(); }
    static float fixedDeltaTime() { return World::Current().fixedDeltaTime(); }
    static float timeScale() { return World::Current().timeScale(); }
    static void SetTimeScale(float s) { World::Current().SetTimeScale(s); }
    static uint64_t frameCount() { return World::Current().frameCount(); }
};

struct SceneManager {
    static bool LoadScene(const std::string& name) { return World::Current().LoadScene(name); }
    static bool LoadScene(int index) { return World::Current().LoadScene(index); }
    static std::shared_ptr<SceneLoadOperation> LoadSceneAsync(const std::string& name) {
        return World::Current().LoadSceneAsync(name);
    }
    static const std::string& ActiveSceneName() { return World::Current().activeSceneName(); }
    static int ActiveSceneIndex() { return World::Current().activeSceneIndex(); }
};

// ---- templates that need the registry and the world ----
template <class T>
T* SceneObject::AddComponent() {
    const TypeInfo* info = Registry::Instance().Find(std::type_index(typeid(T)));
    auto c = std::make_unique<T>();
    T* raw = c.get();
    AdoptComponent(std::move(c), info);
    return raw;
}

template <class T>
T* SceneObject::FindObjectOfType() {
    for (auto& r : World::Current().roots())
        if (auto* t = r->GetComponentInChildren<T>(false)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::FindObjectsOfType() {
    std::vector<T*> out;
    for (auto& r : World::Current().roots())
        for (auto* t : r->GetComponentsInChildren<T>(false)) out.push_back(t);
    return out;
}

}  // namespace kx
