// Lifecycle and frame order of behaviours: created/enabled on load, first-frame steps, the phases
// of one frame, and objects created in the middle of a frame.
#include <gmock/gmock.h>

#include "support/SceneTest.h"

using namespace kx;
using kxtest::SceneTest;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

class Lifecycle : public SceneTest {};

// The order is depth first: each object gets Awake and OnEnable as a pair before the next one is
// touched, and a parent comes before its children. B1 therefore precedes C, although C is a root.
TEST_F(Lifecycle, LoadRunsCreatedAndEnabledForEveryObjectInHierarchyOrderBeforeAnyStart) {
    Load({{"scene", "T"},
          {"objects",
           {{{"name", "A"}, {"components", {{{"type", "Recorder"}}}}},
            {{"name", "B"},
             {"components", {{{"type", "Recorder"}}}},
             {"children", {{{"name", "B1"}, {"components", {{{"type", "Recorder"}}}}}}}},
            {{"name", "C"}, {"components", {{{"type", "Recorder"}}}}}}}});
    EXPECT_THAT(Recorder::Lines(), ElementsAre("A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable", "B1.Awake",
                                               "B1.OnEnable", "C.Awake", "C.OnEnable"));
    Frames(1);
    EXPECT_THAT(Recorder::Matching("Start"), ElementsAre("A.Start", "B.Start", "B1.Start", "C.Start"));
    // All first-frame steps of the frame come before any physics step or every-frame call.
    int lastStart = IndexOf("C.Start");
    // IndexOf gives -1 for a line that was never logged, so this check also fails if one of the
    // calls did not happen.
    for (auto line : {"A.FixedUpdate", "A.Update", "B1.FixedUpdate", "C.Update"}) EXPECT_GT(IndexOf(line), lastStart) << line;
}

TEST_F(Lifecycle, EveryObjectOfALoadIsFindableFromTheFirstCreatedStep) {
    // A's created step looks up C, which comes later in the file.
    std::string seen;
    // The hook must be in place before the load, because Awake runs inside it. A string tells
    // three outcomes apart: "found", "missing", and empty if the hook never ran.
    Hook("A.Awake", [&](Recorder&) { seen = SceneObject::Find("/C") ? "found" : "missing"; });
    LoadRecorders({"A", "B", "C"});
    EXPECT_EQ(seen, "found");
}

// onLoad is the complete log right after loading. afterFrame is just what the first frame adds,
// because the test clears the log in between.
struct EnabledCase {
    const char* name;
    bool objectActive;
    bool componentEnabled;
    std::vector<std::string> onLoad;
    std::vector<std::string> afterFrame;
};

class LifecycleFlags : public SceneTest, public ::testing::WithParamInterface<EnabledCase> {};

TEST_P(LifecycleFlags, CreatedEnabledAndFirstFrameFollowTheFlags) {
    const auto& c = GetParam();
    Load({{"scene", "T"},
          {"objects",
           {{{"name", "X"},
             {"active", c.objectActive},
             {"components", {{{"type", "Recorder"}, {"enabled", c.componentEnabled}}}}}}}});
    EXPECT_THAT(Recorder::Lines(), ElementsAreArray(c.onLoad));
    // Without this the load lines would show up again in the comparison with afterFrame.
    Recorder::Lines().clear();
    Frames(1);
    EXPECT_THAT(Recorder::Lines(), ElementsAreArray(c.afterFrame));
}

