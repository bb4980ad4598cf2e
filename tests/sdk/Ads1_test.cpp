// The first ad network's simulator: manual-mode events, load bookkeeping, shows, threads.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "sdk/SdkFixture.h"

namespace kx::test {
namespace {

// Records what an ad object's events delivered, and on which thread.
struct Seen {
    // Add runs on the SDK thread while the test thread may be polling through Get, so both take
    // this lock.
    std::mutex mutex;
    std::vector<std::string> events;
    std::vector<std::thread::id> threads;
    // The name and the thread id go in under one lock, so threads[i] is the thread that delivered
    // events[i].
    void Add(std::string e) {
        std::lock_guard lock(mutex);
        events.push_back(std::move(e));
        threads.push_back(std::this_thread::get_id());
    }
    // Returns a copy made under the lock, so a caller can compare it or take its size while later
    // events are still arriving.
    std::vector<std::string> Get() {
        std::lock_guard lock(mutex);
        return events;
    }
};

// Turns each event into one short string, so that a test can check a whole sequence, order
// included, with a single vector comparison.
template <class Ad>
void Watch(Ad& ad, Seen& seen) {
    ad.OnAdLoaded.Subscribe([&seen] { seen.Add("loaded"); });
    ad.OnAdFailedToLoad.Subscribe([&seen](const std::string& m) { seen.Add("failed:" + m); });
    // The branch is discarded at compile time for BannerView, so OnAdOpening and OnAdClosed are
    // not looked up on it. A plain if would need those members on each type passed in.
    if constexpr (!std::is_same_v<Ad, BannerView>) {
        ad.OnAdOpening.Subscribe([&seen] { seen.Add("opening"); });
        ad.OnAdClosed.Subscribe([&seen] { seen.Add("closed"); });
    }
    // The string and the number that come with a reward are dropped: tests see that a reward came
    // and at which point, not what it held.
    if constexpr (std::is_same_v<Ad, RewardedAd>)
        ad.OnUserEarnedReward.Subscribe([&seen](const std::string&, double) { seen.Add("reward"); });
}

using Ads1Manual = SdkFixture;
using Ads1Auto = SdkFixture;

TEST_F(Ads1Manual, NothingHappensUntilAnEventIsRaised) {
    // Atomic because the callback would write it from the SDK thread while the test thread reads
    // it.
    std::atomic<bool> initialized{false};
    Ads1::Initialize([&] { initialized = true; });
    InterstitialAd ad("unit");
    Seen seen;
    Watch(ad, seen);
    ad.LoadAd(AdRequest{});
    Ads1::thread().RunSync([] {});  // anything queued on the SDK thread has run by now
    EXPECT_FALSE(initialized);
    EXPECT_FALSE(ad.IsLoaded());
    EXPECT_TRUE(seen.Get().empty());
    // A callback wrongly handed to the main thread would not show in the checks above until a
    // drain, so the queue itself is checked too.
    EXPECT_TRUE(MainThreadQueue::main().empty());
}

// Follows initialization through two hops: the callback runs on the SDK thread while the event is
// raised, and the action it passes to MainThreadExecute runs later, on whichever thread drains the
// main queue.
TEST_F(Ads1Manual, InitCompleteRunsTheCallbackOnTheSdkThreadAndTheExecutorOnDrain) {
    const auto testThread = std::this_thread::get_id();
    std::thread::id callbackThread, actionThread;
    bool actionRan = false;
    Ads1::Initialize([&] {
        callbackThread = std::this_thread::get_id();
        Ads1::MainThreadExecute([&] {
            actionRan = true;
            actionThread = std::this_thread::get_id();
        });
    });
    ASSERT_TRUE(Sdk::RaiseEvent("ads1.init_complete"));
    // RaiseEvent returned, so the callback has run; its action waits for the main thread.
    EXPECT_EQ(callbackThread, ThreadOf(Ads1::thread()));
    EXPECT_NE(callbackThread, testThread);
    // The callback has already run here, so a false value shows that MainThreadExecute queues its
    // action instead of calling it inline.
    EXPECT_FALSE(actionRan);
    // The count of 1 also shows that the event queued nothing besides that action.
    EXPECT_EQ(MainThreadQueue::main().drain(), 1u);
    EXPECT_TRUE(actionRan);
    EXPECT_EQ(actionThread, testThread);
    // Nothing is waiting any more.
    EXPECT_FALSE(Sdk::RaiseEvent("ads1.init_complete"));
}

TEST_F(Ads1Manual, InitCompleteCompletesEveryWaitingInitialization) {
    int done = 0;
    Ads1::Initialize([&] { ++done; });
    Ads1::Initialize([&] { ++done; });
    // One event ends both waiting calls. Loads behave differently: there a later request replaces
    // the earlier one.
    EXPECT_TRUE(Sdk::RaiseEvent("ads1.init_complete"));
    EXPECT_EQ(done, 2);
}

TEST_F(Ads1Manual, LoadResultEndsOnlyTheLatestLoad) {
    InterstitialAd ad("unit");
    Seen seen;
    Watch(ad, seen);
    ad.LoadAd(AdRequest{});
    ad.LoadAd(AdRequest{});
    // This takes the only pending load, which is why the next load_ok and load_fail both return
    // false.
    EXPECT_TRUE(Sdk::RaiseEvent("ads1.load_ok interstitial"));
    EXPECT_TRUE(ad.IsLoaded());
    // The first load was superseded: it has no result left to deliver.
    EXPECT_FALSE(Sdk::RaiseEvent("ads1.load_ok interstitial"));
    EXPECT_FALSE(Sdk::RaiseEvent("ads1.load_fail interstitial"));
    EXPECT_EQ(seen.Get(), std::vector<std::string>{"loaded"});
    // A refused load_fail must not clear the flag that the accepted load_ok set.
    EXPECT_TRUE(ad.IsLoaded());
}

// Two objects share the slot "banner1", which shows that pending loads are kept by slot and not by
// object. The load of "banner2" falls between them and must not be disturbed.
TEST_F(Ads1Manual, LatestLoadOfASlotWinsAcrossObjects) {
    BannerView first("a", AdSize::Banner(), AdPosition::Top, "banner1");
    BannerView second("b", AdSize::Banner(), AdPosition::Top, "banner1");
    BannerView other("c", AdSize::Banner(), AdPosition::Bottom, "banner2");
    first.LoadAd(AdRequest{});
    other.LoadAd(AdRequest{});
    second.LoadAd(AdRequest{});
    EXPECT_TRUE(Sdk::RaiseEvent("ads1.load_ok banner1"));
    EXPECT_TRUE(second.IsLoaded());
    EXPECT_FALSE(first.IsLoaded());
    EXPECT_FALSE(other.IsLoaded());
    // Accepted because the banner1 result left the load of banner2 pending.
    EXPECT_TRUE(Sdk::RaiseEvent("ads1.load_fail banner2"));
    EXPECT_FALSE(other.IsLoaded());
}

TEST_F(Ads1Manual, LoadResultWithNoPendingLoadChangesNothing) {
    RewardedAd ad("unit");
    Seen seen;
    Watch(ad, seen);
    EXPECT_FALSE(Sdk::RaiseEvent("ads1.load_ok rewarded"));  // no load ever
    ad.LoadAd(AdRequest{});
    ASSERT_TRUE(Sdk::RaiseEvent("ads1.load_ok rewarded"));
    EXPECT_FALSE(Sdk::RaiseEvent("ads1.load_fail rewarded"));  // already ended
    EXPECT_TRUE(ad.IsLoaded());
    // A single entry shows that neither refused event reached the handlers.
    EXPECT_EQ(seen.Get(), std::vector<std::string>{"loaded"});
}

TEST_F(Ads1Manual, FailedLoadClearsTheLoadedFlagAndCarriesAMessage) {
    RewardedAd ad("unit");
    Seen seen;
    Watch(ad, seen);
    ad.LoadAd(AdRequest{});
    // The first success is needed so that there is a loaded flag for the later failure to clear.
    ASSERT_TRUE(Sdk::RaiseEvent("ads1.load_ok rewarded"));
    ad.LoadAd(AdRequest{});
    EXPECT_TRUE(ad.IsLoaded());  // the old ad stays ready until the new load ends
    ASSERT_TRUE(Sdk::RaiseEvent("ads1.load_fail rewarded"));
    EXPECT_FALSE(ad.IsLoaded());
    auto events = seen.Get();
    // Stops the test here if the failure did not arrive, since events[1] is read next.
    ASSERT_EQ(events.size(), 2u);
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // "has this prefix".
    EXPECT_EQ(events[1].rfind("failed:", 0), 0u);
    // The prefix has 7 characters, so a longer string means the message is not empty. Its wording
    // is left open.
    EXPECT_GT(events[1].size(), std::string("failed:").size());
}

TEST_F(Ads1Manual, EventsAreRaisedOnTheSdkThread) {
    RewardedAd ad("unit");
    Seen seen;
    Watch(ad, seen);
    ad.LoadAd(AdRequest{});
    ASSERT_TRUE(Sdk::RaiseEvent("ads1.load_ok rewarded"));
    // Called from the test thread, yet its "opening" event is expected on the SDK thread like the
    // others.
    ad.Show();
    ASSERT_TRUE(Sdk::RaiseEvent("ads1.reward_earned"));
    ASSERT_TRUE(Sdk::RaiseEvent("ads1.closed rewarded"));
    EXPECT_EQ(seen.Get(), (std::vector<std::string>{"loaded", "opening", "reward", "closed"}));
    const auto sdkThread = ThreadOf(Ads1::thread());
    // A handler called inline, for example "opening" from within Show, would have recorded the
    // test thread's id and fail here.
    for (auto id : seen.threads) EXPECT_EQ(id, sdkThread);
}

TEST_F(Ads1Manual, ShowUsesTheAdUpAndCloseNeedsAnOpenAd) {
    InterstitialAd ad("unit");
    Seen seen;
    Watch(ad, seen);
    ad.Show();  // nothing loaded: nothing opens
    // The Show above opened nothing, so there is no ad for this event to close.
    EXPECT_FALSE(Sdk::RaiseEvent("ads1.closed interstitial"));
    ad.LoadAd(AdRequest{});
    ASSERT_TRUE(Sdk::RaiseEvent("ads1.load_ok interstitial"));
    ad.Show();
    // The flag drops at Show, not at close: the ad is used up as soon as it opens.
    EXPECT_FALSE(ad.IsLoaded());
    ad.Show();  // used up: no second opening
    EXPECT_TRUE(Sdk::RaiseEvent("ads1.closed interstitial"));
    EXPECT_FALSE(Sdk::RaiseEvent("ads1.closed interstitial"));
    EXPECT_FALSE(Sdk::RaiseEvent("ads1.closed rewarded"));
    // Three calls to Show leave one "opening", and four closed events leave one "closed": the
    // refused ones reached no handler.
    EXPECT_EQ(seen.Get(), (std::vector<std::string>{"loaded", "opening", "closed"}));
}

// As a real network does: one reward per video, only while it is open.
TEST_F(Ads1Manual, RewardGoesToTheOpenRewardedAdOncePerShow) {
    EXPECT_FALSE(Sdk::RaiseEvent("ads1.reward_earned"));  // nothing shown yet
    RewardedAd ad("unit");
    Seen seen;
    Watch(ad, seen);
    ad.LoadAd(AdRequest{});
    ASSERT_TRUE(Sdk::RaiseEvent("ads1.load_ok rewarded"));
    EXPECT_FALSE(Sdk::RaiseEvent("ads1.reward_earned"));  // loaded but not shown
    ad.Show();
    EXPECT_TRUE(Sdk::RaiseEvent("ads1.reward_earned"));
    EXPECT_FALSE(Sdk::RaiseEvent("ads1.reward_earned"));  // the same video again
    ASSERT_TRUE(Sdk::RaiseEvent("ads1.closed rewarded"));
    EXPECT_FALSE(Sdk::RaiseEvent("ads1.reward_earned"));  // after it closed
    // A second round on the same object: the reward already given for the first video must not
    // carry over to this one.
    ad.LoadAd(AdRequest{});
    ASSERT_TRUE(Sdk::RaiseEvent("ads1.load_ok rewarded"));
    ad.Show();
    ASSERT_TRUE(Sdk::RaiseEvent("ads1.closed rewarded"));  // closed early: no reward
    EXPECT_FALSE(Sdk::RaiseEvent("ads1.reward_earned"));
    ad.Destroy();
    EXPECT_FALSE(Sdk::RaiseEvent("ads1.reward_earned"));
    // The first show gives four entries with the reward, the second gives three without it. The
    // refused reward events add none.
    EXPECT_EQ(seen.Get(), (std::vector<std::string>{"loaded", "opening", "reward", "closed", "loaded",
                                                    "opening", "closed"}));
}

TEST_F(Ads1Manual, AShowItCannotHonourIsAnsweredWithShowFailed) {
    RewardedAd ad("unit");
    Seen seen;
    Watch(ad, seen);
    // Watch does not subscribe to this event, so tests that rely on Watch alone record nothing for
    // a refused show.
    ad.OnAdFailedToShow.Subscribe([&seen](const std::string& m) { seen.Add("show_failed:" + m); });
    ad.Show();  // nothing loaded
    ad.LoadAd(AdRequest{});
    ASSERT_TRUE(Sdk::RaiseEvent("ads1.load_ok rewarded"));
    ad.Show();
    ad.Show();  // already showing
    // The refused second Show must leave the open ad alone, so the ad can still be closed.
    ASSERT_TRUE(Sdk::RaiseEvent("ads1.closed rewarded"));
    // The full texts are compared because they tell the two refusals apart: nothing loaded, and
    // already showing.
    EXPECT_EQ(seen.Get(),
              (std::vector<std::string>{"show_failed:The ad is not ready to be shown.", "loaded", "opening",
                                        "show_failed:The ad is already showing.", "closed"}));
}

TEST_F(Ads1Manual, DestroyedAdDropsItsLoadAndAcceptsANewOne) {
    InterstitialAd ad("unit");
    ad.LoadAd(AdRequest{});
    // Destroy while a load is pending withdraws that load, so its result is refused instead of
    // marking the ad loaded.
    ad.Destroy();
    EXPECT_FALSE(Sdk::RaiseEvent("ads1.load_ok interstitial"));
    EXPECT_FALSE(ad.IsLoaded());
    ad.LoadAd(AdRequest{});
    ASSERT_TRUE(Sdk::RaiseEvent("ads1.load_ok interstitial"));
    EXPECT_TRUE(ad.IsLoaded());
    // Covers the other state: here the load has ended, and Destroy must clear the loaded flag.
    ad.Destroy();
    EXPECT_FALSE(ad.IsLoaded());
}

TEST_F(Ads1Manual, EventForAnAdTheGameDroppedChangesNothing) {
    auto ad = std::make_unique<InterstitialAd>("unit");
    ad->LoadAd(AdRequest{});
    // Destroy is not called first, so the destructor itself has to withdraw the pending load. A
    // result delivered later would reach an object that no longer exists.
    ad.reset();
    EXPECT_FALSE(Sdk::RaiseEvent("ads1.load_ok interstitial"));
}

TEST_F(Ads1Manual, BannerShowsItselfOnceLoadedAndTogglesAfterwards) {
    BannerView banner("unit", AdSize(300, 250), AdPosition::Center, "bigbanner");
    EXPECT_FALSE(banner.IsVisible());
    banner.LoadAd(AdRequest{});
    ASSERT_TRUE(Sdk::RaiseEvent("ads1.load_ok bigbanner"));
    // No Show call came before this: a successful load makes the banner visible by itself.
    EXPECT_TRUE(banner.IsVisible());
    banner.Hide();
    EXPECT_FALSE(banner.IsVisible());
    // A hidden banner stays in this list with visible set to false. Only Destroy, further down,
    // takes it out.
    auto banners = Sdk::Banners();
    ASSERT_EQ(banners.size(), 1u);
    EXPECT_EQ(banners[0].slot, "bigbanner");
    EXPECT_EQ(banners[0].size.width(), 300);
    EXPECT_EQ(banners[0].position, AdPosition::Center);
    EXPECT_FALSE(banners[0].visible);
    banner.Show();
    EXPECT_TRUE(banner.IsVisible());
    banner.Destroy();
    EXPECT_FALSE(banner.IsVisible());
    EXPECT_TRUE(Sdk::Banners().empty());
}

TEST_F(Ads1Manual, BannerSlotMustBeABannerSlot) {
    // InterstitialAd results are raised under this name, so a banner must not take it as its slot.
    // The constructor refuses it, before any load is requested.
    EXPECT_THROW(BannerView("u", AdSize::Banner(), AdPosition::Top, "interstitial"), std::invalid_argument);
    EXPECT_THROW(BannerView("u", AdSize::Banner(), AdPosition::Top, ""), std::invalid_argument);
}

TEST_F(Ads1Manual, HandlerCallingBackIntoTheSdkDoesNotDeadlock) {
    InterstitialAd ad("unit");
    // A handler that shows the ad at once: Show raises OnAdOpening on the SDK thread, which is
    // the thread already running this handler.
    bool opened = false;
    ad.OnAdOpening.Subscribe([&] { opened = true; });
    // The call chain is RaiseEvent, OnAdLoaded, Show, OnAdOpening. If Show queued its work and
    // waited for the SDK thread, it would wait for the very thread it runs on and hang.
    ad.OnAdLoaded.Subscribe([&] { ad.Show(); });
    ad.LoadAd(AdRequest{});
    ASSERT_TRUE(Sdk::RaiseEvent("ads1.load_ok interstitial"));
    // The nested opening must be over by the time RaiseEvent returns, so there is no wait before
    // this check.
    EXPECT_TRUE(opened);
}

TEST_F(Ads1Manual, DestroyingTheHandleWaitsForARunningHandler) {
    auto ad = std::make_unique<InterstitialAd>("unit");
    std::atomic<bool> started{false}, release{false}, finished{false};
    // Holds the SDK thread inside the handler until release is set, so that the handle is
    // destroyed while its handler is running.
    ad->OnAdLoaded.Subscribe([&] {
        started = true;
        while (!release) std::this_thread::yield();
        finished = true;
    });
    ad->LoadAd(AdRequest{});
    // RaiseEvent returns only after the handler has run, so raising it on the test thread would
    // block before reset is reached.
    std::thread raiser([] { Sdk::RaiseEvent("ads1.load_ok interstitial"); });
    while (!started) std::this_thread::yield();
    // The release comes from a third thread because the test thread is to be blocked in reset. The
    // 20 ms leave time for reset to begin; if it returned without waiting, finished would still be
    // false.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        release = true;
    });
    ad.reset();  // must not return while the handler still runs
    EXPECT_TRUE(finished);
    // Both threads must be joined before they go out of scope, and the flags they use live in this
    // function.
    releaser.join();
    raiser.join();
}

