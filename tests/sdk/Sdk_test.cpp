// The shared part of the SDK simulators: the call record's spellings, event parsing, Reset.
#include <gtest/gtest.h>

#include <thread>

#include "sdk/SdkFixture.h"

namespace kx::test {
namespace {

using SdkCalls = SdkFixture;

// The expected list grows from case to case and is compared whole after each call, so a missing,
// extra or reordered record fails at the case that caused it.
TEST_F(SdkCalls, EveryCallIsRecordedInTheRunnersSpelling) {
    struct Case {
        std::function<void()> call;
        std::vector<std::string> spellings;
    };
    // Objects outlive their cases so that later calls can act on them.
    std::unique_ptr<BannerView> b1, b2, big;
    std::unique_ptr<InterstitialAd> inter;
    std::unique_ptr<RewardedAd> rewarded;
    // The cases depend on their order: the lambdas capture the pointers by reference, and the
    // load, show and destroy cases dereference pointers that stay null until the creating cases
    // have run.
    const std::vector<Case> cases = {
        {[] { Ads1::Initialize([] {}); }, {"ads1.initialize"}},
        {[&] { b1 = std::make_unique<BannerView>("id-1", AdSize::Banner(), AdPosition::Top, "banner1"); },
         {"ads1.create_banner id-1 Banner Top"}},
        {[&] { b2 = std::make_unique<BannerView>("id-2", AdSize::SmartBanner(), AdPosition::BottomRight, "banner2"); },
         {"ads1.create_banner id-2 SmartBanner BottomRight"}},
        {[&] { big = std::make_unique<BannerView>("id-3", AdSize(300, 250), AdPosition::Center, "bigbanner"); },
         {"ads1.create_banner id-3 300x250 Center"}},
        {[&] { inter = std::make_unique<InterstitialAd>("id-4"); }, {"ads1.create_interstitial id-4"}},
        {[&] { rewarded = std::make_unique<RewardedAd>("id-5"); }, {"ads1.create_rewarded id-5"}},
        {[&] {
             // A banner is recorded under the name given as its last constructor argument, so b1
             // appears as banner1 and not as id-1. The other two ads appear as interstitial and
             // rewarded, again without their ids.
             b1->LoadAd({});
             b2->LoadAd({});
             big->LoadAd({});
             inter->LoadAd({});
             rewarded->LoadAd({});
         },
         {"ads1.load banner1", "ads1.load banner2", "ads1.load bigbanner", "ads1.load interstitial",
          "ads1.load rewarded"}},
        {[&] {
             b1->Show();
             big->Hide();
             inter->Show();
             rewarded->Show();
         },
         {"ads1.show banner1", "ads1.hide bigbanner", "ads1.show interstitial", "ads1.show rewarded"}},
        {[&] {
             b2->Destroy();
             inter->Destroy();
         },
         {"ads1.destroy banner2", "ads1.destroy interstitial"}},
        {[] { Ads2::Initialize("4455667", true); }, {"ads2.initialize 4455667 True"}},
        {[] { Ads2::Initialize("4455667", false); }, {"ads2.initialize 4455667 False"}},
        {[] { Ads2::Load("Rewarded_Android", nullptr); }, {"ads2.load Rewarded_Android"}},
        {[] { Ads2::Show("Interstitial_Android", nullptr); }, {"ads2.show Interstitial_Android"}},
        {[] { Analytics::Initialize(); }, {"analytics.initialize"}},
    };
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        c.call();
        expected.insert(expected.end(), c.spellings.begin(), c.spellings.end());
        EXPECT_EQ(Sdk::Calls(), expected);
    }
    // Positions not covered above.
    const std::vector<std::pair<AdPosition, std::string>> positions = {
        {AdPosition::Bottom, "Bottom"}, {AdPosition::TopLeft, "TopLeft"}, {AdPosition::TopRight, "TopRight"},
        {AdPosition::BottomLeft, "BottomLeft"}};
    for (auto& [pos, name] : positions) {
        // Clears what the cases above and the previous turn recorded, so that the one creation is
        // the whole list, for example "ads1.create_banner x Banner Bottom" on the first turn.
        Sdk::Reset();
        BannerView b("x", AdSize::Banner(), pos, "banner1");
        EXPECT_EQ(Sdk::Calls(), std::vector<std::string>{"ads1.create_banner x Banner " + name});
    }
}

TEST_F(SdkCalls, EventsRecordNothing) {
    InterstitialAd ad("u");
    ad.LoadAd({});
    // Taken after the construction and the load, so that a later difference could come only from
    // the event. The event must also be accepted, or an unchanged record would prove nothing.
    auto before = Sdk::Calls();
    EXPECT_TRUE(Sdk::RaiseEvent("ads1.load_ok interstitial"));
    EXPECT_EQ(Sdk::Calls(), before);
}

TEST_F(SdkCalls, UnknownOrMalformedEventsAreRefused) {
    // With a load pending, "ads1.load_ok interstitial extra" can be refused only for its extra
    // word, not for want of a load to finish.
    InterstitialAd ad("u");
    ad.LoadAd({});
    // Covers empty and cut-off text, an unknown prefix or event, a missing or surplus argument,
    // and banners that this test never created. The last entry is the spelling of a recorded call,
    // which is not an event.
    const std::vector<std::string> refused = {
        "",
        "ads1",
        "ads1.",
        "ads3.init_complete",
        "ads1.bogus",
        "ads1.load_ok",
        "ads1.load_ok interstitial extra",
        "ads1.load_ok banner9",
        "ads1.closed banner1",
        "ads1.init_complete now",
        "ads2.loaded",
        "ads2.show_complete P completed extra",
        "analytics.initialize",
    };
    for (const auto& e : refused) EXPECT_FALSE(Sdk::RaiseEvent(e)) << '"' << e << '"';
    // None of them ended the pending load.
    EXPECT_TRUE(Sdk::RaiseEvent("ads1.load_ok interstitial"));
}

TEST_F(SdkCalls, RecordIsSafeFromManyThreads) {
    std::vector<std::thread> threads;
    // Four threads with 500 records each must give exactly 2000; an append lost to a race would
    // leave fewer.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 500; ++i) Sdk::Record("x");
        });
    // The count is read only after all writers have ended. Destroying a thread that is still
    // joinable would also terminate the program.
    for (auto& t : threads) t.join();
    EXPECT_EQ(Sdk::Calls().size(), 2000u);
}

