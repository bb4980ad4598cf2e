// The second ad network's simulator: listener calls reach the main thread with the right
// placement and completion state; loads and shows are bookkept per placement.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "sdk/SdkFixture.h"

namespace kx::test {
namespace {

// A listener of all three kinds that writes each call as one line, as the game's manager is.
struct RecordingListener : Ads2::InitListener, Ads2::LoadListener, Ads2::ShowListener {
    // No lock is needed, unlike in Seen: listener calls come through the main thread queue, which
    // these tests drain on their own thread.
    std::vector<std::string> calls;
    std::vector<std::thread::id> threads;
    void Add(std::string c) {
        calls.push_back(std::move(c));
        threads.push_back(std::this_thread::get_id());
    }
    void OnInitializationComplete() override { Add("init"); }
    void OnInitializationFailed(Ads2::InitError, const std::string&) override { Add("init_failed"); }
    void OnAdLoaded(const std::string& p) override { Add("loaded " + p); }
    // The error code and message are left out of the line, so tests see only which placement
    // failed to load.
    void OnAdFailedToLoad(const std::string& p, Ads2::LoadError, const std::string&) override {
        Add("load_failed " + p);
    }
    void OnShowFailure(const std::string& p, Ads2::ShowError e, const std::string&) override {
        // Show failures keep their reason, because the tests must tell a show with no ad ready
        // from one refused since the placement is already showing. Any further code is written as
        // "other".
        Add("show_failed " + p +
            (e == Ads2::ShowError::NotReady         ? " not_ready"
             : e == Ads2::ShowError::AlreadyShowing ? " already_showing"
                                                    : " other"));
    }
    void OnShowStart(const std::string& p) override { Add("start " + p); }
    void OnShowClick(const std::string& p) override { Add("click " + p); }
    void OnShowComplete(const std::string& p, Ads2::CompletionState s) override {
        // The state is written by name, so a completed show of placement P reads "complete P
        // completed".
        Add("complete " + p + " " + Ads2::CompletionName(s));
    }
};

using Ads2Manual = SdkFixture;
using Ads2Auto = SdkFixture;

TEST_F(Ads2Manual, ListenerCallsArriveOnTheMainThreadAtTheNextDrain) {
    RecordingListener l;
    Ads2::Initialize("1234", true, &l);
    Ads2::Load("Rewarded_Android", &l);
    // An empty synchronous task lets work queued earlier on the SDK thread run first, so the empty
    // queue below is not just a matter of timing.
    Ads2::thread().RunSync([] {});
    EXPECT_TRUE(MainThreadQueue::main().empty());  // manual: nothing by itself
    EXPECT_FALSE(Ads2::initialized());

    ASSERT_TRUE(Sdk::RaiseEvent("ads2.init_complete"));
    ASSERT_TRUE(Sdk::RaiseEvent("ads2.loaded Rewarded_Android"));
    // The initialized state changes when the event is raised, before the listener has heard of it;
    // its call still waits for the drain.
    EXPECT_TRUE(Ads2::initialized());
    EXPECT_TRUE(l.calls.empty());  // handed to the main thread, not called on the SDK thread
    MainThreadQueue::main().drain();
    // The calls arrive in the order in which the events were raised.
    EXPECT_EQ(l.calls, (std::vector<std::string>{"init", "loaded Rewarded_Android"}));
    for (auto id : l.threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(Ads2Manual, ShowEventsCarryPlacementAndCompletionState) {
    // Each case holds the events to raise, in order, and the listener lines they must produce.
    struct Case {
        std::vector<std::string> events;
        std::vector<std::string> calls;
    };
    // The third case completes a show that had no show_start, and the fourth names no reason for
    // its failure, which is then reported as not_ready.
    const std::vector<Case> cases = {
        {{"ads2.show_start Rewarded_Android", "ads2.show_complete Rewarded_Android completed"},
         {"start Rewarded_Android", "complete Rewarded_Android completed"}},
        {{"ads2.show_start Rewarded_Android", "ads2.show_click Rewarded_Android",
          "ads2.show_complete Rewarded_Android skipped"},
         {"start Rewarded_Android", "click Rewarded_Android", "complete Rewarded_Android skipped"}},
        {{"ads2.show_complete Interstitial_Android unknown"}, {"complete Interstitial_Android unknown"}},
        {{"ads2.show_failed Interstitial_Android"}, {"show_failed Interstitial_Android not_ready"}},
    };
    for (const auto& c : cases) {
        // Names the case in a failure message by its last event, the one that sets it apart.
        SCOPED_TRACE(c.events.back());
        // A case ends at most one of the two shows, so the other would still be pending in the
        // next round. Reset drops it, so each case starts with no show pending.
        Sdk::Reset();
        RecordingListener l;
        // Both placements have a show pending in each case, so an event that reached the wrong one
        // would appear under the wrong name. No load comes first: in manual mode the show simply
        // waits for its events.
        Ads2::Show("Rewarded_Android", &l);
        Ads2::Show("Interstitial_Android", &l);
        for (const auto& e : c.events) EXPECT_TRUE(Sdk::RaiseEvent(e));
        MainThreadQueue::main().drain();
        EXPECT_EQ(l.calls, c.calls);
    }
}

TEST_F(Ads2Manual, EventsWithNothingPendingChangeNothing) {
    RecordingListener l;
    const std::vector<std::string> refused = {
        "ads2.loaded Rewarded_Android",
        "ads2.load_failed Rewarded_Android",
        "ads2.show_start Rewarded_Android",
        "ads2.show_click Rewarded_Android",
        "ads2.show_failed Rewarded_Android",
        "ads2.show_complete Rewarded_Android completed",
        "ads2.init_complete",
        "ads2.init_failed",
    };
    // With no initialization, load or show requested, each of these must be refused. The event
    // text is added to the message to tell which one was not.
    for (const auto& e : refused) EXPECT_FALSE(Sdk::RaiseEvent(e)) << e;

    // Placements are told apart exactly: a load of one placement is not a load of another.
    Ads2::Load("Rewarded_Android", &l);
    // A load and a show are now both pending, so the refusals that follow come from the name or
    // the state and not from a lack of anything to end.
    Ads2::Show("Rewarded_Android", &l);
    // Differs from the pending placement only in upper and lower case.
    EXPECT_FALSE(Sdk::RaiseEvent("ads2.loaded rewarded_android"));
    EXPECT_FALSE(Sdk::RaiseEvent("ads2.show_complete Interstitial_Android completed"));
    // A bad completion state leaves the show pending.
    EXPECT_FALSE(Sdk::RaiseEvent("ads2.show_complete Rewarded_Android finished"));
    EXPECT_FALSE(Sdk::RaiseEvent("ads2.show_complete Rewarded_Android"));
    // Drained before the check, because a call queued by a refused event would not be in the
    // listener until now.
    MainThreadQueue::main().drain();
    EXPECT_TRUE(l.calls.empty());
    // Accepted only because the two malformed events above left the show in place.
    EXPECT_TRUE(Sdk::RaiseEvent("ads2.show_complete Rewarded_Android completed"));
    EXPECT_FALSE(Sdk::RaiseEvent("ads2.show_complete Rewarded_Android completed"));  // ended
    // The load is still pending although the show has ended: the two are kept apart even for the
    // same placement.
    EXPECT_TRUE(Sdk::RaiseEvent("ads2.load_failed Rewarded_Android"));
    EXPECT_FALSE(Sdk::RaiseEvent("ads2.loaded Rewarded_Android"));  // ended
    MainThreadQueue::main().drain();
    EXPECT_EQ(l.calls, (std::vector<std::string>{"complete Rewarded_Android completed",
                                                 "load_failed Rewarded_Android"}));
}

TEST_F(Ads2Manual, LoadResultGoesToTheLatestLoadsListener) {
    RecordingListener first, second;
    Ads2::Load("Interstitial_Android", &first);
    Ads2::Load("Interstitial_Android", &second);
    ASSERT_TRUE(Sdk::RaiseEvent("ads2.loaded Interstitial_Android"));
    EXPECT_FALSE(Sdk::RaiseEvent("ads2.loaded Interstitial_Android"));
    MainThreadQueue::main().drain();
    // The replaced load's listener hears nothing at all, not even a failure.
    EXPECT_TRUE(first.calls.empty());
    EXPECT_EQ(second.calls, std::vector<std::string>{"loaded Interstitial_Android"});
}

TEST_F(Ads2Manual, ListenerThatIsGoneIsNotCalled) {
    auto l = std::make_unique<RecordingListener>();
    // The simulator gets a bare pointer and the test keeps ownership, so the listener can go away
    // while a call to it is queued.
    Ads2::Load("Interstitial_Android", l.get());
    ASSERT_TRUE(Sdk::RaiseEvent("ads2.loaded Interstitial_Android"));  // queued for the main thread
    // Destroyed after the call was queued and before it runs, the moment at which the pointer held
    // by the simulator no longer leads to an object.
    l.reset();
    EXPECT_EQ(MainThreadQueue::main().drain(), 1u);  // runs, finds the listener gone (ASan would see a call)
}

TEST_F(Ads2Manual, NullListenersAreAllowed) {
    Ads2::Initialize("g", false, nullptr);
    Ads2::Load("P", nullptr);
    EXPECT_TRUE(Sdk::RaiseEvent("ads2.init_complete"));
    EXPECT_TRUE(Sdk::RaiseEvent("ads2.loaded P"));
    // Without a listener nothing is queued at all, whereas a listener that has gone still leaves
    // one queued task to run.
    EXPECT_EQ(MainThreadQueue::main().drain(), 0u);
}

// A real network refuses a show of a placement that is already showing; the first plays on.
TEST_F(Ads2Manual, ASecondShowOfAShowingPlacementFailsAndTheFirstPlaysOn) {
    RecordingListener first, second;
    Ads2::Show("Rewarded_Android", &first);
    // The placement counts as showing from here on, which is what makes the second Show a refusal.
    ASSERT_TRUE(Sdk::RaiseEvent("ads2.show_start Rewarded_Android"));
    Ads2::Show("Rewarded_Android", &second);
    ASSERT_TRUE(Sdk::RaiseEvent("ads2.show_complete Rewarded_Android completed"));
    // Lets work that the second Show may have left on the SDK thread run, so that its refusal is
    // in the main queue before the drain.
    Ads2::thread().RunSync([] {});
    MainThreadQueue::main().drain();
    EXPECT_EQ(first.calls,
              (std::vector<std::string>{"start Rewarded_Android", "complete Rewarded_Android completed"}));
    // The completion went to the first listener alone; the second one got its refusal and nothing
    // else.
    EXPECT_EQ(second.calls, (std::vector<std::string>{"show_failed Rewarded_Android already_showing"}));
}

TEST_F(Ads2Auto, ASecondShowWhilePlayingFailsAndTheFirstCompletes) {
    Sdk::SetMode(SdkMode::Auto);
    Sdk::SetFrontEnd(true);  // the overlay stays up until closed
    RecordingListener first, second;
    Ads2::Load("Rewarded_Android", &first);
    // WaitFor drains the main queue on this thread and then tests the condition, so the listener's
    // vector is not written while it is being read.
    ASSERT_TRUE(WaitFor([&] { return first.calls.size() == 1; }));
    Ads2::Show("Rewarded_Android", &first);
    // The show must be up before the second one is requested, so the test polls for its overlay.
    ASSERT_TRUE(WaitFor([] { return Sdk::CurrentOverlay().kind == SdkOverlay::Kind::Rewarded; }));
    Ads2::Show("Rewarded_Android", &second);
    ASSERT_TRUE(WaitFor([&] { return second.calls.size() == 1; }));
    EXPECT_EQ(second.calls[0], "show_failed Rewarded_Android already_showing");
    EXPECT_EQ(Sdk::CurrentOverlay().kind, SdkOverlay::Kind::Rewarded);  // still playing
    // 60 seconds is well past the fixture's countdown of 5, so the show counts as completed and
    // not as skipped.
    Sdk::Tick(60);  // the countdown runs out, then the player closes it
    Sdk::CloseOverlay();
    // The three calls are loaded, start and complete; the refusal went to the other listener.
    ASSERT_TRUE(WaitFor([&] { return first.calls.size() == 3; }));
    EXPECT_EQ(first.calls[2], "complete Rewarded_Android completed");
}

TEST_F(Ads2Auto, LoadThenShowPlaysToCompletion) {
    Sdk::SetMode(SdkMode::Auto);
    RecordingListener l;
    Ads2::Initialize("1234", false, &l);
    Ads2::Load("Rewarded_Android", &l);
    // Waits for both answers, since the show below needs the load to have ended.
    ASSERT_TRUE(WaitFor([&] { return l.calls.size() == 2; }));
    EXPECT_EQ(l.calls, (std::vector<std::string>{"init", "loaded Rewarded_Android"}));
    Ads2::Show("Rewarded_Android", &l);
    ASSERT_TRUE(WaitFor([&] { return l.calls.size() == 4; }));
    EXPECT_EQ(l.calls[2], "start Rewarded_Android");
    EXPECT_EQ(l.calls[3], "complete Rewarded_Android completed");
    // The shown ad was used up: showing again fails until a new load.
    Ads2::Show("Rewarded_Android", &l);
    // The fifth call is the refusal. The wait is needed because it too reaches the listener
    // through the main queue.
    ASSERT_TRUE(WaitFor([&] { return l.calls.size() == 5; }));
    EXPECT_EQ(l.calls[4], "show_failed Rewarded_Android not_ready");
    for (auto id : l.threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(Ads2Auto, FrontEndRewardedPlacementClosedEarlyIsSkipped) {
    Sdk::SetMode(SdkMode::Auto);
    Sdk::SetFrontEnd(true);
    RecordingListener l;
    Ads2::Load("Rewarded_Android", &l);
    Ads2::Load("Interstitial_Android", &l);
    ASSERT_TRUE(WaitFor([&] { return l.calls.size() == 2; }));
    Ads2::Show("Rewarded_Android", &l);
    ASSERT_TRUE(WaitFor([] { return Sdk::CurrentOverlay().kind == SdkOverlay::Kind::Rewarded; }));
    // The overlay carries the placement's own name as its label.
    EXPECT_EQ(Sdk::CurrentOverlay().label, "Rewarded_Android");
    // No time has been ticked off the countdown, so the rewarded show ends as skipped.
    Sdk::CloseOverlay();
    // Two loads, then start and complete, make four calls, so the completion is at index 3. The
    // interstitial adds two more, which puts its completion at index 5.
    ASSERT_TRUE(WaitFor([&] { return l.calls.size() == 4; }));
    EXPECT_EQ(l.calls[3], "complete Rewarded_Android skipped");
    Ads2::Show("Interstitial_Android", &l);
    ASSERT_TRUE(WaitFor([] { return Sdk::CurrentOverlay().kind == SdkOverlay::Kind::Interstitial; }));
    // The same close on an interstitial placement is reported as completed: it has no countdown to
    // cut short.
    Sdk::CloseOverlay();
    ASSERT_TRUE(WaitFor([&] { return l.calls.size() == 6; }));
    EXPECT_EQ(l.calls[5], "complete Interstitial_Android completed");
}

}  // namespace
}  // namespace kx::test