TEST_F(Ads1Auto, InitializationAndLoadsCompleteByThemselves) {
    // SetUp leaves the simulator in manual mode, so each auto test switches before it requests
    // anything.
    Sdk::SetMode(SdkMode::Auto);
    std::atomic<bool> initialized{false};
    Ads1::Initialize([&] { initialized = true; });
    InterstitialAd ad("unit");
    BannerView banner("b", AdSize::SmartBanner(), AdPosition::Bottom, "banner1");
    ad.LoadAd(AdRequest{});
    banner.LoadAd(AdRequest{});
    // The banner's visibility stands in for its loaded state, since a banner shows itself once
    // loaded. WaitFor gives all three up to 5 s, against the fixture's automatic delay of 10 ms.
    EXPECT_TRUE(WaitFor([&] { return initialized && ad.IsLoaded() && banner.IsVisible(); }));
    // The runner's result events have nothing left to end.
    EXPECT_FALSE(Sdk::RaiseEvent("ads1.load_ok interstitial"));
}

TEST_F(Ads1Auto, HeadlessShowsFinishByThemselves) {
    Sdk::SetMode(SdkMode::Auto);
    InterstitialAd inter("i");
    RewardedAd rewarded("r");
    Seen si, sr;
    Watch(inter, si);
    Watch(rewarded, sr);
    inter.LoadAd(AdRequest{});
    rewarded.LoadAd(AdRequest{});
    // Both loads must be finished before the shows, because Show with nothing loaded opens
    // nothing.
    ASSERT_TRUE(WaitFor([&] { return inter.IsLoaded() && rewarded.IsLoaded(); }));
    inter.Show();
    // The third entry is the close, so the wait ends when the show is over, and the order is
    // compared afterwards.
    ASSERT_TRUE(WaitFor([&] { return si.Get().size() == 3; }));
    EXPECT_EQ(si.Get(), (std::vector<std::string>{"loaded", "opening", "closed"}));
    rewarded.Show();
    ASSERT_TRUE(WaitFor([&] { return sr.Get().size() == 4; }));
    EXPECT_EQ(sr.Get(), (std::vector<std::string>{"loaded", "opening", "reward", "closed"}));
    EXPECT_EQ(Sdk::CurrentOverlay().kind, SdkOverlay::Kind::None);
}

