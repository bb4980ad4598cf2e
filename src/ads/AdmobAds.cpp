// AdmobAds: the first network's placements, their staggered requests and the SDK event hand-off.
#include "ads/AdmobAds.h"

#include "ads/AdCalls.h"
#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/system/System.h"

using namespace kx;

// Loads and shows banner, interstitial and rewarded ads through objects that stay null until their
// first request. Start begins the SDK initialization, whose completion hops to the main thread and
// schedules the first requests with different delays. The show, hide and check methods then work
// on whichever objects exist. SDK events arrive on another thread, so their handlers queue lambdas
// for the main thread, and those that need this object copy self_ and test it there. Earned
// rewards are passed on to AdCalls.
kx::Ref<AdmobAds> AdmobAds::instance;

namespace {

// The bool exists so that the registration runs during static initialization. The numbers must
// match the values of AdSizes in the header.
[[maybe_unused]] const bool kAdSizes = RegisterEnum<AdSizes>("AdSizes", {{"Banner", 0}, {"SmartBanner", 1}});
[[maybe_unused]] const bool kAdPositions = RegisterEnum<AdPosition>("AdPosition", {{"Top", 0},
                                                                                   {"Bottom", 1},
                                                                                   {"TopLeft", 2},
                                                                                   {"TopRight", 3},
                                                                                   {"BottomLeft", 4},
                                                                                   {"BottomRight", 5},
                                                                                   {"Center", 6}});

// The network's published test identifiers.
const char* const kTestInterstitial = "ca-app-pub-3940256099942544/1033173712";
// One banner identifier serves all three banner views in test mode.
const char* const kTestBanner = "ca-app-pub-3940256099942544/6300978111";
const char* const kTestRewarded = "ca-app-pub-3940256099942544/5224354917";

}  // namespace

// The destructor body runs before the members are destroyed, so self_ and the other fields are
// still usable while a running handler finishes. Resetting a placement that was not requested does
// nothing.
AdmobAds::~AdmobAds() {
    // The ad handles go first: each one waits for a handler of its own still running on the SDK
    // thread, so none of them can reach this object afterwards.
    interstitial.reset();
    rewardedAd.reset();
    bannerView1.reset();
    bannerView2.reset();
    BigBannerView.reset();
}

// Uses the same check in AdCalls as VexaAds does, so both networks agree on whether ads run on
// this device.
bool AdmobAds::IsValidSDK() {
    return AdCalls::IsValidSDK();
}

void AdmobAds::Start() {
    // Must precede Ads1::Initialize, whose lambda copies it. An empty copy would make the
    // completion do nothing.
    self_ = this;
    if (!instance)
        instance = this;
    else
        SceneObject::Destroy(gameObject());  // the first service of the run stays
    SceneObject::DontDestroyOnLoad(gameObject());
    // Overwrites the configured identifiers before a request reads them; the request methods take
    // whatever the fields hold at that moment.
    if (TestAds) {
        Admob_Interstitial_Android = kTestInterstitial;
        Admob_Banner_Android1 = kTestBanner;
        Admob_Banner_Android2 = kTestBanner;
        Admob_BigBanner_Android3 = kTestBanner;
        Admob_Rewarded_Android = kTestRewarded;
    }
    // Without a valid SDK no requests are scheduled, and the request methods repeat the check, so
    // the ad objects stay null.
    if (IsValidSDK()) {
        // The completion runs on the SDK thread; the staggered schedule starts on the main thread.
        Ads1::Initialize([self = self_] {
            // The object may be destroyed between the SDK's completion and the queued call, so
            // self is tested on the main thread.
            Ads1::MainThreadExecute([self] {
                if (self) self->OnInitializationComplete();
            });
        });
    }
    // The method is named by a string, so the compiler does not notice a rename; the same name is
    // listed in Reflect.
    Invoke("HideBigBanner_1", 1.5f);
    Analytics::Initialize();
}

// The delays all count from this call and do not add up. With both flags set, the big banner is
// requested after 1 s, the two banners after 2 s, the interstitial after 3 s and the rewarded ad
// after 6 s.
void AdmobAds::OnInitializationComplete() {
    if (BigBanner) Invoke("RequestForBigBanner", 1);
    Invoke("RequestBanner1", 2);
    if (TwoBanners) Invoke("RequestBanner2", 2);
    Invoke("FT_RequestInterstitial", 3);
    Invoke("FT_CreateAndLoadRewardedAd", 6);
}

