// VexaAds: the second video-ad network, one interstitial and one rewarded placement. It keeps a
// loaded flag per placement from the SDK's load callbacks (delivered on the main thread by the
// SDK), shows a placement when AdCalls falls back to it, and reports completed rewarded videos.
#pragma once
#include <optional>
#include <string>

#include "platform/scene/Scene.h"
#include "platform/sdk/Sdk.h"

class VexaAds : public kx::Behaviour, public kx::Ads2::LoadListener, public kx::Ads2::ShowListener {
public:
    static kx::Ref<VexaAds> instance;
    std::string VexaIdAndroid;
    std::optional<std::string> _adUnitIdInterstitial;  // set on ad devices only
    std::optional<std::string> _adUnitIdRewarded;
    bool vexarewardedloaded = false;
    bool vexainterstitialLoaded = false;
    bool TestAds = false;

    void Start() override;

    void ShowVexaAd();
    void ShowRewardedVexa();
    static bool IsValidSDK();

    // Load listener.
    void OnAdLoaded(const std::string& placement) override;
    void OnAdFailedToLoad(const std::string& placement, kx::Ads2::LoadError error,
                          const std::string& message) override;
    // Show listener.
    void OnShowFailure(const std::string& placement, kx::Ads2::ShowError error,
                       const std::string& message) override;
    void OnShowStart(const std::string& placement) override;
    void OnShowClick(const std::string& placement) override;
    void OnShowComplete(const std::string& placement, kx::Ads2::CompletionState state) override;

    static void Reflect(kx::TypeBuilder<VexaAds>& t);

private:
    bool IsRewarded(const std::string& p) const { return _adUnitIdRewarded && p == *_adUnitIdRewarded; }
    bool IsInterstitial(const std::string& p) const {
        return _adUnitIdInterstitial && p == *_adUnitIdInterstitial;
    }
};
