// The frame loop, time, timed calls, sequences, destruction and scene changes.
#include "platform/scene/World.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "platform/core/Log.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/scene/SceneBuilder.h"

namespace kx {

namespace {
// Drives the running scene: each Frame call advances time, runs starts, fixed steps, updates,
// timed calls and sequences, then draws, destroys what was queued and applies a scene change.
// Components move through awake, enable, start, disable and destroy, with flags on each one
// keeping a step from running twice. Callbacks may create or destroy things, so loops work on
// counts or copies taken beforehand, and anchors reveal whether a target still exists. Cancelling
// only sets a mark; entries and coroutine frames are removed by later sweeps.
constexpr double kTimeTolerance = 1e-5;
constexpr int kMaxFixedStepsPerFrame = 10;
// Holds the one current world, built by Current() on first use and replaced by Reset().
std::unique_ptr<World>& Slot() {
    static std::unique_ptr<World> w;
    return w;
}
// Maps ids to objects without owning them. It lives outside the World instance, so objects must be
// taken out of it before they are freed, as DestroyBatch does.
std::unordered_map<uint64_t, SceneObject*>& Ids() {
    static std::unordered_map<uint64_t, SceneObject*> ids;
    return ids;
}
// Covers the whole subtree, so callers pass only its top object.
void IndexIds(SceneObject* o, bool add) {
    if (add)
        Ids()[o->id()] = o;
    else
        Ids().erase(o->id());
    for (auto& c : o->children()) IndexIds(c.get(), add);
}
}  // namespace

World::World() = default;

World& World::Current() {
    auto& w = Slot();
    if (!w) w.reset(new World());
    return *w;
}

void World::Reset() {
    auto& w = Slot();
    if (w) {
        std::vector<SceneObject*> all;
        for (auto& r : w->roots_) all.push_back(r.get());
        // Tears down all roots, including those that survive scene loads, while this world is
        // still the current one for their callbacks. The sweep then frees the cancelled coroutine
        // frames, and only hooks and the build list carry over.
        w->DestroyBatch(all, {});
        w->SweepCoroutines();
        auto hooks = w->hooks;
        auto build = w->build_;
        w.reset(new World());
        w->hooks = hooks;
        w->build_ = build;
    } else {
        w.reset(new World());
    }
}

// ---------------------------------------------------------------- frame

void World::Frame(float dt) {
    // With a time scale of 0.5, a dt of 0.02 adds 0.02 to unscaled time and 0.01 to scaled time.
    // Timed calls, waits in seconds and delayed destruction follow the scaled clock.
    unscaledDeltaTime_ = dt;
    unscaledTime_ += dt;
    deltaTime_ = dt * timeScale_;
    time_ += deltaTime_;
    ++frame_;
    AdvanceAsyncLoads();

    if (hooks.sampleInput) hooks.sampleInput();
    // Starts run before the fixed steps and again after them, because a fixed step can enable
    // further components that need Start before their first Update.
    RunStarts();
    RunFixedSteps();
    RunStarts();
    // The count is fixed up front, so components tracked during the loop wait for the next frame.
    // Indexing is needed because an update may grow the list and move its storage.
    for (size_t i = 0, n = updaters_.size(); i < n; ++i) {
        Component* c = updaters_[i];
        if (c->started_ && !c->dead_ && c->enabled_ && c->object_->activeInHierarchy_) c->Update();
    }
    RunTimed();
    RunCoroutines();
    MainThreadQueue::main().drain();
    for (size_t i = 0, n = lateUpdaters_.size(); i < n; ++i) {
        Component* c = lateUpdaters_[i];
        if (c->started_ && !c->dead_ && c->enabled_ && c->object_->activeInHierarchy_) c->LateUpdate();
    }
    if (hooks.render) hooks.render();
    if (hooks.beginGui) hooks.beginGui();
    for (size_t i = 0, n = guiers_.size(); i < n; ++i) {
        Component* c = guiers_[i];
        if (c->started_ && !c->dead_ && c->enabled_ && c->object_->activeInHierarchy_) c->OnGUI();
    }
    if (hooks.endGui) hooks.endGui();
    // Queued destruction comes before the scene change, and the sweep follows both to free the
    // sequences that either of them cancelled.
    RunDestroys();
    ApplySceneChange();
    SweepCoroutines();
    if (hooks.endFrame) hooks.endFrame();
}

void World::RunStarts() {
    // Starts may create objects whose starts must also come first; loop until none is pending.
    while (!pendingStart_.empty()) {
        std::vector<Component*> batch;
        // Swapping empties the queue first, so components queued by a Start land in a new batch
        // instead of changing the one being walked.
        batch.swap(pendingStart_);
        for (Component* c : batch) {
            // Cleared before the checks, so a component skipped here as disabled can be queued
            // again by EnableComponent.
            c->startQueued_ = false;
            if (c->dead_ || c->started_) continue;
            if (!c->enabled_ || !c->object_->activeInHierarchy_) continue;  // re-queued on its next enable
            // Set before the call, so disabling and enabling inside Start does not queue a second
            // one.
            c->started_ = true;
            c->Start();
        }
    }
}

void World::RunFixedSteps() {
    // Leftover time carries over: at a step of 0.02, a frame of 0.05 runs two steps and keeps 0.01
    // for the next frame.
    accumulator_ += deltaTime_;
    int steps = 0;
    while (accumulator_ + 1e-7 >= fixedDeltaTime_ && fixedDeltaTime_ > 0) {
        accumulator_ -= fixedDeltaTime_;
        // A frame of 0.5 at a step of 0.02 owes 25 steps; ten run, and the eleventh pass discards
        // the rest.
        if (++steps > kMaxFixedStepsPerFrame) {
            accumulator_ = 0;  // too far behind: drop the backlog rather than spiral
            break;
        }
        // Objects created by the previous step or its physics callbacks get their Start before
        // their first FixedUpdate.
        RunStarts();
        inFixedStep_ = true;
        for (size_t i = 0, n = fixedUpdaters_.size(); i < n; ++i) {
            Component* c = fixedUpdaters_[i];
            if (c->started_ && !c->dead_ && c->enabled_ && c->object_->activeInHierarchy_) c->FixedUpdate();
        }
        inFixedStep_ = false;
        if (hooks.physicsStep) hooks.physicsStep(fixedDeltaTime_);
    }
}

void World::SendTriggerEnter(SceneObject* obj, Collider& other) {
    if (!obj) return;
    // Anchors are collected first because a handler may add or remove components on this object. A
    // receiver must be awake and enabled, but need not have started.
    std::vector<std::shared_ptr<Anchor>> targets;
    for (auto& c : obj->components())
        if (c->type_ && c->type_->hasTrigger) targets.push_back(c->anchor());
    for (auto& a : targets) {
        Component* c = a->component;
        if (c && !c->dead_ && c->awoken_ && c->enabled_ && c->object_->activeInHierarchy_) c->OnTriggerEnter(other);
    }
}

// ---------------------------------------------------------------- objects

SceneObject* World::AddRoot(std::unique_ptr<SceneObject> obj) {
    // Takes ownership and links the object in, nothing more: ids, active flags and callbacks come
    // from the later Activate call.
    SceneObject* raw = obj.get();
    raw->parent_ = nullptr;
    SceneObject::NoteHierarchyChange();
    roots_.push_back(std::move(obj));
    return raw;
}

// Hands ownership back to the caller, or returns null if the object is not a root. The id index
// and active flags stay as they were.
std::unique_ptr<SceneObject> World::TakeRoot(SceneObject* obj) {
    for (auto it = roots_.begin(); it != roots_.end(); ++it)
        if (it->get() == obj) {
            SceneObject::NoteHierarchyChange();
            auto out = std::move(*it);
            roots_.erase(it);
            return out;
        }
    return nullptr;
}

SceneObject* World::FindById(uint64_t id) const {
    auto it = Ids().find(id);
    return it == Ids().end() ? nullptr : it->second;
}

void World::Activate(const std::vector<SceneObject*>& newRoots) {
    // Every object of the batch is in the world (and findable) before any created step runs.
    std::vector<SceneObject*> changed;
    for (SceneObject* r : newRoots) {
        r->SetInWorld(true);
        IndexIds(r, true);
    }
    for (SceneObject* r : newRoots)
        r->RecomputeActive(r->parent_ ? r->parent_->activeInHierarchy_ : true, changed);
    // The flag is checked again because a created step of an earlier object may have deactivated
    // this one.
    for (SceneObject* o : changed)
        if (o->activeInHierarchy_) OnObjectActivated(o);
}

// Called once per component, from AwakeComponent. Disabled components stay in these lists and are
// skipped by the loops; only destruction removes them.
void World::Track(Component* c) {
    const TypeInfo* t = c->type_;
    if (!t) return;
    if (t->hasUpdate) updaters_.push_back(c);
    if (t->hasLateUpdate) lateUpdaters_.push_back(c);
    if (t->hasFixedUpdate) fixedUpdaters_.push_back(c);
    if (t->hasGui) guiers_.push_back(c);
}

void World::AwakeComponent(Component* c) {
    if (c->awoken_ || c->dead_) return;
    // Set before Awake runs, so an activation triggered from inside it cannot wake or track the
    // component twice.
    c->awoken_ = true;
    Track(c);
    c->Awake();
}

void World::EnableComponent(Component* c) {
    if (c->onEnableRan_ || c->dead_) return;
    // This flag pairs the two callbacks: OnDisable runs only after an OnEnable, and neither
    // repeats without the other in between.
    c->onEnableRan_ = true;
    c->OnEnable();
    // OnEnable may have destroyed the component, hence the second look at dead_. One that merely
    // disabled itself is still queued, and RunStarts passes over it.
    if (!c->started_ && !c->startQueued_ && !c->dead_) {
        c->startQueued_ = true;
        pendingStart_.push_back(c);
    }
}

void World::DisableComponent(Component* c) {
    if (!c->onEnableRan_) return;
    c->onEnableRan_ = false;
    c->OnDisable();
}

void World::OnObjectActivated(SceneObject* obj) {
    std::vector<std::shared_ptr<Anchor>> comps;
    // Works from anchors because Awake and OnEnable may change the component list. Components
    // added meanwhile are not visited by this loop.
    for (auto& c : obj->components_) comps.push_back(c->anchor());
    for (auto& a : comps) {
        Component* c = a->component;
        if (!c || c->dead_ || !obj->activeInHierarchy_) continue;
        AwakeComponent(c);
        // A disabled component on an active object gets Awake but not OnEnable. The conditions are
        // tested again because Awake can change them.
        if (c->enabled_ && !c->dead_ && obj->activeInHierarchy_) EnableComponent(c);
    }
}

void World::OnObjectDeactivated(SceneObject* obj) {
    std::vector<std::shared_ptr<Anchor>> comps;
    for (auto& c : obj->components_) comps.push_back(c->anchor());
    for (auto& a : comps) {
        Component* c = a->component;
        if (!c) continue;
        // Deactivation ends sequences, while timed calls keep running: RunTimed does not look at
        // the active flag.
        StopCoroutines(c);
        DisableComponent(c);
    }
}

// ---------------------------------------------------------------- destruction

void World::QueueDestroy(SceneObject* obj, float delay) {
    if (delay > 0) {
        // The object is not marked pending until the delay has passed. Holding the anchor lets
        // RunDestroys drop the entry if the object goes earlier.
        delayedDestroys_.push_back({obj->anchor(), time_ + delay});
        return;
    }
    obj->destroyPending_ = true;
    destroyQueue_.push_back(obj->anchor());
}

void World::QueueDestroy(Component* c) { componentDestroyQueue_.push_back(c->anchor()); }

void World::FlushDestroys() { RunDestroys(); }

void World::RunDestroys() {
    for (auto it = delayedDestroys_.begin(); it != delayedDestroys_.end();) {
        // An entry due at 2.0 already runs at 1.999995, since the tolerance absorbs rounding in
        // the summed time.
        if (!it->target->object) {
            it = delayedDestroys_.erase(it);
        } else if (time_ + kTimeTolerance >= it->due) {
            it->target->object->destroyPending_ = true;
            destroyQueue_.push_back(it->target);
            it = delayedDestroys_.erase(it);
        } else {
            ++it;
        }
    }
    // Destroy callbacks may queue more destruction; those run in the same end-of-frame step.
    for (int guard = 0; guard < 16 && (!destroyQueue_.empty() || !componentDestroyQueue_.empty()); ++guard) {
        std::vector<SceneObject*> objs;
        std::vector<Component*> comps;
        for (auto& a : destroyQueue_)
            if (a->object) objs.push_back(a->object);
        for (auto& a : componentDestroyQueue_)
            if (a->component) comps.push_back(a->component);
        // The queues are emptied before the callbacks run, so new requests go into the next round.
        // After 16 rounds, whatever remains waits for the next call.
        destroyQueue_.clear();
        componentDestroyQueue_.clear();
        DestroyBatch(objs, comps);
    }
}

// Lists an object's own components before those of its children, so parents are disabled and
// destroyed ahead of their descendants.
void World::CollectTeardown(SceneObject* o, std::vector<Component*>& out) {
    for (auto& c : o->components_) out.push_back(c.get());
    for (auto& ch : o->children_) CollectTeardown(ch.get(), out);
}

// Works in phases: collect, cancel sequences and timed calls, disable everything, destroy
// everything, prune the update lists, then free. No component gets OnDestroy before the whole
// batch has been disabled.
void World::DestroyBatch(std::vector<SceneObject*> objs, std::vector<Component*> comps) {
    // Every step is one pass over the batch or over a list it touches: a scene change tears down
    // all of a scene's roots at once, and a search per object made that grow with the square.
    // Drop objects whose ancestor is in the batch too: they go with it.
    const std::unordered_set<SceneObject*> inBatch(objs.begin(), objs.end());
    std::unordered_set<SceneObject*> taken;
    std::vector<std::shared_ptr<Anchor>> objAnchors;
    for (SceneObject* o : objs) {
        bool covered = false;
        // Walks up the ancestors: if A and its grandchild B are both queued, only A is kept. The
        // taken set drops objects queued twice.
        for (SceneObject* p = o->parent_; p && !covered; p = p->parent_) covered = inBatch.count(p) != 0;
        if (!covered && taken.insert(o).second) objAnchors.push_back(o->anchor());
    }
    // A component queued on its own may appear again through its object; the dead_ checks below
    // make the second visit do nothing.
    std::vector<Component*> teardown = comps;
    for (auto& a : objAnchors) CollectTeardown(a->object, teardown);
    std::vector<std::shared_ptr<Anchor>> anchors;
    anchors.reserve(teardown.size());
    for (Component* c : teardown) anchors.push_back(c->anchor());

    // disabled, then destroyed. Sequences and timed calls end before the disabled steps run, and
    // again after them for any that those steps started.
    auto endSequencesAndTimedCalls = [&] {
        std::unordered_set<const Anchor*> owners;
        for (auto& a : anchors)
            if (a->component && !a->component->dead_) owners.insert(a.get());
        for (auto& co : coroutines_)
            if (owners.count(co->owner.get())) co->cancelled = true;
        for (auto& t : timed_)
            if (owners.count(t.target.get())) t.cancelled = true;
    };
    endSequencesAndTimedCalls();
    for (auto& a : anchors)
        if (Component* c = a->component; c && !c->dead_) DisableComponent(c);
    endSequencesAndTimedCalls();
    for (auto& a : anchors)
        if (Component* c = a->component; c && !c->dead_) {
            // Marked dead before the callback, so component lookups made inside OnDestroy no
            // longer return it. A component that never woke gets no OnDestroy.
            c->dead_ = true;
            if (c->awoken_) c->OnDestroy();
        }
    auto dead = [](Component* c) { return c->dead_; };
    // These lists hold plain pointers, so dead entries must go before the components are freed
    // below.
    std::erase_if(updaters_, dead);
    std::erase_if(lateUpdaters_, dead);
    std::erase_if(fixedUpdaters_, dead);
    std::erase_if(guiers_, dead);
    std::erase_if(pendingStart_, dead);

    // Through the anchors: a component queued twice is freed by the first erase, so the second
    // must find its anchor cleared rather than touch it.
    std::vector<std::shared_ptr<Anchor>> compAnchors;
    for (Component* c : comps) compAnchors.push_back(c->anchor());
    for (auto& a : compAnchors) {
        Component* c = a->component;
        if (!c) continue;
        SceneObject* o = c->object_;
        auto& list = o->components_;
        for (auto it = list.begin(); it != list.end(); ++it)
            if (it->get() == c) {
                list.erase(it);
                SceneObject::NoteComponentChange();
                break;
            }
    }

    // Take the objects out of their parents' child lists and the root list, one pass per list,
    // then free them. Parents are read now: a destroyed step may have moved an object.
    std::unordered_set<SceneObject*> leaving;
    std::vector<SceneObject*> parents;
    std::unordered_set<SceneObject*> parentSeen;
    bool fromRoots = false;
    for (auto& a : objAnchors) {
        SceneObject* o = a->object;
        // Skips objects whose anchor no longer leads to one, and any already counted as leaving.
        if (!o || !leaving.insert(o).second) continue;
        IndexIds(o, false);
        if (!o->parent_)
            fromRoots = true;
        else if (parentSeen.insert(o->parent_).second)
            parents.push_back(o->parent_);
    }
    std::vector<std::unique_ptr<SceneObject>> owned;
    owned.reserve(leaving.size());
    auto takeOut = [&](std::vector<std::unique_ptr<SceneObject>>& list) {
        // Closes the gaps in one pass and keeps sibling order: with B leaving [A, B, C], C moves
        // to slot 1 and the list shrinks to two.
        size_t keep = 0;
        for (size_t i = 0; i < list.size(); ++i) {
            if (leaving.count(list[i].get())) {
                list[i]->parent_ = nullptr;
                owned.push_back(std::move(list[i]));
            } else {
                if (keep != i) list[keep] = std::move(list[i]);
                ++keep;
            }
        }
        list.resize(keep);
    };
    for (SceneObject* p : parents) takeOut(p->children_);
    if (fromRoots) takeOut(roots_);
    if (!owned.empty()) SceneObject::NoteHierarchyChange();
    // Frees the objects only after the child lists and the root list have let go of them.
    owned.clear();
}

// ---------------------------------------------------------------- timed calls

void World::Schedule(Component* c, const std::string& method, float delay, float period, bool repeating) {
    // A repeating call needs a positive period; with a period of 0 it runs once.
    timed_.push_back(TimedCall{c->anchor(), method, time_ + delay, period, repeating && period > 0});
}

// A null method cancels all of the component's calls. Entries are only marked, because this may be
// called from a method that RunTimed is invoking while it walks the list.
void World::CancelInvokes(Component* c, const std::string* method) {
    for (auto& t : timed_)
        if (t.target == c->anchor() && (!method || t.method == *method)) t.cancelled = true;
}

bool World::IsInvoking(const Component* c, const std::string& method) const {
    for (auto& t : timed_)
        if (!t.cancelled && t.target == c->anchor() && t.method == method) return true;
    return false;
}

void World::RunTimed() {
    // Calls scheduled during the loop lie beyond the count and are first considered next frame,
    // even with no delay.
    for (size_t i = 0, n = timed_.size(); i < n; ++i) {
        if (timed_[i].cancelled) continue;
        Component* c = timed_[i].target->component;
        if (!c || c->dead_) {
            timed_[i].cancelled = true;
            continue;
        }
        if (time_ + kTimeTolerance < timed_[i].due) continue;
        // Copied because the invoked method may schedule another call and move the list's storage.
        std::string method = timed_[i].method;
        // Updated before the invoke, so the method can still cancel its own repetition. Counting
        // from the due time avoids drift: due at 1.0 with period 0.5 and run at 1.02, it is next
        // due at 1.5.
        if (timed_[i].repeating)
            timed_[i].due += timed_[i].period;
        else
            timed_[i].cancelled = true;
        const MethodInfo* m = c->type_ ? c->type_->FindMethod(method, 0) : nullptr;
        // An unknown method is reported once and then dropped, even if the call was repeating.
        if (!m) {
            Log::line("Trying to Invoke method: " + (c->type_ ? c->type_->name : std::string("?")) + "." + method +
                      " couldn't be called.");
            timed_[i].cancelled = true;
            continue;
        }
        ReadCtx ctx;
        m->invoke(c->type_->self(c), {}, ctx);
    }
    std::erase_if(timed_, [](const TimedCall& t) { return t.cancelled; });
}

// ---------------------------------------------------------------- sequences

CoroutineHandle World::StartCoroutine(Component* owner, Co co) {
    // Ownership of the frame passes to this function, so a refused start has to destroy it.
    Co::Handle h = co.release();
    if (!h) return {};
    if (!owner || owner->dead_ || !owner->object_ || !owner->object_->activeInHierarchy_) {
        Log::line("Coroutine couldn't be started because the game object '" +
                  (owner && owner->object_ ? owner->object_->name() : std::string("?")) + "' is inactive!");
        h.destroy();
        return {};
    }
    auto s = std::make_shared<CoroutineState>();
    s->handle = h;
    s->owner = owner->anchor();
    h.promise().state = s;
    coroutines_.push_back(s);
    // Runs the body up to its first wait before returning, so a short sequence may already be
    // finished when the caller gets the handle.
    Resume(s);
    return CoroutineHandle{s};
}

// The child shares its parent's owner, so StopCoroutines cancels both. It is registered here but
// not resumed.
std::shared_ptr<CoroutineState> World::AdoptChild(Co::Handle child, const std::shared_ptr<Anchor>& owner) {
    auto s = std::make_shared<CoroutineState>();
    s->handle = child;
    s->owner = owner;
    child.promise().state = s;
    coroutines_.push_back(s);
    return s;
}

void World::Resume(const std::shared_ptr<CoroutineState>& s) {
    // The running check stops a sequence from being resumed again from inside its own body.
    if (s->cancelled || s->finished || s->running || !s->handle) return;
    // The old wait is cleared before resuming because the body sets up its next one while it runs.
    s->wait = WaitKind::None;
    s->condition = nullptr;
    s->async.reset();
    s->child.reset();
    s->running = true;
    s->handle.resume();
    s->running = false;
    if (s->handle.done()) s->finished = true;
}

void World::StopCoroutine(const CoroutineHandle& h) {
    // The sequence it awaits (and that one's, and so on) ends with it: nothing would resume them.
    for (auto s = h.state.lock(); s; s = s->child) s->cancelled = true;
}

void World::StopCoroutines(const Component* owner) {
    for (auto& s : coroutines_)
        if (s->owner == owner->anchor()) s->cancelled = true;
}

void World::RunCoroutines() {
    // Sequences started during this loop have already run their first stretch, so they are left
    // for the next frame.
    for (size_t i = 0, n = coroutines_.size(); i < n; ++i) {
        std::shared_ptr<CoroutineState> s = coroutines_[i];
        if (s->cancelled || s->finished || s->running) continue;
        bool ready = false;
        switch (s->wait) {
            case WaitKind::Seconds: ready = time_ + kTimeTolerance >= s->until; break;
            // A wait begun in frame 7 is ready in frame 8, not later in the same frame.
            case WaitKind::NextFrame: ready = frame_ > s->frame; break;
            case WaitKind::Condition: ready = s->condition && s->condition(); break;
            case WaitKind::Async: ready = !s->async || s->async->isDone; break;
            case WaitKind::Child: ready = !s->child || s->child->finished; break;
            case WaitKind::None: ready = false; break;
        }
        if (ready) Resume(s);
    }
    SweepCoroutines();
}

void World::SweepCoroutines() {
    // A child that ends with its parent's owner is cancelled with it; frames are destroyed here,
    // never while they run.
    std::vector<std::shared_ptr<CoroutineState>> keep;
    keep.reserve(coroutines_.size());
    for (auto& s : coroutines_) {
        // A sequence cancelled while its body is running is kept, and a later sweep frees it.
        if ((s->finished || s->cancelled) && !s->running) {
            if (s->handle) {
                auto h = s->handle;
                // The state gives up its handle before the frame is destroyed, so anyone still
                // holding the state finds no frame to resume.
                s->handle = {};
                h.promise().state.reset();
                h.destroy();
            }
        } else {
            keep.push_back(s);
        }
    }
    coroutines_.swap(keep);
}

// ---------------------------------------------------------------- scenes

void World::LoadBuildList() {
    // Position in this list is the build index that LoadScene accepts. The old list is dropped
    // first, so an error partway leaves only the entries read so far.
    build_.clear();
    auto& db = AssetDatabase::Instance();
    json doc = db.ReadJson("build.json");
    if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array())
        throw LoadError(db.FullPath("build.json") + ": scenes: expected an array of scene files");
    for (auto& f : doc["scenes"]) {
        BuildEntry e;
        // {"file": ..., "name": ...} names the scene without reading its file.
        if (f.is_object() && f.contains("file") && f["file"].is_string() && f.contains("name") &&
            f["name"].is_string() && f.size() == 2) {
            e.file = f["file"].get<std::string>();
            e.name = f["name"].get<std::string>();
            build_.push_back(e);
            continue;
        }
        if (!f.is_string()) throw LoadError(db.FullPath("build.json") + ": scenes: expected file names");
        e.file = f.get<std::string>();
        // The name is the file's "scene" key; a broken file is only reported when it is loaded.
        std::string stem = e.file.substr(e.file.find_last_of('/') + 1);
        // "scenes/level1.json" becomes "level1"; this name stands unless the file supplies its
        // own.
        e.name = stem.substr(0, stem.rfind('.'));
        try {
            json sc = db.ReadJson(e.file);
            if (sc.is_object() && sc.contains("scene") && sc["scene"].is_string()) e.name = sc["scene"];
        } catch (const std::exception&) {
        }
        build_.push_back(e);
    }
}

