// Deferred destruction, weak handles, objects that survive scene loads, and lookups.
#include <gmock/gmock.h>

#include "support/SceneTest.h"

using namespace kx;
using kxtest::SceneTest;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

namespace {

// Fixture with a small tree: P holds K1 and K2, K2 holds G, and Other is a second root. Each
// carries a Recorder, K2's being disabled. Tests that must act in the middle of a frame hook
// Other's Recorder, which lies outside P's tree, and then read the recorded lines for which
// messages came and in what order.
class Destruction : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        Load({{"scene", "T"},
              {"objects",
               {{{"name", "P"},
                 {"components", {{{"type", "Recorder"}}}},
                 {"children",
                  {{{"name", "K1"}, {"components", {{{"type", "Recorder"}}}}},
                   {{"name", "K2"},
                    {"components", {{{"type", "Recorder"}, {"enabled", false}}}},
                    {"children", {{{"name", "G"}, {"components", {{{"type", "Recorder"}}}}}}}}}}},
                {{"name", "Other"}, {"components", {{{"type", "Recorder"}}}}}}}});
        // One frame gets the creation messages out of the way; the log is then emptied so that a
        // test sees just what it causes itself.
        Frames(1);
        Recorder::Lines().clear();
    }
};

TEST_F(Destruction, DestroyWaitsForTheEndOfTheFrameThenDisablesAndDestroysTheWholeTree) {
    SceneObject* p = SceneObject::Find("/P");
    // Handles of several kinds and depths: the root object, a grandchild, a behaviour and a
    // Transform. Destroying P alone must turn all of them null.
    Ref<SceneObject> pRef(p), gRef(SceneObject::Find("/P/K2/G"));
    Ref<Recorder> k1(Rec("/P/K1"));
    Ref<Transform> gT(&SceneObject::Find("/P/K2/G")->transform());
    bool seenAfterDestroyCall = false;
    Hook("Other.Update", [&](Recorder&) {
        SceneObject::Destroy(p);
        seenAfterDestroyCall = SceneObject::Find("/P/K1") != nullptr && pRef && p->destroyPending();
    });
    // The hook has to go within this same frame. It holds the raw pointer p, and the two further
    // frames at the end of the test would pass it to Destroy after P is gone.
    Hook("Other.LateUpdate", [&](Recorder&) { Recorder::Hooks().erase("Other.Update"); });
    Frames(1);
    EXPECT_TRUE(seenAfterDestroyCall) << "still there until the end of the frame";
    // The doomed objects still get the rest of their frame.
    EXPECT_GE(IndexOf("P.LateUpdate"), 0);
    // G is two levels below the destroyed object and OnGUI comes after Update, so a pending
    // destroy must not cut descendants out of the later phases either.
    EXPECT_GE(IndexOf("G.OnGUI"), 0);
    // Disabled (enabled behaviours only), then destroyed, children included; K2's disabled
    // behaviour was created, so it is destroyed too.
    EXPECT_THAT(Recorder::Lifecycle(),
                ElementsAre("P.OnDisable", "K1.OnDisable", "G.OnDisable", "P.OnDestroy", "K1.OnDestroy",
                            "K2.OnDestroy", "G.OnDestroy"));
    EXPECT_EQ(SceneObject::Find("/P"), nullptr);
    EXPECT_FALSE(pRef);
    EXPECT_FALSE(gRef);
    EXPECT_FALSE(k1);
    EXPECT_FALSE(gT);
    EXPECT_TRUE(pRef == nullptr);
    EXPECT_EQ(World::Current().roots().size(), 1u);
    Recorder::Lines().clear();
    Frames(2);
    // One line for each of the two frames, both from Other: nothing in the destroyed tree is still
    // being updated.
    EXPECT_THAT(Recorder::Matching(".Update"), ElementsAre("Other.Update", "Other.Update"));
}

TEST_F(Destruction, NeverCreatedObjectsAreDestroyedWithoutMessages) {
    SceneObject::Find("/P/K1")->SetActive(false);
    auto* inactive = SceneObject::Create("Inactive");
    // Deactivated before the Recorder is added, so that behaviour is never created in the sense of
    // receiving Awake. With the two steps swapped it could get messages and the empty list below
    // would not hold.
    inactive->SetActive(false);
    inactive->AddComponent<Recorder>();
    Recorder::Lines().clear();
    SceneObject::Destroy(inactive);
    Frames(1);
    EXPECT_THAT(Recorder::Lifecycle(), ElementsAre());
    EXPECT_EQ(SceneObject::Find("/Inactive"), nullptr);
}

