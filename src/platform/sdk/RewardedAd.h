// A rewarded video of the first ad network, in the slot "rewarded". A shown ad is used up: the
// loaded flag clears when it opens; the reward arrives through OnUserEarnedReward before the close.
// Events are raised on the SDK thread.
#pragma once
#include <memory>
#include <string>

#include "platform/sdk/Ads1.h"
#include "platform/sdk/SdkEvent.h"

namespace kx {

class RewardedAd {
    std::shared_ptr<Ads1Ad> ad_;  // first: the event references below bind to it

public:
    explicit RewardedAd(const std::string& adUnitId);
    RewardedAd(const RewardedAd&) = delete;
    RewardedAd& operator=(const RewardedAd&) = delete;
    // No handler of this object runs after the destructor returns.
    ~RewardedAd();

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
    SdkEvent<const std::string&, double>& OnUserEarnedReward;  // reward type and amount
};

}  // namespace kx