// With duplicate names the first entry wins; -1 means the name is not listed.
int World::SceneIndex(const std::string& name) const {
    for (size_t i = 0; i < build_.size(); ++i)
        if (build_[i].name == name) return static_cast<int>(i);
    return -1;
}

bool World::LoadScene(const std::string& name) {
    int i = SceneIndex(name);
    if (i < 0) {
        Log::line("Scene '" + name +
                  "' couldn't be loaded because it has not been added to the build settings or the AssetBundle "
                  "has not been loaded.");
        return false;
    }
    // Only records the request. The change happens at the end of the frame, and a later request in
    // the same frame replaces this one.
    pendingScene_ = i;
    return true;
}

bool World::LoadScene(int index) {
    if (index < 0 || index >= static_cast<int>(build_.size())) {
        Log::line("Scene with build index " + std::to_string(index) + " couldn't be loaded: no such scene.");
        return false;
    }
    pendingScene_ = index;
    return true;
}

std::shared_ptr<SceneLoadOperation> World::LoadSceneAsync(const std::string& name) {
    int i = SceneIndex(name);
    if (i < 0) {
        Log::line("Scene '" + name +
                  "' couldn't be loaded because it has not been added to the build settings or the AssetBundle "
                  "has not been loaded.");
        return nullptr;
    }
    auto op = std::make_shared<SceneLoadOperation>();
    op->sceneIndex = i;
    op->progress = 0;
    // The file is read and parsed on a worker meanwhile; the frame that activates the scene only
    // builds it. A parse error comes back through the future as the same load error.
    const std::string file = build_[i].file;
    // The lambda holds its own copy of the path, so the worker does not touch build_ while the
    // main thread may change it.
    op->parsed = std::async(std::launch::async, [file] { return AssetDatabase::Instance().ReadJson(file); });
    asyncLoads_.push_back(op);
    return op;
}