// Both flags must be true for frame calls, but they act differently: with the object active, a
// disabled component still gets Awake, while an inactive object holds back even that.
INSTANTIATE_TEST_SUITE_P(
    Cases, LifecycleFlags,
    ::testing::Values(
        EnabledCase{"ActiveEnabled", true, true, {"X.Awake", "X.OnEnable"},
                    {"X.Start", "X.FixedUpdate", "X.Update", "X.LateUpdate", "X.OnGUI"}},
        // A disabled behaviour is still created, but gets no enabled step and no frame calls.
        EnabledCase{"ActiveDisabled", true, false, {"X.Awake"}, {}},
        // An inactive object is not created at all until it is first active.
        EnabledCase{"InactiveEnabled", false, true, {}, {}},
        EnabledCase{"InactiveDisabled", false, false, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Lifecycle, EnablingLaterRunsEnabledThenFirstFrameOnTheNextFrame) {
    Load({{"scene", "T"}, {"objects", {{{"name", "X"}, {"components", {{{"type", "Recorder"}, {"enabled", false}}}}}}}});
    Frames(2);
    // OnEnable runs inside SetEnabled, not at the next frame, so the log already has it on the
    // next line.
    Rec("/X")->SetEnabled(true);
    EXPECT_THAT(Recorder::Lines(), ElementsAre("X.Awake", "X.OnEnable"));
    Frames(1);
    // Index 2 comes straight after Awake (0) and OnEnable (1). This also shows that the two frames
    // spent disabled logged nothing.
    EXPECT_EQ(IndexOf("X.Start"), 2);
    // Disabling and enabling again never repeats created or first frame.
    Rec("/X")->SetEnabled(false);
    // Turning it off and on adds one OnDisable and a second OnEnable, the first being from the
    // earlier SetEnabled(true). Awake and Start stay at one each for the life of the component.
    Rec("/X")->SetEnabled(true);
    Frames(1);
    EXPECT_EQ(Recorder::Matching("Awake").size(), 1u);
    EXPECT_EQ(Recorder::Matching("Start").size(), 1u);
    EXPECT_EQ(Recorder::Matching("OnEnable").size(), 2u);
    EXPECT_EQ(Recorder::Matching("OnDisable").size(), 1u);
}

// K2 has its own active flag off, so activating P creates P and K1 and leaves K2 without an Awake.
TEST_F(Lifecycle, ActivatingAnInactiveParentCreatesItsChildrenInOrder) {
    Load({{"scene", "T"},
          {"objects",
           {{{"name", "P"},
             {"active", false},
             {"components", {{{"type", "Recorder"}}}},
             {"children",
              {{{"name", "K1"}, {"components", {{{"type", "Recorder"}}}}},
               {{"name", "K2"}, {"active", false}, {"components", {{{"type", "Recorder"}}}}}}}}}}});
    EXPECT_TRUE(Recorder::Lines().empty());
    SceneObject::Find("/P")->SetActive(true);
    EXPECT_THAT(Recorder::Lines(), ElementsAre("P.Awake", "P.OnEnable", "K1.Awake", "K1.OnEnable"));
    SceneObject::Find("/P")->SetActive(false);
    // Deactivation also goes from parent to child, and K2 gets no OnDisable because it was never
    // enabled.
    EXPECT_THAT(Recorder::Matching("OnDisable"), ElementsAre("P.OnDisable", "K1.OnDisable"));
    // Switching off the parent changes what the child is in the hierarchy but not the child's own
    // flag, which is why K1 comes back when P is activated again.
    EXPECT_FALSE(SceneObject::Find("/P/K1")->activeInHierarchy());
    EXPECT_TRUE(SceneObject::Find("/P/K1")->activeSelf());
}

TEST_F(Lifecycle, FrameRunsItsPhasesInOrder) {
    // A reference to the Recorder's own log, not a copy. The world's hooks write to the same list
    // as the behaviours, so one sequence shows how the two interleave.
    std::vector<std::string>& log = Recorder::Lines();
    auto& hooks = World::Current().hooks;
    hooks.sampleInput = [&] { log.push_back("input"); };
    hooks.physicsStep = [&](float) { log.push_back("physics"); };
    hooks.render = [&] { log.push_back("render"); };
    hooks.beginGui = [&] { log.push_back("beginGui"); };
    hooks.endGui = [&] { log.push_back("endGui"); };
    hooks.endFrame = [&] { log.push_back("endFrame"); };
    LoadRecorders({"A", "Doomed"});
    // Three requests made in Start that take effect at different points of the same frame. The
    // zero-delay Invoke runs after every Update, the coroutine logs its wait at once and resumes
    // after that timed call, and Destroy is put off: Doomed still gets all its calls up to OnGUI
    // and is taken down after endGui.
    Hook("A.Start", [](Recorder& r) {
        r.Invoke("Tick", 0);
        r.StartCoroutine(r.WaitSeconds(0));
        SceneObject::Destroy(SceneObject::Find("/Doomed"));
    });
    // The posted action runs later in this same frame, after the resumed coroutine and before
    // LateUpdate.
    Hook("A.Update", [&](Recorder&) {
        MainThreadQueue::main().post([&] { log.push_back("main-thread action"); });
        Recorder::Hooks().erase("A.Update");
    });
    // The scene change does not happen inside the call. Doomed.OnGUI still follows, pending
    // destructions are carried out, and then A is torn down and C from the new scene is created,
    // all before endFrame.
    Hook("A.OnGUI", [](Recorder&) { SceneManager::LoadScene("Second"); });
    // Drops the Awake and OnEnable lines of the load, so the expected list begins with the frame
    // itself.
    log.clear();
    Frames(1);
    EXPECT_THAT(log, ElementsAre("input", "A.Start", "A.wait 0.000000", "Doomed.Start", "A.FixedUpdate",
                                 "Doomed.FixedUpdate", "physics", "A.Update", "Doomed.Update", "A.Tick", "A.resumed",
                                 "main-thread action", "A.LateUpdate", "Doomed.LateUpdate", "render", "beginGui",
                                 "A.OnGUI", "Doomed.OnGUI", "endGui", "Doomed.OnDisable", "Doomed.OnDestroy",
                                 "A.OnDisable", "A.OnDestroy", "C.Awake", "C.OnEnable", "endFrame"));
    EXPECT_EQ(World::Current().activeSceneName(), "Second");
}

TEST_F(Lifecycle, SequencesResumeAfterTimedCallsAndBeforeAfterFrameCalls) {
    LoadRecorders({"A"});
    Hook("A.Start", [](Recorder& r) {
        r.StartCoroutine(r.WaitFrames(1));
        r.Invoke("Tick", 0.02f);
    });
    Frames(2);
    auto lines = Recorder::Lines();
    int tick = IndexOf("A.Tick"), resumed = IndexOf("A.frame 1");
    // Both lines must exist before their places are compared: a missing one is -1, which would
    // satisfy a less-than check or pick the wrong neighbour below.
    ASSERT_GE(tick, 0);
    ASSERT_GE(resumed, 0);
    EXPECT_LT(IndexOf("A.Update", IndexOf("A.Start") + 3), tick);
    EXPECT_LT(tick, resumed);
    // Nothing may come between the resumed sequence and LateUpdate, so the neighbouring line is
    // checked rather than just the order.
    EXPECT_EQ(lines[resumed + 1], "A.LateUpdate");
}

TEST_F(Lifecycle, PhysicsStepsFollowScaledTimeInFixedSteps) {
    int steps = 0;
    World::Current().hooks.physicsStep = [&](float dt) {
        // The step receives the fixed 0.02 s, not the frame's 0.05 s.
        EXPECT_FLOAT_EQ(dt, 0.02f);
        ++steps;
    };
    LoadRecorders({"A"});
    // 5 * 0.05 / 0.02 is 12.5, and the half step does not run.
    Frames(5, 0.05f);  // 0.25 s: 12 whole steps
    EXPECT_EQ(steps, 12);
    EXPECT_EQ(Recorder::Matching("FixedUpdate").size(), 12u);
    World::Current().SetTimeScale(0);
    Frames(10, 0.05f);
    EXPECT_EQ(steps, 12) << "time scale 0 runs no physics step";
    World::Current().SetTimeScale(2);
    Frames(1, 0.05f);
    // 0.05 s at scale 2 is 0.1 s, or five steps of 0.02, and 12 + 5 = 17. The ten frames at scale
    // 0 left no backlog to catch up on.
    EXPECT_EQ(steps, 17);
}

// Where an object is created in the frame, and what it gets in that frame.
struct CreatedDuring {
    const char* phase;  // the Recorder line whose hook creates the object
    bool startsThisFrame;
};

class CreatedDuringFrame : public SceneTest, public ::testing::WithParamInterface<CreatedDuring> {};

TEST_P(CreatedDuringFrame, FirstFrameStepComesBeforeItsFirstPhysicsStepAndEveryFrameCall) {
    LoadRecorders({"A"});
    // Start happens once, so for that phase the hook must be set before A's first frame. For the
    // others a frame is run first, to get A's own Start out of the way.
    if (std::string(GetParam().phase) != "Start") Frames(1);
    bool made = false;
    Hook(std::string("A.") + GetParam().phase, [&](Recorder&) {
        // The hook fires again in later frames and physics steps. Creating a second "New" would
        // break the count of one Start at the end.
        if (made) return;
        made = true;
        auto* o = SceneObject::Create("New");
        o->AddComponent<Recorder>();
    });
    // Tick is a timed call, not a phase that comes round by itself, so it has to be scheduled for
    // the hook to fire.
    if (std::string(GetParam().phase) == "Tick") Rec("/A")->Invoke("Tick", 0);
    Recorder::Lines().clear();
    Frames(1);
    ASSERT_TRUE(made);
    // Both sides are booleans, so a Start that comes too early fails just as one that is missing
    // does.
    EXPECT_EQ(IndexOf("New.Start") >= 0, GetParam().startsThisFrame);
    // Two more frames give an object made late in its frame time to pass through every phase.
    Frames(2);
    int start = IndexOf("New.Start");
    ASSERT_GE(start, 0);
    for (auto line : {"New.FixedUpdate", "New.Update", "New.LateUpdate", "New.OnGUI"}) {
        int at = IndexOf(line);
        ASSERT_GE(at, 0) << line;
        EXPECT_GT(at, start) << line;
    }
    EXPECT_EQ(Recorder::Matching("New.Start").size(), 1u);
}

// An object made in Start or FixedUpdate still starts in the current frame. From Update onwards
// the first-frame steps are over, and it waits for the next frame.
INSTANTIATE_TEST_SUITE_P(Phases, CreatedDuringFrame,
                         ::testing::Values(CreatedDuring{"Start", true}, CreatedDuring{"FixedUpdate", true},
                                           CreatedDuring{"Update", false}, CreatedDuring{"Tick", false},
                                           CreatedDuring{"LateUpdate", false}, CreatedDuring{"OnGUI", false}),
                         [](const auto& info) { return std::string(info.param.phase); });

TEST_F(Lifecycle, CreatedInAPhysicsStepStartsBeforeTheNextPhysicsStep) {
    LoadRecorders({"A"});
    bool made = false;
    Hook("A.FixedUpdate", [&](Recorder&) {
        if (made) return;
        made = true;
        SceneObject::Create("New")->AddComponent<Recorder>();
    });
    Frames(1, 0.06f);  // three physics steps in one frame
    // New is made during the first of the three steps and takes part from the second: A, then A
    // and New, then A and New.
    EXPECT_THAT(Recorder::Matching("FixedUpdate"),
                ElementsAre("A.FixedUpdate", "A.FixedUpdate", "New.FixedUpdate", "A.FixedUpdate", "New.FixedUpdate"));
    EXPECT_LT(IndexOf("New.Start"), IndexOf("New.FixedUpdate"));
}

TEST_F(Lifecycle, InstantiateRunsCreatedAndEnabledInsideTheCall) {
    LoadRecorders({"A"});
    Frames(1);
    // Loaded ahead of the hook, so the lines between "before" and "after" come from Instantiate
    // alone.
    auto tmpl = AssetDatabase::Instance().LoadTemplate("templates/Pair");
    SceneObject* copy = nullptr;
    Hook("A.Update", [&](Recorder& r) {
        // Update runs every frame, and a second copy would add another set of Pair and Kid lines.
        if (copy) return;
        r.Note("before");
        copy = SceneObject::Instantiate(*tmpl, Vector3(1, 2, 3), Quaternion::identity());
        r.Note("after");
    });
    Recorder::Lines().clear();
    Frames(1);
    ASSERT_NE(copy, nullptr);
    int before = IndexOf("A.before");
    // Six consecutive lines are compared, so nothing else may run between the two notes.
    EXPECT_THAT(std::vector<std::string>(Recorder::Lines().begin() + before, Recorder::Lines().begin() + before + 6),
                ElementsAre("A.before", "Pair.Awake", "Pair.OnEnable", "Kid.Awake", "Kid.OnEnable", "A.after"));
    // The copy was made during Update, after this frame's Start steps, so its own Start waits for
    // the next frame.
    EXPECT_EQ(IndexOf("Pair.Start"), -1);
    Frames(1);
    EXPECT_LT(IndexOf("Pair.Start"), IndexOf("Pair.FixedUpdate"));
    EXPECT_EQ(copy->transform().position(), Vector3(1, 2, 3));
}

TEST_F(Lifecycle, QuietBehavioursAreCreatedButNeverOnTheFrameLists) {
    Load({{"scene", "T"}, {"objects", {{{"name", "Q"}, {"components", {{{"type", "Quiet"}, {"fields", {{"value", 3}}}}}}}}}});
    Frames(3);
    auto* q = SceneObject::Find("/Q")->GetComponent<Quiet>();
    ASSERT_NE(q, nullptr);
    // The 3 comes from the scene's "fields" entry and must survive three frames unchanged.
    EXPECT_EQ(q->value, 3);
    EXPECT_TRUE(q->isActiveAndEnabled());
}

TEST_F(Lifecycle, SendMessageCallsEveryComponentThatHasTheOperation) {
    Load({{"scene", "T"},
          {"objects",
           {{{"name", "X"},
             {"components", {{{"type", "Recorder"}}, {{"type", "Quiet"}}, {{"type", "Recorder"}}}}}}}});
    auto* x = SceneObject::Find("/X");
    // Bump adds 1 and Add adds its argument, so both counters end at 1 + 5 = 6. The Quiet standing
    // between the two Recorders does not stop the message from reaching the second.
    x->SendMessage("Bump");
    x->SendMessage("NoSuchOperation");  // no receiver is required
    x->SendMessage("Add", 5);
    auto recs = x->GetComponents<Recorder>();
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0]->counter, 6);
    EXPECT_EQ(recs[1]->counter, 6);
}

}  // namespace

