// A rewarded video of the first ad network, in the slot "rewarded"; the reward arrives through
// OnUserEarnedReward before the close.
#pragma once
#include <string>

#include "platform/sdk/FullScreenAd.h"

namespace kx {

class RewardedAd : public FullScreenAd {
public:
    explicit RewardedAd(const std::string& adUnitId);

    SdkEvent<const std::string&, double>& OnUserEarnedReward;  // reward type and amount
};

}  // namespace kx