void World::AdvanceAsyncLoads() {
    // Progress 0 when started, then 0.3 more each frame; held at 0.9 until activation is allowed.
    for (auto& op : asyncLoads_) {
        // The small margins keep float rounding from repeating a stage. A load requested during
        // frame N shows 0.3, 0.6 and 0.9 in the next three frames and can activate at the end of
        // the third.
        if (op->progress < 0.6f - 1e-4f)
            op->progress = op->progress < 0.3f - 1e-4f ? 0.3f : 0.6f;
        else
            op->progress = 0.9f;
    }
}

void World::ApplySceneChange() {
    int target = pendingScene_;
    // Cleared before building, so a load requested by the new scene's own created steps is kept
    // for the next frame.
    pendingScene_ = -1;
    std::shared_ptr<SceneLoadOperation> completed;
    for (auto it = asyncLoads_.begin(); it != asyncLoads_.end(); ++it) {
        // At most one asynchronous load completes per frame. When one does, an immediate request
        // from the same frame is dropped.
        if ((*it)->progress >= 0.9f && (*it)->allowSceneActivation) {
            completed = *it;
            asyncLoads_.erase(it);
            break;
        }
    }
    if (completed) {
        if (BuildAndReplace(completed->sceneIndex, &completed->parsed)) {
            completed->progress = 1;
        }
        // Set on failure too, so sequences waiting on the load continue; progress then stays at
        // 0.9.
        completed->isDone = true;
        return;
    }
    if (target >= 0) BuildAndReplace(target);
}