TEST_F(Ads1Auto, FrontEndOverlayClosesAnInterstitial) {
    Sdk::SetMode(SdkMode::Auto);
    // With a front end the ad stays up as an overlay until it is closed, while without one it
    // finishes by itself.
    Sdk::SetFrontEnd(true);
    InterstitialAd ad("i");
    Seen seen;
    Watch(ad, seen);
    ad.LoadAd(AdRequest{});
    ASSERT_TRUE(WaitFor([&] { return ad.IsLoaded(); }));
    ad.Show();
    auto overlay = Sdk::CurrentOverlay();
    EXPECT_EQ(overlay.kind, SdkOverlay::Kind::Interstitial);
    EXPECT_EQ(overlay.network, "ads1");
    Sdk::Tick(100);  // an interstitial has no countdown: it waits for the close button
    EXPECT_EQ(Sdk::CurrentOverlay().kind, SdkOverlay::Kind::Interstitial);
    Sdk::CloseOverlay();
    EXPECT_EQ(Sdk::CurrentOverlay().kind, SdkOverlay::Kind::None);
    // The overlay is gone as soon as CloseOverlay returns, but the "closed" event is raised on the
    // SDK thread, so it is waited for.
    ASSERT_TRUE(WaitFor([&] { return seen.Get().size() == 3; }));
    EXPECT_EQ(seen.Get().back(), "closed");
}

