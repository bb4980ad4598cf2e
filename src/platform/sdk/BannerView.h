// A banner of the first ad network. It becomes visible by itself once a load succeeds; Show and
// Hide toggle it afterwards. Events are raised on the SDK thread.
#pragma once
#include <memory>
#include <string>

#include "platform/sdk/Ads1.h"
#include "platform/sdk/SdkEvent.h"

namespace kx {

class BannerView {
    std::shared_ptr<Ads1Ad> ad_;  // first: the event references below bind to it

public:
    // slot names the banner in the runner's events: "banner1", "banner2" or "bigbanner"
    // (anything else throws std::invalid_argument).
    BannerView(const std::string& adUnitId, AdSize size, AdPosition position, const std::string& slot);
    BannerView(const BannerView&) = delete;
    BannerView& operator=(const BannerView&) = delete;
    // No handler of this object runs after the destructor returns.
    ~BannerView();

    void LoadAd(const AdRequest& request);
    void Show();
    void Hide();
    void Destroy();
    bool IsLoaded() const;
    bool IsVisible() const;

    const std::string& slot() const;
    const std::string& adUnitId() const;

    SdkEvent<>& OnAdLoaded;
    SdkEvent<const std::string&>& OnAdFailedToLoad;  // the failure's message
};

}  // namespace kx
