// The ad services' SDK events arrive on the SDK's thread; these tests check that the game sees
// them only inside a frame, on the main thread, and that a service destroyed in between is safe.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "ads/AdCalls.h"
#include "ads/AdmobAds.h"
#include "ads/VexaAds.h"
#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/scene/Scene.h"
#include "platform/sdk/Sdk.h"
#include "platform/system/System.h"

using namespace kx;

namespace {

class AdsMainThread : public ::testing::Test {
protected:
    void SetUp() override {
        World::Reset();
        MainThreadQueue::main().drain();
        Sdk::Reset();
        Sdk::SetMode(SdkMode::Manual);
        SystemInfo::SetMemoryOverride(2048);
        Log::clearCaptured();
        AudioListener::SetPause(false);
        mainThread = std::this_thread::get_id();

        SceneObject* services = SceneObject::Create("Services");
        calls = services->AddComponent<AdCalls>();
        admob = services->AddComponent<AdmobAds>();
        vexa = services->AddComponent<VexaAds>();
        admob->Admob_Rewarded_Android = "acct/rewarded";
        admob->Admob_Interstitial_Android = "acct/inter";

        AdCalls::OnRewardCompleted.Subscribe([this](const std::string& r) {
            received.push_back(r);
            threads.push_back(std::this_thread::get_id());
            inFrameAtDelivery.push_back(inFrame);
        });
    }
    void TearDown() override {
        AdCalls::OnRewardCompleted.Clear();
        World::Reset();
        MainThreadQueue::main().drain();
        Sdk::Reset();
        Sdk::SetMode(SdkMode::Auto);
        SystemInfo::ClearMemoryOverride();
        AudioListener::SetPause(false);
    }

    void Frame() {
        inFrame = true;
        World::Current().Frame(0.02f);
        inFrame = false;
    }
    void Seconds(float s) {
        for (int i = 0; i < static_cast<int>(s / 0.02f + 0.5f); ++i) Frame();
    }
    // Raises an SDK event from a thread of our own (the SDK then runs it on its thread).
    static void RaiseFromOtherThread(const std::string& event) {
        bool honoured = false;
        std::thread t([&] { honoured = Sdk::RaiseEvent(event); });
        t.join();
        ASSERT_TRUE(honoured) << event;
    }
    // Initialization complete and every placement created, the rewarded ad loaded.
    void ReadyRewarded() {
        Frame();
        RaiseFromOtherThread("ads1.init_complete");
        Seconds(6.2f);
        ASSERT_NE(admob->rewardedAd, nullptr);
        RaiseFromOtherThread("ads1.load_ok rewarded");
        ASSERT_TRUE(admob->CheckRewarded());
    }
    static int LogCount(const std::string& line) {
        int n = 0;
        for (auto& l : Log::captured()) n += l == line;
        return n;
    }

