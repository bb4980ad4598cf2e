// AdmobAds: the first ad network's placements (two banners, a big banner, an interstitial and a
// rewarded video). It initializes the SDK on ad devices, requests the placements staggered after
// the initialization, and turns the SDK's events (raised on its own thread) into main-thread work.
#pragma once
#include <memory>
#include <string>

#include "platform/scene/Scene.h"
#include "platform/sdk/Sdk.h"

// Size of the two ordinary banners; any value other than Banner gives the smart banner.
enum class AdSizes : int32_t { Banner = 0, SmartBanner = 1 };

class AdmobAds : public kx::Behaviour {
public:
    static kx::Ref<AdmobAds> instance;
    std::unique_ptr<kx::InterstitialAd> interstitial;  // created by FT_RequestInterstitial
    std::unique_ptr<kx::BannerView> bannerView1;
    std::unique_ptr<kx::BannerView> bannerView2;
    std::unique_ptr<kx::BannerView> BigBannerView;
    std::unique_ptr<kx::RewardedAd> rewardedAd;  // created by FT_CreateAndLoadRewardedAd
    std::string Admob_Interstitial_Android;
    std::string Admob_Banner_Android1;
    std::string Admob_Banner_Android2;
    std::string Admob_BigBanner_Android3;
    std::string Admob_Rewarded_Android;
    AdSizes _bannerType = AdSizes::Banner;
    kx::AdPosition _bannerPosition1 = kx::AdPosition::Bottom;
    kx::AdPosition _bannerPosition2 = kx::AdPosition::Top;
    kx::AdPosition _BigbannerPosition = kx::AdPosition::Center;
    bool TestAds = false;
    bool TwoBanners = false;
    bool BigBanner = false;

    ~AdmobAds() override;
    void Start() override;

    void RequestForBigBanner();
    void RequestBanner1();
    void RequestBanner2();
    void FT_RequestInterstitial();
    void FT_CreateAndLoadRewardedAd();
    void RequestInterstitial();
    void CreateAndLoadRewardedAd();

    void ShowBanners();
    void HideBanners();
    void ShowBigBanner_1();
    void HideBigBanner_1();
    void HideBanner();

    bool CheckInterstitial();
    void ShowInterstitial();
    bool CheckRewarded();
    void ShowRewarded();
    static bool IsValidSDK();

    // SDK events, called on the SDK's thread: each only queues its reaction for the main thread.
    void HandleUserEarnedReward(const std::string& type, double amount);
    void HandleRewardedAdClosed();
    void HandleOnAdClosed();

    static void Reflect(kx::TypeBuilder<AdmobAds>& t);

private:
    // Scheduled on the main thread once the SDK reports its initialization complete.
    void OnInitializationComplete();

    // Set on the main thread before any SDK callback can run; SDK-thread handlers copy it so the
    // queued action finds out on the main thread whether this object still exists.
    kx::Ref<AdmobAds> self_;
};