#include "platform/input/Input.h"

namespace {

// Input written between frames (as the runner's key, pointer and axis steps do) is seen in the
// next frame; presses are edges of one frame; an axis resets after one frame.
TEST_F(Lifecycle, InputSetBetweenFramesIsSeenByTheNextFrame) {
    // Input state is static and outlives a test, so it is cleared here and again at the end, where
    // the mouse button is still down.
    Input::Reset();
    // Sample runs at the start of a frame and EndFrame at its end. Values set between frames
    // become visible through the first, and the axis and press edges are over after the second.
    World::Current().hooks.sampleInput = [] { Input::Sample(); };
    World::Current().hooks.endFrame = [] { Input::EndFrame(); };
    LoadRecorders({"A"});
    std::vector<std::string> seen;
    Hook("A.Update", [&](Recorder&) {
        seen.push_back(std::string(Input::GetKeyDown("Escape") ? "down " : "") + (Input::GetKey("Escape") ? "held " : "") +
                       (Input::GetMouseButtonDown(0) ? "click " : "") + "x=" + std::to_string(Input::GetAxis("Mouse X")));
    });
    Frames(1);
    Input::SetKey("Escape", true);
    Input::SetMouseButton(0, true);
    Input::SetAxis("Mouse X", 0.5f);
    Frames(2);
    Input::SetKey("Escape", false);
    Frames(1);
    // One entry per frame. In the second the key and button have just gone down; in the third both
    // are still down, so "held" stays but "down" and "click" are gone and the axis is back at 0;
    // in the last the key is released.
    EXPECT_THAT(seen, ElementsAre("x=0.000000", "down held click x=0.500000", "held x=0.000000", "x=0.000000"));
    Input::Reset();
}

}  // namespace
