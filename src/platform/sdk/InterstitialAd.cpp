// The first network's interstitial ad.
#include "platform/sdk/InterstitialAd.h"

#include "platform/sdk/Ads1Ad.h"

namespace kx {

InterstitialAd::InterstitialAd(const std::string& adUnitId)
    : FullScreenAd(std::make_shared<Ads1Ad>(Ads1Ad::Kind::Interstitial, "interstitial", adUnitId)) {}

}  // namespace kx