TEST_F(SdkCalls, ResetForgetsCallsPendingWorkAndAutoTimers) {
    // Each of the three events raised after the Reset matches work begun here, so its refusal
    // shows that the pending work was dropped.
    Ads1::Initialize([] {});
    InterstitialAd ad("u");
    ad.LoadAd({});
    Ads2::Load("P", nullptr);
    Analytics::ProgressionEvent(Analytics::ProgressionStatus::Start, "MainMenu");
    Sdk::Reset();
    EXPECT_TRUE(Sdk::Calls().empty());
    EXPECT_TRUE(Analytics::StartEvents().empty());
    EXPECT_FALSE(Sdk::RaiseEvent("ads1.init_complete"));
    EXPECT_FALSE(Sdk::RaiseEvent("ads1.load_ok interstitial"));
    EXPECT_FALSE(Sdk::RaiseEvent("ads2.loaded P"));

    // An auto-mode load whose timer has not fired yet never completes after a Reset.
    Sdk::SetMode(SdkMode::Auto);
    // Long enough for the Reset below to come before the timer of this load fires.
    Sdk::SetAutoDelay(std::chrono::milliseconds(50));
    InterstitialAd late("u");
    late.LoadAd({});
    Sdk::Reset();
    // A later load's timer fires after the cancelled one would have.
    InterstitialAd marker("m");
    marker.LoadAd({});
    // Waiting for the marker shows that enough time has passed; without it, late could be unloaded
    // merely because its timer was not due yet.
    ASSERT_TRUE(WaitFor([&] { return marker.IsLoaded(); }));
    EXPECT_FALSE(late.IsLoaded());
}

}  // namespace
}  // namespace kx::test