// The type and position are read here, so later changes to the fields need another request. A
// repeated call builds the new view first, then the assignment destroys the old one.
void AdmobAds::RequestBanner1() {
    if (!IsValidSDK()) return;
    Log::line("Banner Ad 1 Req");
    AdSize size = _bannerType == AdSizes::Banner ? AdSize::Banner() : AdSize::SmartBanner();
    bannerView1 = std::make_unique<BannerView>(Admob_Banner_Android1, size, _bannerPosition1, "banner1");
    bannerView1->LoadAd(AdRequest{});
}

void AdmobAds::RequestBanner2() {
    if (!IsValidSDK()) return;
    Log::line("Banner Ad 2 Req");
    AdSize size = _bannerType == AdSizes::Banner ? AdSize::Banner() : AdSize::SmartBanner();
    bannerView2 = std::make_unique<BannerView>(Admob_Banner_Android2, size, _bannerPosition2, "banner2");
    bannerView2->LoadAd(AdRequest{});
}

void AdmobAds::RequestForBigBanner() {
    if (!IsValidSDK()) return;
    Log::line("Banner BigRequest Req");
    // The size is fixed at 300 by 250; _bannerType has no influence here.
    BigBannerView = std::make_unique<BannerView>(Admob_BigBanner_Android3, AdSize(300, 250),
                                                 _BigbannerPosition, "bigbanner");
    BigBannerView->LoadAd(AdRequest{});
}

void AdmobAds::FT_RequestInterstitial() {
    if (!IsValidSDK()) return;
    interstitial = std::make_unique<InterstitialAd>(Admob_Interstitial_Android);
    interstitial->LoadAd(AdRequest{});
    interstitial->OnAdClosed.Subscribe([this] { HandleOnAdClosed(); });
}

void AdmobAds::FT_CreateAndLoadRewardedAd() {
    Log::line("At FT_CreateAndLoadRewardedAd");
    if (!IsValidSDK()) return;
    rewardedAd = std::make_unique<RewardedAd>(Admob_Rewarded_Android);
    // The handlers can capture this because the destructor resets rewardedAd, which waits for a
    // running handler.
    rewardedAd->OnUserEarnedReward.Subscribe(
        [this](const std::string& type, double amount) { HandleUserEarnedReward(type, amount); });
    rewardedAd->OnAdClosed.Subscribe([this] { HandleRewardedAdClosed(); });
    // The message is copied because the queued lambda runs after this handler has returned. It
    // needs nothing from this object, so it captures no reference to it.
    rewardedAd->OnAdFailedToShow.Subscribe([](const std::string& message) {
        Ads1::MainThreadExecute([message] { Log::line("Rewarded ad failed to show: " + message); });
    });
    rewardedAd->LoadAd(AdRequest{});
}

void AdmobAds::RequestInterstitial() {
    if (!IsValidSDK() || !interstitial) return;  // no object yet: nothing to load into
    interstitial->LoadAd(AdRequest{});
}

// Loads into the existing object, so the handlers subscribed in FT_CreateAndLoadRewardedAd stay
// attached and are not added twice. HandleRewardedAdClosed calls it to prepare the next video.
void AdmobAds::CreateAndLoadRewardedAd() {
    Log::line("At CreateAndLoadRewardedAd");
    if (!IsValidSDK() || !rewardedAd) return;
    rewardedAd->LoadAd(AdRequest{});
}

// Showing the ordinary banners hides the big one. HideBanners does not reverse that: the big
// banner stays hidden until ShowBigBanner_1.
void AdmobAds::ShowBanners() {
    if (bannerView1) bannerView1->Show();
    if (bannerView2) bannerView2->Show();
    if (BigBannerView) BigBannerView->Hide();
}

void AdmobAds::HideBanners() {
    if (bannerView1) bannerView1->Hide();
    if (bannerView2) bannerView2->Hide();
}

// A call made before the view exists is not remembered for later, and the ordinary banners are
// left as they are.
void AdmobAds::ShowBigBanner_1() {
    if (BigBannerView) BigBannerView->Show();
}

void AdmobAds::HideBigBanner_1() {
    if (BigBannerView) BigBannerView->Hide();
}

// Covers all three views, unlike HideBanners, which leaves the big one alone.
void AdmobAds::HideBanner() {
    HideBanners();
    HideBigBanner_1();
}

// False covers both a missing object and an ad that is not loaded.
bool AdmobAds::CheckInterstitial() {
    return interstitial && interstitial->IsLoaded();
}

void AdmobAds::ShowInterstitial() {
    if (interstitial) interstitial->Show();
}

bool AdmobAds::CheckRewarded() {
    return rewardedAd && rewardedAd->IsLoaded();
}

// Returning from here grants nothing; the reward follows through HandleUserEarnedReward when the
// SDK reports it.
void AdmobAds::ShowRewarded() {
    if (rewardedAd) rewardedAd->Show();
}