TEST_F(Ads1Auto, FrontEndRewardedCountdownGrantsThenCloses) {
    Sdk::SetMode(SdkMode::Auto);
    Sdk::SetFrontEnd(true);
    RewardedAd ad("r");
    Seen seen;
    Watch(ad, seen);
    ad.LoadAd(AdRequest{});
    ASSERT_TRUE(WaitFor([&] { return ad.IsLoaded(); }));
    ad.Show();
    EXPECT_EQ(Sdk::CurrentOverlay().kind, SdkOverlay::Kind::Rewarded);
    // The 5 comes from the fixture's SetRewardedCountdown. Ticks of 2 and 3 take it to 3 and then
    // to 0, at which point the overlay goes away without a CloseOverlay call.
    EXPECT_FLOAT_EQ(Sdk::CurrentOverlay().countdown, 5.0f);
    Sdk::Tick(2.0f);
    EXPECT_FLOAT_EQ(Sdk::CurrentOverlay().countdown, 3.0f);
    Sdk::Tick(3.0f);
    EXPECT_EQ(Sdk::CurrentOverlay().kind, SdkOverlay::Kind::None);
    ASSERT_TRUE(WaitFor([&] { return seen.Get().size() == 4; }));
    EXPECT_EQ(seen.Get(), (std::vector<std::string>{"loaded", "opening", "reward", "closed"}));
}