// Covers an object queued before its parent, the parent queued twice, and a grandchild queued
// after the parent that already takes it along. The end of the frame must handle each object once
// whatever the order of the calls.
TEST_F(Destruction, DestroyingTwiceOrParentAndChildTogetherDestroysOnce) {
    SceneObject::Destroy(SceneObject::Find("/P/K1"));
    SceneObject::Destroy(SceneObject::Find("/P"));
    SceneObject::Destroy(SceneObject::Find("/P"));
    SceneObject::Destroy(SceneObject::Find("/P/K2/G"));
    Frames(1);
    EXPECT_EQ(Recorder::Matching("P.OnDestroy").size(), 1u);
    EXPECT_EQ(Recorder::Matching("K1.OnDestroy").size(), 1u);
    EXPECT_EQ(Recorder::Matching("G.OnDestroy").size(), 1u);
}

TEST_F(Destruction, ComponentDestroyRemovesOnlyThatComponent) {
    auto* other = SceneObject::Find("/Other");
    // A second component on the same object, which must outlive the Recorder's removal.
    auto* extra = other->AddComponent<Quiet>();
    Ref<Quiet> extraRef(extra);
    Ref<Recorder> rec(other->GetComponent<Recorder>());
    SceneObject::Destroy(rec.get());
    SceneObject::Destroy(rec.get());  // twice in one frame
    Frames(1);
    EXPECT_FALSE(rec);
    EXPECT_TRUE(extraRef);
    EXPECT_EQ(other->GetComponent<Recorder>(), nullptr);
    EXPECT_THAT(Recorder::Lifecycle(), ElementsAre("Other.OnDisable", "Other.OnDestroy"));
    // Destroying a component and its object in the same frame.
    SceneObject::Destroy(extra);
    // The object takes its components with it, so extra is reached twice in one flush: by its own
    // request and through its owner.
    SceneObject::Destroy(other);
    Frames(1);
    EXPECT_FALSE(extraRef);
    EXPECT_EQ(SceneObject::Find("/Other"), nullptr);
}

TEST_F(Destruction, DestroyCallbacksMayDestroyMore) {
    // This request arrives while the end-of-frame destruction is already running. Since just one
    // frame is run, P's whole tree must go in that same pass and not wait for the next frame.
    Hook("Other.OnDestroy", [](Recorder&) { SceneObject::Destroy(SceneObject::Find("/P")); });
    SceneObject::Destroy(SceneObject::Find("/Other"));
    Frames(1);
    EXPECT_TRUE(World::Current().roots().empty());
    EXPECT_GE(IndexOf("G.OnDestroy"), 0);
}

// The counts rely on a frame step of about 0.02: four frames give 0.08, short of the 0.1 delay,
// and the fifth reaches it. The 20 frames at time scale 0 would add 0.4 if real time were counted,
// so they show that the delay follows game time.
TEST_F(Destruction, DestroyAfterACountsScaledTime) {
    Ref<SceneObject> other(SceneObject::Find("/Other"));
    SceneObject::Destroy(other.get(), 0.1f);
    Frames(4);
    EXPECT_TRUE(other);
    World::Current().SetTimeScale(0);
    Frames(20);
    EXPECT_TRUE(other) << "time scale 0 holds it";
    World::Current().SetTimeScale(1);
    Frames(1);
    EXPECT_FALSE(other) << "destroyed at the end of the frame whose game time reaches 0.1";
}

TEST_F(Destruction, DestroyedBehavioursTimedCallsEnd) {
    auto* other = Rec("/Other");
    other->InvokeRepeating("Tick", 0, 0.02f);
    Frames(1);
    SceneObject::Destroy(other->gameObject());
    Frames(1);
    // Drops the ticks recorded while the behaviour was alive; a Tick line from here on could come
    // only from a timer that outlived its owner.
    Recorder::Lines().clear();
    Frames(3);
    EXPECT_EQ(IndexOf("Other.Tick"), -1);
}

