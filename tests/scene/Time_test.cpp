// Scaled time: timed calls by name and timed sequences, the wait tolerance, time scale 0, and
// what deactivation and destruction end.
#include <gmock/gmock.h>

#include "support/SceneTest.h"

using namespace kx;
using kxtest::SceneTest;
using ::testing::ElementsAre;

namespace {

// Each test starts with one Recorder named A and judges timing by the frame in which a line
// reaches the log, or by its place among the other lines. Time moves only when a test calls
// Frames, so results do not depend on the real clock.
class Timing : public SceneTest {
protected:
    // This is a plain pointer that does not own its object. Once A is destroyed it must not be
    // followed, so such tests look only at the log.
    Recorder* a = nullptr;
    void SetUp() override {
        SceneTest::SetUp();
        LoadRecorders({"A"});
        a = Rec("/A");
    }
    // The number of the frame (from 1) in which `line` was first logged, or 0.
    int FrameOf(const std::string& line, int maxFrames, float dt) {
        // The log is read after each frame, so a line that was already there before the call also
        // gives 1.
        for (int f = 1; f <= maxFrames; ++f) {
            Frames(1, dt);
            if (IndexOf(line) >= 0) return f;
        }
        // Real frames count from 1, so a line that never comes cannot match an expected frame.
        return 0;
    }
};

struct WaitCase {
    const char* name;
    float dt;
    float seconds;
    int frame;  // the frame in which the wait ends
};

// Sequence waits and timed calls share one table, which holds both to the same rounding and the
// same tolerance.
class WaitEnds : public Timing, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(WaitEnds, SequenceWaitEndsInTheFirstFrameAtOrPastItsEnd) {
    const auto& c = GetParam();
    a->StartCoroutine(a->WaitSeconds(c.seconds));  // begun at game time 0
    EXPECT_EQ(FrameOf("A.resumed", 100, c.dt), c.frame);
}

TEST_P(WaitEnds, TimedCallIsDueInTheSameFrame) {
    const auto& c = GetParam();
    a->Invoke("Tick", c.seconds);
    EXPECT_EQ(FrameOf("A.Tick", 100, c.dt), c.frame);
}

// The expected frame is the wait divided by the frame time, rounded up: 0.03 / 0.02 = 1.5 gives
// frame 2. A wait of zero counts as frame 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, WaitEnds,
    ::testing::Values(WaitCase{"Zero", 0.02f, 0, 1}, WaitCase{"FiveFrames", 0.02f, 0.1f, 5},
                      WaitCase{"FifteenFrames", 0.02f, 0.3f, 15},  // float rounding piles up; the tolerance absorbs it
                      WaitCase{"ThirtyFps", 1 / 30.f, 0.1f, 3}, WaitCase{"OneAndAHalf", 0.02f, 0.03f, 2},
                      // 8 microseconds short of the end is within the 1e-5 s tolerance...
                      WaitCase{"WithinTolerance", 0.099992f, 0.1f, 1},
                      // ...20 microseconds short is not.
                      WaitCase{"PastTolerance", 0.09998f, 0.1f, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Timing, WaitBegunMidGameCountsFromItsStart) {
    // The clock stands at 0.14 when the wait begins. A wait measured from game time 0 would be
    // over in the very next frame instead of the fifth.
    Frames(7);
    a->StartCoroutine(a->WaitSeconds(0.1f));
    EXPECT_EQ(FrameOf("A.resumed", 20, 0.02f), 5);
}

struct ScheduledIn {
    const char* phase;
    int frame;  // frame (from the one in which it was scheduled) in which a delay-0 call runs
};

class DelayZero : public Timing, public ::testing::WithParamInterface<ScheduledIn> {};

TEST_P(DelayZero, RunsInTheTimedPhaseOfTheFrameWhenScheduledBeforeIt) {
    bool scheduled = false;
    Hook(std::string("A.") + GetParam().phase, [&](Recorder& r) {
        // The hooked phase can come round again in the second frame; without this flag the call
        // would be scheduled twice.
        if (scheduled) return;
        scheduled = true;
        r.Note("scheduled");
        r.Invoke("Tick", 0);
    });
    Frames(1);
    ASSERT_TRUE(scheduled);
    // The second frame runs only if the first did not bring the call. The result is 1 or 2 for the
    // frame that did, and 0 if neither did.
    int framesAfter = IndexOf("A.Tick") >= 0 ? 1 : (Frames(1), IndexOf("A.Tick") >= 0 ? 2 : 0);
    EXPECT_EQ(framesAfter, GetParam().frame);
    EXPECT_LT(IndexOf("A.scheduled"), IndexOf("A.Tick"));
}

// Timed calls run after Update and before LateUpdate. What is scheduled up to Update is therefore
// served in the same frame, and what is scheduled later waits for the next one.
INSTANTIATE_TEST_SUITE_P(Phases, DelayZero,
                         ::testing::Values(ScheduledIn{"Start", 1}, ScheduledIn{"FixedUpdate", 1},
                                           ScheduledIn{"Update", 1}, ScheduledIn{"LateUpdate", 2},
                                           ScheduledIn{"OnGUI", 2}),
                         [](const auto& info) { return std::string(info.param.phase); });

TEST_F(Timing, TimeScaleZeroFreezesTimedCallsAndWaitsButNotNextFrameWaits) {
    a->Invoke("Tick", 0.04f);
    a->InvokeRepeating("Bump", 0.02f, 0.02f);
    a->StartCoroutine(a->WaitSeconds(0.04f));
    a->StartCoroutine(a->WaitFrames(3));
    // At time 0.02 only the first Bump is due; Tick and the timed wait still need 0.02 more when
    // the clock is stopped.
    Frames(1);
    EXPECT_EQ(a->counter, 1);
    World::Current().SetTimeScale(0);
    Frames(10);
    // The expected value is a float widened to double, the same value as the float step of the one
    // frame that counted. The double 0.02 differs slightly and would not match.
    EXPECT_DOUBLE_EQ(World::Current().time(), 0.02f);
    EXPECT_FLOAT_EQ(World::Current().deltaTime(), 0);
    EXPECT_FLOAT_EQ(World::Current().unscaledDeltaTime(), 0.02f);
    EXPECT_EQ(a->counter, 1);
    EXPECT_EQ(IndexOf("A.Tick"), -1);
    EXPECT_EQ(IndexOf("A.resumed"), -1);
    EXPECT_THAT(Recorder::Matching("A.frame"), ElementsAre("A.frame 1", "A.frame 2", "A.frame 3"));
    World::Current().SetTimeScale(1);
    // One more frame brings the clock to 0.04, where the second Bump, Tick and the timed wait all
    // fall due together.
    Frames(1);
    EXPECT_EQ(a->counter, 2);
    EXPECT_GE(IndexOf("A.Tick"), 0);
    EXPECT_GE(IndexOf("A.resumed"), 0);
}

TEST_F(Timing, TimeScaleScalesGameTimeAndIsNeverNegative) {
    World::Current().SetTimeScale(0.5f);
    Frames(4);
    EXPECT_NEAR(World::Current().time(), 0.04, 1e-6);
    EXPECT_NEAR(World::Current().unscaledTime(), 0.08, 1e-6);
    // A negative scale is held at 0, so game time can stop but not run backwards.
    World::Current().SetTimeScale(-3);
    EXPECT_EQ(World::Current().timeScale(), 0);
}

TEST_F(Timing, RepeatingCallKeepsItsPeriodAndCancelEndsIt) {
    a->InvokeRepeating("Bump", 0.1f, 0.05f);
    EXPECT_TRUE(a->IsInvoking("Bump"));
    Frames(4);  // 0.08
    EXPECT_EQ(a->counter, 0);
    Frames(1);  // 0.10
    EXPECT_EQ(a->counter, 1);
    // The call due at 0.15 runs in the frame at 0.16, yet the next one is still due at 0.20.
    // Counting the period from the late run would move it to 0.21 and leave the counter at 2.
    Frames(5);  // 0.20: calls at 0.15 and 0.20
    EXPECT_EQ(a->counter, 3);
    a->CancelInvoke("Bump");
    EXPECT_FALSE(a->IsInvoking("Bump"));
    Frames(10);
    EXPECT_EQ(a->counter, 3);
}

TEST_F(Timing, TimedCallOfAnUnknownOperationSaysSoAndEnds) {
    // A repeating call is used because a single one would be gone after its first run anyway; here
    // the repeat itself has to be dropped.
    a->InvokeRepeating("NoSuchOperation", 0, 0.02f);
    Frames(3);
    EXPECT_TRUE(Logged("NoSuchOperation"));
    EXPECT_FALSE(a->IsInvoking("NoSuchOperation"));
}

TEST_F(Timing, DeactivationEndsSequencesButNotTimedCalls) {
    a->StartCoroutine(a->WaitSeconds(0.04f));
    a->StartCoroutine(a->WaitFrames(5));
    a->InvokeRepeating("Bump", 0.02f, 0.02f);
    a->Invoke("Tick", 0.06f);
    Frames(1);
    a->gameObject()->SetActive(false);
    // One Bump ran before the deactivation and five follow it, which makes 6. Tick falls due at
    // 0.06, when the object is already inactive.
    Frames(5);
    EXPECT_EQ(IndexOf("A.resumed"), -1);
    EXPECT_THAT(Recorder::Matching("A.frame"), ElementsAre("A.frame 1"));
    EXPECT_EQ(a->counter, 6) << "timed calls run on while the object is inactive";
    EXPECT_GE(IndexOf("A.Tick"), 0);
    // Reactivating does not bring the ended sequences back.
    a->gameObject()->SetActive(true);
    Frames(5);
    EXPECT_EQ(IndexOf("A.resumed"), -1);
    EXPECT_THAT(Recorder::Matching("A.frame"), ElementsAre("A.frame 1"));
}

TEST_F(Timing, DeactivatingAParentEndsTheSequencesOfItsChildren) {
    // In nlohmann json a brace list made up of pairs that start with a string becomes an object,
    // and other lists become arrays. The extra braces around the single child and the single
    // component are what make them arrays.
    Load({{"scene", "T"},
          {"objects",
           {{{"name", "P"}, {"children", {{{"name", "K"}, {"components", {{{"type", "Recorder"}}}}}}}}}}});
    auto* k = Rec("/P/K");
    k->StartCoroutine(k->WaitFrames(3));
    // No frame runs between switching off and on, so the sequence must end in the SetActive call
    // itself, not when a later frame notices. The child's own active flag is never touched.
    SceneObject::Find("/P")->SetActive(false);
    SceneObject::Find("/P")->SetActive(true);
    Frames(4);
    EXPECT_THAT(Recorder::Matching("K.frame"), ElementsAre());
}

TEST_F(Timing, SequencesCannotStartOnAnInactiveObject) {
    a->gameObject()->SetActive(false);
    // The refused start still returns a handle, which can be asked and reports that nothing is
    // running.
    auto h = a->StartCoroutine(a->WaitFrames(1));
    EXPECT_FALSE(h.running());
    EXPECT_TRUE(Logged("inactive"));
    Frames(2);
    EXPECT_THAT(Recorder::Matching("A.frame"), ElementsAre());
}

TEST_F(Timing, SequenceRunsAtOnceUpToItsFirstWait) {
    Recorder::Lines().clear();
    a->StartCoroutine(a->WaitSeconds(1));
    // No frame has run yet, so the line can only come from within StartCoroutine.
    EXPECT_THAT(Recorder::Lines(), ElementsAre("A.wait 1.000000"));
}

TEST_F(Timing, ConditionWaitEndsInTheTimedPhaseOnceTrue) {
    bool flag = false;
    a->StartCoroutine(a->WaitFlag(&flag));
    Frames(3);
    EXPECT_EQ(IndexOf("A.flag"), -1);
    Hook("A.Update", [&](Recorder&) { flag = true; });
    Recorder::Lines().clear();
    Frames(1);
    // A missing line has index -1, so this check also fails if the wait never ended.
    EXPECT_LT(IndexOf("A.Update"), IndexOf("A.flag"));
    EXPECT_LT(IndexOf("A.flag"), IndexOf("A.LateUpdate"));
}

TEST_F(Timing, AwaitedSequenceRunsAsAChildAndItsParentGoesOnAfterIt) {
    a->StartCoroutine(a->Outer());
    // The awaited sequence starts at once too, in the same call as its parent and before any
    // frame.
    EXPECT_THAT(Recorder::Lines().back(), "A.inner start");
    Frames(6);
    EXPECT_THAT(Recorder::Matching(" start"), ElementsAre("A.outer start", "A.inner start"));
    EXPECT_THAT(Recorder::Matching(" end"), ElementsAre("A.inner end", "A.outer end"));
}

TEST_F(Timing, StoppingASequenceAlsoEndsTheSequenceItAwaits) {
    auto h = a->StartCoroutine(a->Outer());
    EXPECT_TRUE(h.running());
    // The handle names the outer sequence only; the inner one has to end with it. The ten frames
    // that follow are more than the six in which both finish when left alone.
    a->StopCoroutine(h);
    EXPECT_FALSE(h.running());
    Frames(10);
    EXPECT_EQ(IndexOf("A.inner end"), -1);
    EXPECT_EQ(IndexOf("A.outer end"), -1);
}

TEST_F(Timing, StopAllCoroutinesEndsThisBehavioursSequencesOnly) {
    LoadRecorders({"B"});
    auto* b = Rec("/B");
    a->StartCoroutine(a->WaitFrames(2));
    b->StartCoroutine(b->WaitFrames(2));
    a->StopAllCoroutines();
    Frames(3);
    // The pattern has no object name, so a line from A would show up here as well.
    EXPECT_THAT(Recorder::Matching(".frame"), ElementsAre("B.frame 1", "B.frame 2"));
}

// A sequence whose object goes away while it waits must never run again nor touch the object
// (run under -DKX_SANITIZE=ON this catches use after free).
struct OutlivedCase {
    const char* name;
    int wait;  // 0 seconds, 1 next frame, 2 condition on the object, 3 child sequence, 4 async operation
};

class SequenceOutlivesObject : public Timing, public ::testing::WithParamInterface<OutlivedCase> {};

TEST_P(SequenceOutlivesObject, IsEndedWithTheObject) {
    // The test keeps its own share of the operation, so it can complete it after the waiting
    // object is gone.
    auto op = std::make_shared<AsyncOperation>();
    switch (GetParam().wait) {
        case 0: a->StartCoroutine(a->WaitSeconds(0.05f)); break;
        case 1: a->StartCoroutine(a->WaitFrames(3)); break;
        case 2: {
            struct Watcher {
                // The pointer is a parameter, which is copied into the coroutine's frame. Captures
                // of a lambda coroutine would live in the lambda object and could die before the
                // sequence resumes.
                static Co Run(Recorder* r) {
                    co_await wait_until([r] { return r->counter > 100; });  // reads the object
                    r->Note("watched");
                }
            };
            a->StartCoroutine(Watcher::Run(a));
            break;
        }
        case 3: a->StartCoroutine(a->Outer()); break;
        case 4: a->StartCoroutine(a->WaitLoad(op)); break;
    }
    // One frame passes first, so that the sequence is in the middle of its wait when the object is
    // destroyed.
    Frames(1);
    SceneObject::Destroy(a->gameObject());
    Frames(1);
    EXPECT_EQ(SceneObject::Find("/A"), nullptr);
    // Completion arrives only now, when no sequence may be left to receive it.
    op->isDone = true;
    Frames(10);
    EXPECT_EQ(IndexOf("A.resumed"), -1);
    // Earlier frame lines may rightly be logged before the object goes, so only the last one
    // proves that the sequence ran on.
    EXPECT_EQ(IndexOf("A.frame 3"), -1);
    EXPECT_EQ(IndexOf("A.watched"), -1);
    EXPECT_EQ(IndexOf("A.outer end"), -1);
    EXPECT_EQ(IndexOf("A.loaded"), -1);
}

INSTANTIATE_TEST_SUITE_P(Waits, SequenceOutlivesObject,
                         ::testing::Values(OutlivedCase{"Seconds", 0}, OutlivedCase{"NextFrame", 1},
                                           OutlivedCase{"Condition", 2}, OutlivedCase{"Child", 3},
                                           OutlivedCase{"Async", 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Timing, SequenceThatDestroysItsOwnObjectFinishesItsStepSafely) {
    struct SelfDestruct {
        static Co Run(Recorder* r) {
            co_await next_frame();
            // Destruction takes effect at the end of the frame, so the pointer is still valid for
            // the note below. The wait after that is never resumed.
            SceneObject::Destroy(r->gameObject());
            r->Note("still here until the frame ends");
            co_await next_frame();
            r->Note("never");
        }
    };
    a->StartCoroutine(SelfDestruct::Run(a));
    Frames(4);
    EXPECT_GE(IndexOf("A.still here until the frame ends"), 0);
    EXPECT_EQ(IndexOf("A.never"), -1);
    EXPECT_EQ(SceneObject::Find("/A"), nullptr);
}

TEST_F(Timing, ResettingTheWorldWithSequencesWaitingIsClean) {
    a->StartCoroutine(a->WaitSeconds(5));
    a->StartCoroutine(a->Outer());
    a->InvokeRepeating("Bump", 1, 1);
    // The log is checked afterwards and not the Recorder, because the pointer must not be followed
    // once the world has been reset.
    World::Reset();
    Frames(3);
    EXPECT_EQ(IndexOf("A.resumed"), -1);
}

TEST_F(Timing, ASequenceThatThrowsEndsWithALogLine) {
    struct Thrower {
        static Co Run() {
            // The wait comes first so that the exception is thrown while a frame resumes the
            // sequence, not inside StartCoroutine. The frame loop must catch it, or it would end
            // the test.
            co_await next_frame();
            throw std::runtime_error("boom");
        }
    };
    a->StartCoroutine(Thrower::Run());
    Frames(3);
    EXPECT_TRUE(Logged("boom"));
}

}  // namespace