bool World::ReplaceSceneNow(int index) {
    // A load between frames supersedes an immediate load requested before it.
    pendingScene_ = -1;
    // Acts at once rather than at the end of a frame, and leaves asynchronous loads in progress
    // alone.
    return BuildAndReplace(index);
}

bool World::BuildAndReplace(int index, std::future<nlohmann::json>* parsed) {
    if (index < 0 || index >= static_cast<int>(build_.size())) return false;
    std::vector<std::unique_ptr<SceneObject>> built;
    std::string name;
    try {
        if (parsed && parsed->valid()) {
            // Waits here if the worker has not finished, since progress counts frames, not
            // parsing. An error from the worker is thrown again at this point and caught below.
            const json doc = parsed->get();
            auto& db = AssetDatabase::Instance();
            built = SceneBuilder::BuildScene(doc, db.FullPath(build_[index].file), name);
        } else {
            built = SceneBuilder::BuildSceneFile(build_[index].file, name);
        }
    } catch (const std::exception& e) {
        // The new scene is built before the old one is touched, so a failed load leaves the
        // current scene running.
        lastLoadError_ = e.what();
        Log::line(lastLoadError_);
        return false;
    }
    std::vector<SceneObject*> old;
    for (auto& r : roots_)
        if (!r->dontDestroy_) old.push_back(r.get());
    // The old scene goes first, so its disabled and destroyed steps run before any new root is in
    // the world.
    DestroyBatch(old, {});
    activeScene_ = name;
    activeIndex_ = index;
    std::vector<SceneObject*> fresh;
    // All roots are linked in before Activate, so the first created step can already find the rest
    // of the scene.
    for (auto& b : built) fresh.push_back(AddRoot(std::move(b)));
    Activate(fresh);
    if (hooks.sceneChanged) hooks.sceneChanged();
    return true;
}

}  // namespace kx
