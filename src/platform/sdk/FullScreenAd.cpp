// The first network's full-screen ads: handles on their shared state in the simulator.
#include "platform/sdk/FullScreenAd.h"

#include "platform/sdk/Ads1Ad.h"

namespace kx {

// Gives interstitial and rewarded ads one handle on a shared ad state: construction registers it
// with Ads1, later calls pass it there, and destruction releases it. The pointer must not be null,
// since the event references bind through it during construction.
FullScreenAd::FullScreenAd(std::shared_ptr<Ads1Ad> ad)
    : ad_(std::move(ad)),
      OnAdLoaded(ad_->OnAdLoaded),
      OnAdFailedToLoad(ad_->OnAdFailedToLoad),
      OnAdOpening(ad_->OnAdOpening),
      OnAdFailedToShow(ad_->OnAdFailedToShow),
      OnAdClosed(ad_->OnAdClosed) {
    Ads1::Register(ad_);
}

FullScreenAd::~FullScreenAd() {
    Ads1::Release(ad_);
}

void FullScreenAd::LoadAd(const AdRequest&) {
    Ads1::Load(ad_);
}
void FullScreenAd::Show() {
    Ads1::Show(ad_);
}
bool FullScreenAd::IsLoaded() const {
    return Ads1::IsLoaded(ad_);
}
void FullScreenAd::Destroy() {
    Ads1::Destroy(ad_);
}
const std::string& FullScreenAd::slot() const {
    return ad_->slot;
}
const std::string& FullScreenAd::adUnitId() const {
    return ad_->adUnitId;
}

}  // namespace kx
