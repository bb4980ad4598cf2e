// An interstitial of the first ad network, in the slot "interstitial". A shown ad is used up: the
// loaded flag clears when it opens, and a new load makes it ready again (also after Destroy).
// Events are raised on the SDK thread.
#pragma once
#include <memory>
#include <string>

#include "platform/sdk/Ads1.h"
#include "platform/sdk/SdkEvent.h"

namespace kx {

class InterstitialAd {
    std::shared_ptr<Ads1Ad> ad_;  // first: the event references below bind to it

public:
    explicit InterstitialAd(const std::string& adUnitId);
    InterstitialAd(const InterstitialAd&) = delete;
    InterstitialAd& operator=(const InterstitialAd&) = delete;
    // No handler of this object runs after the destructor returns.
    ~InterstitialAd();

    void LoadAd(const AdRequest& request);
    // Opens the ad when one is loaded and no other full-screen ad is up; otherwise does nothing.
    void Show();
    bool IsLoaded() const;
    void Destroy();

    const std::string& slot() const;
    const std::string& adUnitId() const;

    SdkEvent<>& OnAdLoaded;
    SdkEvent<const std::string&>& OnAdFailedToLoad;  // the failure's message
    SdkEvent<>& OnAdOpening;
    SdkEvent<>& OnAdClosed;
};

}  // namespace kx