// A batch that takes every other child and every other root leaves the rest where they were,
// in their order, and a timed call that a dying behaviour starts while being disabled never runs.
TEST_F(Destruction, ABatchOfSiblingsAndRootsLeavesTheOthersInOrder) {
    // P starts with K1 and K2 and gains C0 to C5, while the roots P and Other gain R0 to R5.
    // Numbers 0, 2 and 4 are then destroyed along with K1 and Other, so the gaps fall at the
    // front, in the middle and next to survivors of both lists.
    auto* p = SceneObject::Find("/P");
    for (int i = 0; i < 6; ++i) {
        auto* c = SceneObject::Create("C" + std::to_string(i));
        // Create makes a root object; setting the parent moves it under P, so the C objects do not
        // show up among the roots checked below.
        c->transform().SetParent(&p->transform());
        SceneObject::Create("R" + std::to_string(i));
    }
    // The call is scheduled with no delay from inside the destruction, after any timers cancelled
    // earlier would have gone, so it must be dropped as well.
    Hook("Other.OnDisable", [](Recorder& r) { r.Invoke("Tick", 0); });
    for (int i = 0; i < 6; i += 2) {
        SceneObject::Destroy(SceneObject::Find("/P/C" + std::to_string(i)));
        SceneObject::Destroy(SceneObject::Find("/R" + std::to_string(i)));
    }
    SceneObject::Destroy(SceneObject::Find("/Other"));
    SceneObject::Destroy(SceneObject::Find("/P/K1"));
    Frames(1);
    std::vector<std::string> children, roots;
    for (auto& c : p->children()) children.push_back(c->name());
    for (auto& r : World::Current().roots()) roots.push_back(r->name());
    EXPECT_THAT(children, ElementsAre("K2", "C1", "C3", "C5"));
    EXPECT_THAT(roots, ElementsAre("P", "R1", "R3", "R5"));
    // Closing the gaps in the child list must leave each survivor's link to its parent intact.
    for (auto& c : p->children()) EXPECT_EQ(c->transform().parent(), &p->transform());
    Recorder::Lines().clear();
    Frames(3);
    EXPECT_EQ(IndexOf("Other.Tick"), -1);
}

TEST_F(Destruction, HandlesCompareByTarget) {
    Ref<SceneObject> a(SceneObject::Find("/P")), b(SceneObject::Find("/P")), none;
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(none);
    EXPECT_TRUE(none == nullptr);
    // A handle to a derived type converts to a handle to its base and keeps its target.
    Ref<Component> asBase = Ref<Recorder>(Rec("/P"));
    EXPECT_EQ(asBase.get(), static_cast<Component*>(Rec("/P")));
}

// ---------------------------------------------------------------- scene loads

class SceneLoads : public SceneTest {};

// Scene First has the roots A and B, with B1 under B, and scene Second has C. A and B1 are marked
// to survive, so the change should destroy B alone.
TEST_F(SceneLoads, SurvivorsAreKeptAndEverythingElseIsDestroyed) {
    ASSERT_TRUE(World::Current().ReplaceSceneNow(World::Current().SceneIndex("First")));
    // Lets First's behaviours be created, so that B has something to disable and destroy and the
    // survivors have nothing left to start.
    Frames(1);
    SceneObject::DontDestroyOnLoad(SceneObject::Find("/A"));
    // A child marked to survive moves to the root first.
    SceneObject::DontDestroyOnLoad(SceneObject::Find("/B/B1"));
    EXPECT_EQ(SceneObject::Find("/B1")->parent(), nullptr);
    Ref<SceneObject> b(SceneObject::Find("/B"));
    Recorder::Lines().clear();
    ASSERT_TRUE(SceneManager::LoadScene("Second"));
    EXPECT_EQ(SceneManager::ActiveSceneName(), "First") << "takes effect at the end of the frame";
    Frames(1);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Second");
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), 1);
    EXPECT_FALSE(b);
    EXPECT_NE(SceneObject::Find("/A"), nullptr);
    EXPECT_NE(SceneObject::Find("/B1"), nullptr);
    EXPECT_NE(SceneObject::Find("/C"), nullptr);
    // The old scene is torn down completely before the new one wakes. A is missing from the list
    // because a survivor gets no lifecycle message from the change, and C's Start comes a frame
    // later.
    EXPECT_THAT(Recorder::Lifecycle(),
                ElementsAre("B.OnDisable", "B.OnDestroy", "C.Awake", "C.OnEnable"));
    // Survivors go on without being created again.
    Recorder::Lines().clear();
    Frames(1);
    EXPECT_THAT(Recorder::Matching("Start"), ElementsAre("C.Start"));
    EXPECT_GE(IndexOf("A.Update"), 0);
    // And they survive the next load too; loading by index works the same.
    ASSERT_TRUE(SceneManager::LoadScene(0));
    Frames(1);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "First");
    EXPECT_NE(SceneObject::Find("/A"), nullptr);
    EXPECT_EQ(SceneObject::Find("/C"), nullptr);
}

