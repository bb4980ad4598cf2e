// The first network's rewarded ad: a handle on its shared state in the simulator.
#include "platform/sdk/RewardedAd.h"

#include "platform/sdk/Ads1Ad.h"

namespace kx {

RewardedAd::RewardedAd(const std::string& adUnitId)
    : ad_(std::make_shared<Ads1Ad>(Ads1Ad::Kind::Rewarded, "rewarded", adUnitId)),
      OnAdLoaded(ad_->OnAdLoaded),
      OnAdFailedToLoad(ad_->OnAdFailedToLoad),
      OnAdOpening(ad_->OnAdOpening),
      OnAdClosed(ad_->OnAdClosed),
      OnUserEarnedReward(ad_->OnUserEarnedReward) {
    Ads1::Register(ad_);
}

RewardedAd::~RewardedAd() { Ads1::Release(ad_); }

void RewardedAd::LoadAd(const AdRequest&) { Ads1::Load(ad_); }
void RewardedAd::Show() { Ads1::Show(ad_); }
bool RewardedAd::IsLoaded() const { return Ads1::IsLoaded(ad_); }
void RewardedAd::Destroy() { Ads1::Destroy(ad_); }
const std::string& RewardedAd::slot() const { return ad_->slot; }
const std::string& RewardedAd::adUnitId() const { return ad_->adUnitId; }

}  // namespace kx
