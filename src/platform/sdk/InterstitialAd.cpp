// The first network's interstitial ad: a handle on its shared state in the simulator.
#include "platform/sdk/InterstitialAd.h"

#include "platform/sdk/Ads1Ad.h"

namespace kx {

InterstitialAd::InterstitialAd(const std::string& adUnitId)
    : ad_(std::make_shared<Ads1Ad>(Ads1Ad::Kind::Interstitial, "interstitial", adUnitId)),
      OnAdLoaded(ad_->OnAdLoaded),
      OnAdFailedToLoad(ad_->OnAdFailedToLoad),
      OnAdOpening(ad_->OnAdOpening),
      OnAdClosed(ad_->OnAdClosed) {
    Ads1::Register(ad_);
}

InterstitialAd::~InterstitialAd() { Ads1::Release(ad_); }

void InterstitialAd::LoadAd(const AdRequest&) { Ads1::Load(ad_); }
void InterstitialAd::Show() { Ads1::Show(ad_); }
bool InterstitialAd::IsLoaded() const { return Ads1::IsLoaded(ad_); }
void InterstitialAd::Destroy() { Ads1::Destroy(ad_); }
const std::string& InterstitialAd::slot() const { return ad_->slot; }
const std::string& InterstitialAd::adUnitId() const { return ad_->adUnitId; }

}  // namespace kx