// ---- SDK thread: queue only; everything below the MainThreadExecute runs in a frame.

void AdmobAds::HandleUserEarnedReward(const std::string& /*type*/, double /*amount*/) {
    // Captures nothing, so the reward is delivered even if this object is gone by then.
    // AdCalls::instance is looked up when the lambda runs, and the reported type and amount play
    // no part.
    Ads1::MainThreadExecute([] {
        Log::line("givereward 2");
        if (!AdCalls::instance) {
            Log::line("givereward: no AdCalls to deliver the reward");
            return;
        }
        AdCalls::instance->RewardUser();
    });
}

// Runs on closing whether or not a reward was earned, so a video left early is also followed by a
// new load.
void AdmobAds::HandleRewardedAdClosed() {
    Ads1::MainThreadExecute([self = self_] {
        if (self) self->CreateAndLoadRewardedAd();
    });
}

void AdmobAds::HandleOnAdClosed() {
    Ads1::MainThreadExecute([self = self_] {
        // The field keeps the destroyed object: later loads of RequestInterstitial go to it.
        if (self && self->interstitial) self->interstitial->Destroy();
        // Stands outside the check above, so the audio pause is lifted even when this object or
        // its interstitial no longer exists.
        AudioListener::SetPause(false);
    });
}

void AdmobAds::Reflect(TypeBuilder<AdmobAds>& t) {
    // The has... properties report that an object exists, not that its ad is loaded: after
    // FT_RequestInterstitial, hasInterstitial is true while CheckInterstitial can still return
    // false.
    t.field("Admob_Interstitial_Android", &AdmobAds::Admob_Interstitial_Android)
        .field("Admob_Banner_Android1", &AdmobAds::Admob_Banner_Android1)
        .field("Admob_Banner_Android2", &AdmobAds::Admob_Banner_Android2)
        .field("Admob_BigBanner_Android3", &AdmobAds::Admob_BigBanner_Android3)
        .field("Admob_Rewarded_Android", &AdmobAds::Admob_Rewarded_Android)
        .field("_bannerType", &AdmobAds::_bannerType)
        .field("_bannerPosition1", &AdmobAds::_bannerPosition1)
        .field("_bannerPosition2", &AdmobAds::_bannerPosition2)
        .field("_BigbannerPosition", &AdmobAds::_BigbannerPosition)
        .field("TestAds", &AdmobAds::TestAds)
        .field("TwoBanners", &AdmobAds::TwoBanners)
        .field("BigBanner", &AdmobAds::BigBanner)
        // Which ad objects exist, for scripts (the objects themselves belong to the SDK).
        .property(
            "hasInterstitial", [](AdmobAds& a) { return a.interstitial != nullptr; }, nullptr)
        .property(
            "hasRewardedAd", [](AdmobAds& a) { return a.rewardedAd != nullptr; }, nullptr)
        .property(
            "hasBannerView1", [](AdmobAds& a) { return a.bannerView1 != nullptr; }, nullptr)
        .property(
            "hasBannerView2", [](AdmobAds& a) { return a.bannerView2 != nullptr; }, nullptr)
        .property(
            "hasBigBannerView", [](AdmobAds& a) { return a.BigBannerView != nullptr; }, nullptr)
        .method("RequestForBigBanner", &AdmobAds::RequestForBigBanner)
        .method("RequestBanner1", &AdmobAds::RequestBanner1)
        .method("RequestBanner2", &AdmobAds::RequestBanner2)
        .method("FT_RequestInterstitial", &AdmobAds::FT_RequestInterstitial)
        .method("FT_CreateAndLoadRewardedAd", &AdmobAds::FT_CreateAndLoadRewardedAd)
        .method("RequestInterstitial", &AdmobAds::RequestInterstitial)
        .method("CreateAndLoadRewardedAd", &AdmobAds::CreateAndLoadRewardedAd)
        .method("ShowBanners", &AdmobAds::ShowBanners)
        .method("HideBanners", &AdmobAds::HideBanners)
        .method("ShowBigBanner_1", &AdmobAds::ShowBigBanner_1)
        .method("HideBigBanner_1", &AdmobAds::HideBigBanner_1)
        .method("HideBanner", &AdmobAds::HideBanner)
        .method("CheckInterstitial", &AdmobAds::CheckInterstitial)
        .method("ShowInterstitial", &AdmobAds::ShowInterstitial)
        .method("CheckRewarded", &AdmobAds::CheckRewarded)
        .method("ShowRewarded", &AdmobAds::ShowRewarded)
        .staticField("instance", &AdmobAds::instance);
}
KX_REGISTER(AdmobAds, kx::Behaviour)
