// The first network's rewarded ad.
#include "platform/sdk/RewardedAd.h"

#include "platform/sdk/Ads1Ad.h"

namespace kx {

RewardedAd::RewardedAd(const std::string& adUnitId)
    : FullScreenAd(std::make_shared<Ads1Ad>(Ads1Ad::Kind::Rewarded, "rewarded", adUnitId)),
      OnUserEarnedReward(ad_->OnUserEarnedReward) {}

}  // namespace kx