    AdCalls* calls = nullptr;
    AdmobAds* admob = nullptr;
    VexaAds* vexa = nullptr;
    std::thread::id mainThread;
    bool inFrame = false;
    std::vector<std::string> received;
    std::vector<std::thread::id> threads;
    std::vector<bool> inFrameAtDelivery;
};

TEST_F(AdsMainThread, EarnedRewardReachesListenerOnlyDuringAFrameOnTheMainThread) {
    ReadyRewarded();
    calls->RewardVideo("Mode4");
    RaiseFromOtherThread("ads1.reward_earned");
    // The SDK has handled the event; the game has not seen it yet.
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(LogCount("givereward 2"), 0);
    EXPECT_FALSE(MainThreadQueue::main().empty());

    Frame();
    ASSERT_EQ(received, std::vector<std::string>{"Mode4"});
    EXPECT_EQ(threads[0], mainThread);
    EXPECT_TRUE(inFrameAtDelivery[0]);
    EXPECT_EQ(LogCount("givereward 2"), 1);
}

TEST_F(AdsMainThread, SecondNetworkRewardAlsoArrivesInAFrame) {
    Frame();
    RaiseFromOtherThread("ads2.loaded Rewarded_Android");
    EXPECT_FALSE(vexa->vexarewardedloaded);
    Frame();
    EXPECT_TRUE(vexa->vexarewardedloaded);
    RaiseFromOtherThread("ads1.init_complete");
    Seconds(6.2f);
    calls->RewardVideo("Mode3");  // first network's rewarded ad not loaded: the second one shows
    RaiseFromOtherThread("ads2.show_complete Rewarded_Android completed");
    EXPECT_TRUE(received.empty());
    Frame();
    ASSERT_EQ(received, std::vector<std::string>{"Mode3"});
    EXPECT_EQ(threads[0], mainThread);
    EXPECT_TRUE(inFrameAtDelivery[0]);
}

TEST_F(AdsMainThread, InterstitialCloseDestroysItAndLiftsAudioPauseInTheFrame) {
    Frame();
    RaiseFromOtherThread("ads1.init_complete");
    Seconds(3.2f);
    RaiseFromOtherThread("ads1.load_ok interstitial");
    AudioListener::SetPause(true);  // the game paused its audio for the ad
    calls->Admob_Vexa();
    RaiseFromOtherThread("ads1.closed interstitial");
    EXPECT_TRUE(AudioListener::pause());
    Frame();
    EXPECT_FALSE(AudioListener::pause());
    auto c = Sdk::Calls();
    EXPECT_EQ(std::count(c.begin(), c.end(), "ads1.destroy interstitial"), 1);
    // The same object takes the next load.
    InterstitialAd* before = admob->interstitial.get();
    calls->RequestAdmobInterstitial();
    EXPECT_EQ(admob->interstitial.get(), before);
    RaiseFromOtherThread("ads1.load_ok interstitial");
    EXPECT_TRUE(admob->CheckInterstitial());
}

TEST_F(AdsMainThread, ServiceDestroyedBeforeTheFrameDropsItsQueuedWork) {
    ReadyRewarded();
    admob->ShowRewarded();
    RaiseFromOtherThread("ads1.closed rewarded");  // queues a reload on the main thread
    SceneObject::Destroy(admob->gameObject());
    World::Current().FlushDestroys();
    ASSERT_FALSE(AdmobAds::instance);
    int loadsBefore = LogCount("At CreateAndLoadRewardedAd");
    Frame();  // the queued reload finds no manager and does nothing
    EXPECT_EQ(LogCount("At CreateAndLoadRewardedAd"), loadsBefore);
}

TEST_F(AdsMainThread, RewardWithoutAdCallsIsSkippedWithALine) {
    ReadyRewarded();
    calls->RewardVideo("x2");
    SceneObject::Destroy(calls);
    World::Current().FlushDestroys();
    ASSERT_FALSE(AdCalls::instance);
    RaiseFromOtherThread("ads1.reward_earned");
    Frame();
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(LogCount("givereward 2"), 1);
    EXPECT_EQ(LogCount("givereward: no AdCalls to deliver the reward"), 1);
}

// Callbacks that name no placement of this manager change nothing (also on a device below the
// gate, where the placement names stay absent).
TEST_F(AdsMainThread, SecondNetworkIgnoresForeignPlacements) {
    struct Case {
        int memory;
        std::string placement;
    };
    for (const Case& c : {Case{2048, "rewarded_android"}, Case{2048, "Other"}, Case{1024, "Rewarded_Android"},
                          Case{1024, "Interstitial_Android"}}) {
        TearDown();
        SetUp();
        SystemInfo::SetMemoryOverride(c.memory);
        Frame();
        vexa->OnAdLoaded(c.placement);
        EXPECT_FALSE(vexa->vexarewardedloaded) << c.placement;
        EXPECT_FALSE(vexa->vexainterstitialLoaded) << c.placement;
        vexa->vexarewardedloaded = vexa->vexainterstitialLoaded = true;
        size_t calls = Sdk::Calls().size();
        vexa->OnAdFailedToLoad(c.placement, Ads2::LoadError::NoFill, "no fill");
        vexa->OnShowFailure(c.placement, Ads2::ShowError::NotReady, "not ready");
        vexa->OnShowComplete(c.placement, Ads2::CompletionState::Completed);
        EXPECT_TRUE(vexa->vexarewardedloaded) << c.placement;
        EXPECT_TRUE(vexa->vexainterstitialLoaded) << c.placement;
        EXPECT_EQ(Sdk::Calls().size(), calls) << c.placement;
        EXPECT_TRUE(received.empty()) << c.placement;
    }
}

TEST_F(AdsMainThread, NoListenerMeansRewardUserDoesNothing) {
    AdCalls::OnRewardCompleted.Clear();
    SystemInfo::SetMemoryOverride(1535);
    Frame();
    calls->RewardVideo("Mode3");  // below the gate: delivered at once, to nobody
    EXPECT_EQ(calls->reward, "Mode3");
    int delivered = 0;
    AdCalls::OnRewardCompleted.Subscribe([&](const std::string&) { ++delivered; });
    calls->RewardUser();
    EXPECT_EQ(delivered, 1);
}

}  // namespace
