// The ads as the window draws them, without a display: banners at their positions and sizes, the
// full-screen overlays, the modal pointer and the back key, and the notice after a reward.
#include "platform/render/AdOverlayView.h"

#include <gtest/gtest.h>

#include <cmath>

#include "sdk/SdkFixture.h"

namespace kx::test {
namespace {

// Drives ads through the SDK objects and inspects the draw list that the view builds from them, so
// no window is needed. A test loads an ad, waits for the load to finish, shows it if it is
// full-screen, and then calls Build, HandlePress, Tick or Back with an explicit size or time step.
// The modal state is static on AdOverlayView, while the reward notice is asked of the view object.
class AdOverlayViewTest : public SdkFixture {
protected:
    void SetUp() override {
        SdkFixture::SetUp();
        Sdk::SetMode(SdkMode::Auto);
        Sdk::SetFrontEnd(true);
    }
    // The pointers refer into list.commands, so the list must outlive the result and must not grow
    // while it is in use.
    template <class T>
    static std::vector<const T*> Commands(const UiDrawList& list) {
        std::vector<const T*> out;
        for (const UiCommand& c : list.commands)
            if (const T* t = std::get_if<T>(&c)) out.push_back(t);
        return out;
    }
    // All four values must agree within half a unit, which leaves room for float rounding but not
    // for a shift of a whole pixel.
    static bool HasQuad(const UiDrawList& list, UiRect r) {
        for (const UiQuad* q : Commands<UiQuad>(list))
            if (std::fabs(q->rect.x - r.x) < 0.5f && std::fabs(q->rect.y - r.y) < 0.5f &&
                std::fabs(q->rect.width - r.width) < 0.5f && std::fabs(q->rect.height - r.height) < 0.5f)
                return true;
        return false;
    }
    // Looks for a substring, so a label may carry more words around the part asked for.
    static bool HasText(const UiDrawList& list, const std::string& part) {
        for (const UiText* t : Commands<UiText>(list))
            if (t->text.find(part) != std::string::npos) return true;
        return false;
    }
    AdOverlayView view;
};

TEST_F(AdOverlayViewTest, BannersAreLabelledBarsAtTheirPositions) {
    BannerView bottom("b", AdSize::Banner(), AdPosition::Bottom, "banner1");
    BannerView top("t", AdSize::SmartBanner(), AdPosition::Top, "banner2");
    BannerView big("g", AdSize(300, 250), AdPosition::TopRight, "bigbanner");
    bottom.LoadAd(AdRequest{});
    top.LoadAd(AdRequest{});
    big.LoadAd(AdRequest{});
    // Loading finishes asynchronously, so the test waits for all three banners before it builds
    // the list.
    ASSERT_TRUE(WaitFor([&] { return bottom.IsLoaded() && top.IsLoaded() && big.IsLoaded(); }));
    UiDrawList list;
    view.Build(list, 1280, 720, 0, 0);
    // The 320 x 50 banner is centred on the bottom edge: (1280 - 320) / 2 = 480 and 720 - 50 =
    // 670. The top right one starts at 1280 - 300 = 980.
    EXPECT_TRUE(HasQuad(list, {480, 670, 320, 50}));
    EXPECT_TRUE(HasQuad(list, {0, 0, 1280, 50}));
    EXPECT_TRUE(HasQuad(list, {980, 0, 300, 250}));
    EXPECT_TRUE(HasText(list, "banner1"));
    EXPECT_TRUE(HasText(list, "bigbanner"));
    EXPECT_FALSE(AdOverlayView::modal());

    // Twice the window: twice the size (a smart banner stays full width).
    UiDrawList large;
    view.Build(large, 2560, 1440, 0, 0);
    // At scale 2 the banner is 640 x 100, which gives (2560 - 640) / 2 = 960 and 1440 - 100 =
    // 1340.
    EXPECT_TRUE(HasQuad(large, {960, 1340, 640, 100}));
    EXPECT_TRUE(HasQuad(large, {0, 0, 2560, 100}));

    bottom.Hide();
    UiDrawList hidden;
    view.Build(hidden, 1280, 720, 0, 0);
    EXPECT_FALSE(HasText(hidden, "banner1"));
    EXPECT_TRUE(HasText(hidden, "banner2"));
}

TEST_F(AdOverlayViewTest, AnInterstitialTakesThePointerUntilItsCloseButton) {
    InterstitialAd ad("i");
    ad.LoadAd(AdRequest{});
    ASSERT_TRUE(WaitFor([&] { return ad.IsLoaded(); }));
    // The ad is loaded but not shown, and loading alone must not take input.
    EXPECT_FALSE(view.HandlePress(10, 10, 1280, 720));  // nothing up: the game gets the press
    ad.Show();
    ASSERT_TRUE(AdOverlayView::modal());
    UiDrawList list;
    view.Build(list, 1280, 720, 0, 0);
    EXPECT_TRUE(HasQuad(list, {0, 0, 1280, 720}));
    EXPECT_TRUE(HasText(list, "Close"));
    EXPECT_TRUE(view.HandlePress(640, 360, 1280, 720));  // swallowed, the ad stays
    EXPECT_TRUE(AdOverlayView::modal());
    // The button depends on the window size, so it is asked for with the same size that
    // HandlePress gets.
    UiRect close = AdOverlayView::CloseButton(1280, 720);
    EXPECT_GT(close.x, 640);
    EXPECT_LT(close.y, 100);
    EXPECT_TRUE(view.HandlePress(close.x + 5, close.y + 5, 1280, 720));
    EXPECT_FALSE(AdOverlayView::modal());
}

TEST_F(AdOverlayViewTest, ARewardedVideoCountsDownPaysAndShowsTheNotice) {
    Sdk::SetRewardedCountdown(2.0f);
    RewardedAd ad("r");
    // Atomic because the reward handler may run on another thread; the test waits for the count
    // further down instead of reading it at once.
    std::atomic<int> paid{0};
    ad.OnUserEarnedReward.Subscribe([&](const std::string&, double) { ++paid; });
    ad.LoadAd(AdRequest{});
    ASSERT_TRUE(WaitFor([&] { return ad.IsLoaded(); }));
    ad.Show();
    UiDrawList list;
    view.Build(list, 1280, 720, 0, 0);
    EXPECT_TRUE(HasText(list, "Reward in 2 s"));
    view.Tick(1.5f);
    UiDrawList later;
    view.Build(later, 1280, 720, 0, 0);
    // After 1.5 of 2 seconds 0.5 is left, and the label rounds it up to 1.
    EXPECT_TRUE(HasText(later, "Reward in 1 s"));
    EXPECT_FALSE(view.rewardNoticeShown());
    // The total is now 2.1 seconds, past the countdown, so the ad closes by itself without a
    // press.
    view.Tick(0.6f);
    EXPECT_FALSE(AdOverlayView::modal());
    EXPECT_TRUE(view.rewardNoticeShown());
    ASSERT_TRUE(WaitFor([&] { return paid.load() == 1; }));
    UiDrawList after;
    view.Build(after, 1280, 720, 0, 0);
    EXPECT_TRUE(HasText(after, "Reward earned"));
    // One tick of the full duration is enough to end the notice.
    view.Tick(AdOverlayView::kRewardNoticeSeconds);
    EXPECT_FALSE(view.rewardNoticeShown());

    // Closed early with the back key: no reward, no notice.
    RewardedAd second("r2");
    second.LoadAd(AdRequest{});
    ASSERT_TRUE(WaitFor([&] { return second.IsLoaded(); }));
    second.Show();
    ASSERT_TRUE(AdOverlayView::modal());
    // Only 0.5 of the 2 seconds has passed, so the reward is not yet due when the back key closes
    // the ad.
    view.Tick(0.5f);
    EXPECT_TRUE(view.Back());
    EXPECT_FALSE(AdOverlayView::modal());
    EXPECT_FALSE(view.rewardNoticeShown());
    // With no ad left to close, Back returns false and the key is not consumed.
    EXPECT_FALSE(view.Back());
}

}  // namespace
}  // namespace kx::test