TEST_F(Ads1Auto, FrontEndRewardedClosedEarlyGivesNoReward) {
    Sdk::SetMode(SdkMode::Auto);
    Sdk::SetFrontEnd(true);
    RewardedAd ad("r");
    InterstitialAd other("i");
    Seen seen, otherSeen;
    Watch(ad, seen);
    Watch(other, otherSeen);
    ad.LoadAd(AdRequest{});
    other.LoadAd(AdRequest{});
    ASSERT_TRUE(WaitFor([&] { return ad.IsLoaded() && other.IsLoaded(); }));
    ad.Show();
    other.Show();  // one full-screen ad at a time: this one stays loaded
    EXPECT_TRUE(other.IsLoaded());
    // One of the five seconds passes, so 4 remain and the ad is closed before the reward is due.
    Sdk::Tick(1.0f);
    Sdk::CloseOverlay();
    ASSERT_TRUE(WaitFor([&] { return seen.Get().size() == 3; }));
    EXPECT_EQ(seen.Get(), (std::vector<std::string>{"loaded", "opening", "closed"}));
    // The refused Show raised neither "opening" nor "closed" on the second ad, and closing the
    // first one did not reach it.
    EXPECT_EQ(otherSeen.Get(), std::vector<std::string>{"loaded"});
}

}  // namespace
}  // namespace kx::test