// An unknown name and an index out of range are both refused at the call, by false or by a null
// operation. The frames that follow check that nothing was queued in spite of that.
TEST_F(SceneLoads, UnknownSceneIsRefusedWithALogLineAndNothingChanges) {
    ASSERT_TRUE(World::Current().ReplaceSceneNow(0));
    Frames(1);
    Recorder::Lines().clear();
    EXPECT_FALSE(SceneManager::LoadScene("Nowhere"));
    EXPECT_TRUE(Logged("Nowhere"));
    EXPECT_FALSE(SceneManager::LoadScene(99));
    EXPECT_TRUE(Logged("99"));
    EXPECT_EQ(SceneManager::LoadSceneAsync("Nowhere"), nullptr);
    Frames(5);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "First");
    EXPECT_THAT(Recorder::Lifecycle(), ElementsAre());
    EXPECT_FALSE(World::Current().asyncLoadsPending());
}

// One timetable for an asynchronous load. Frames count from 1, so progress[0] is the value after
// the first frame. The list must run at least one frame past doneAfterFrame, because the waiting
// coroutine resumes only then.
struct AsyncCase {
    const char* name;
    bool hold;
    int allowInFrame;  // held: the frame in whose Update activation is allowed
    std::vector<float> progress;  // after frame 1, 2, ...
    int doneAfterFrame;
};

class AsyncLoads : public SceneTest, public ::testing::WithParamInterface<AsyncCase> {};

TEST_P(AsyncLoads, ProgressAndCompletion) {
    const auto& c = GetParam();
    ASSERT_TRUE(World::Current().ReplaceSceneNow(0));
    auto* a = SceneObject::Find("/A");
    // A carries both the Update hook and the waiting coroutine, so it has to outlive First;
    // otherwise neither would be there once Second is active.
    SceneObject::DontDestroyOnLoad(a);
    auto op = SceneManager::LoadSceneAsync("Second");
    ASSERT_NE(op, nullptr);
    EXPECT_FLOAT_EQ(op->progress, 0);
    EXPECT_FALSE(op->isDone);
    if (c.hold) op->allowSceneActivation = false;
    auto* rec = a->GetComponent<Recorder>();
    rec->StartCoroutine(rec->WaitLoad(op));
    int frame = 0;
    Hook("A.Update", [&](Recorder&) {
        if (c.hold && frame == c.allowInFrame) op->allowSceneActivation = true;
    });
    for (size_t i = 0; i < c.progress.size(); ++i) {
        // Raised before the frame runs, so the hook sees the number of the frame it is in and can
        // compare it with allowInFrame.
        ++frame;
        Frames(1);
        EXPECT_NEAR(op->progress, c.progress[i], 1e-6) << "after frame " << frame;
        EXPECT_EQ(op->isDone, frame >= c.doneAfterFrame) << "after frame " << frame;
        EXPECT_EQ(SceneManager::ActiveSceneName(), frame >= c.doneAfterFrame ? "Second" : "First")
            << "after frame " << frame;
    }
    // The waiting sequence resumes in the frame after completion (the load ends the frame).
    EXPECT_EQ(Recorder::Matching("A.loaded").size(), 1u);
}

