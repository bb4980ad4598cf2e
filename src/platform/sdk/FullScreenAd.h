// What the first ad network's full-screen ads (interstitials and rewarded videos) have in common:
// a handle on the ad's shared state in the simulator, its load/show/destroy calls and its events.
// A shown ad is used up: the loaded flag clears when it opens. Events are raised on the SDK thread.
#pragma once
#include <memory>
#include <string>

#include "platform/sdk/Ads1.h"
#include "platform/sdk/SdkEvent.h"

namespace kx {

class FullScreenAd {
protected:
    std::shared_ptr<Ads1Ad> ad_;  // first: the event references below bind to it
    explicit FullScreenAd(std::shared_ptr<Ads1Ad> ad);

public:
    FullScreenAd(const FullScreenAd&) = delete;
    FullScreenAd& operator=(const FullScreenAd&) = delete;
    // No handler of this object runs after the destructor returns.
    ~FullScreenAd();

    void LoadAd(const AdRequest& request);
    // Opens the ad when one is loaded and no other full-screen ad is up; otherwise answers with
    // OnAdFailedToShow, as the real network does.
    void Show();
    bool IsLoaded() const;
    void Destroy();

    const std::string& slot() const;
    const std::string& adUnitId() const;

    SdkEvent<>& OnAdLoaded;
    SdkEvent<const std::string&>& OnAdFailedToLoad;  // the failure's message
    SdkEvent<>& OnAdOpening;
    SdkEvent<const std::string&>& OnAdFailedToShow;  // why the ad could not be shown
    SdkEvent<>& OnAdClosed;
};

}  // namespace kx