// Progress climbs by 0.3 a frame. Unheld, the third frame goes straight to 1. Held until frame 5,
// it waits at 0.9 after frames 3 and 4 and completes at the end of frame 5. Permission given in
// frame 2 comes before the load is ready, so it costs no time and the result matches the default
// case.
INSTANTIATE_TEST_SUITE_P(
    Cases, AsyncLoads,
    ::testing::Values(AsyncCase{"Default", false, 0, {0.3f, 0.6f, 1, 1}, 3},
                      AsyncCase{"HeldThenAllowed", true, 5, {0.3f, 0.6f, 0.9f, 0.9f, 1, 1}, 5},
                      AsyncCase{"AllowedBeforeReady", true, 2, {0.3f, 0.6f, 1, 1}, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneLoads, HeldLoadStaysAtNinetyPercent) {
    ASSERT_TRUE(World::Current().ReplaceSceneNow(0));
    auto op = SceneManager::LoadSceneAsync("Second");
    op->allowSceneActivation = false;
    // Unheld, this load would be done after three frames, so 50 show that waiting alone never
    // activates the scene.
    Frames(50);
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    EXPECT_FALSE(op->isDone);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "First");
    op->allowSceneActivation = true;  // between frames: completes at the end of the next one
    EXPECT_EQ(SceneManager::ActiveSceneName(), "First");
    Frames(1);
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Second");
}

// ---------------------------------------------------------------- lookups

class Lookups : public SceneTest {
protected:
    // The tree sets traps for the lookups. Two roots are named Root, and only the second has Twin.
    // Hidden is inactive, which also makes its child Deep inactive in the hierarchy although Deep
    // is not switched off itself. The Quiet values 1, 2 and 3 tell which object a component came
    // from.
    void SetUp() override {
        SceneTest::SetUp();
        Load({{"scene", "T"},
              {"objects",
               {{{"name", "Root"},
                 {"tag", "Enemy"},
                 {"components", {{{"type", "Quiet"}, {"fields", {{"value", 1}}}}}},
                 {"children",
                  {{{"name", "Hidden"},
                    {"active", false},
                    {"tag", "Enemy"},
                    {"components", {{{"type", "Quiet"}, {"fields", {{"value", 2}}}}}},
                    {"children", {{{"name", "Deep"}, {"tag", "Enemy"}, {"components", {{{"type", "Recorder"}}}}}}}},
                   {{"name", "Shown"}, {"tag", "Enemy"}, {"components", {{{"type", "Quiet"}, {"fields", {{"value", 3}}}}}}}}}},
                {{"name", "Root"}, {"children", {{{"name", "Twin"}}}}},
                {{"name", "Player"}, {"tag", "Player"}}}}});
    }
};

TEST_F(Lookups, ByTagAndByTypeSeeActiveObjectsOnly) {
    auto enemies = SceneObject::FindGameObjectsWithTag("Enemy");
    std::vector<std::string> names;
    for (auto* e : enemies) names.push_back(e->name());
    EXPECT_THAT(names, ElementsAre("Root", "Shown"));
    EXPECT_EQ(SceneObject::FindWithTag("Player")->name(), "Player");
    EXPECT_EQ(SceneObject::FindWithTag("Nobody"), nullptr);
    std::vector<int> values;
    for (auto* q : SceneObject::FindObjectsOfType<Quiet>()) values.push_back(q->value);
    EXPECT_THAT(values, ElementsAre(1, 3));
    EXPECT_EQ(SceneObject::FindObjectOfType<Recorder>(), nullptr);
    // Activating Hidden brings Deep back too, so the tag search rises from two objects to four and
    // Deep's Recorder is found.
    SceneObject::Find("/Root/Hidden")->SetActive(true);
    EXPECT_NE(SceneObject::FindObjectOfType<Recorder>(), nullptr);
    EXPECT_EQ(SceneObject::FindGameObjectsWithTag("Enemy").size(), 4u);
}

TEST_F(Lookups, ByNameAndPathSeeInactiveObjectsAndTakeTheFirstMatch) {
    EXPECT_EQ(SceneObject::Find("/Root/Hidden/Deep")->name(), "Deep");
    EXPECT_EQ(SceneObject::Find("Deep")->name(), "Deep");
    EXPECT_EQ(SceneObject::Find("/Root/Twin")->name(), "Twin") << "a later root of the same name";
    EXPECT_EQ(SceneObject::Find("/Root/Nope"), nullptr);
    // An empty name or a bare slash names no object, so the result is null and not some first
    // root.
    EXPECT_EQ(SceneObject::Find(""), nullptr);
    EXPECT_EQ(SceneObject::Find("/"), nullptr);
    auto& t = SceneObject::Find("/Root")->transform();
    // Hidden counts although it is inactive, which makes Shown child 1. Indexes outside 0 to 1
    // give null.
    EXPECT_EQ(t.childCount(), 2);
    EXPECT_EQ(t.GetChild(1)->gameObject()->name(), "Shown");
    EXPECT_EQ(t.GetChild(2), nullptr);
    EXPECT_EQ(t.GetChild(-1), nullptr);
}

TEST_F(Lookups, ComponentsOnTheObjectInTheParentChainAndInActiveDescendants) {
    auto* root = SceneObject::Find("/Root");
    auto* deep = SceneObject::Find("/Root/Hidden/Deep");
    // Deep has no Quiet, so the search climbs and stops at the nearest one, on Hidden. Getting 2
    // and not Root's 1 also shows that an inactive parent is not skipped.
    EXPECT_EQ(deep->GetComponentInParent<Quiet>()->value, 2);
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(), nullptr) << "Deep is inactive in the hierarchy";
    EXPECT_NE(root->GetComponentInChildren<Recorder>(true), nullptr);
    std::vector<int> values;
    for (auto* q : root->GetComponentsInChildren<Quiet>()) values.push_back(q->value);
    // The search includes the object it starts from, hence the 1; Hidden's 2 is left out as
    // inactive.
    EXPECT_THAT(values, ElementsAre(1, 3));
    EXPECT_EQ(root->GetComponent("Quiet"), root->GetComponent<Quiet>());
    EXPECT_EQ(root->GetComponent("Behaviour"), root->GetComponent<Quiet>()) << "by base type name";
    EXPECT_EQ(root->GetComponent("NoSuchType"), nullptr);
}

}  // namespace
