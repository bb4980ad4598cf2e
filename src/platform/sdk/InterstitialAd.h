// An interstitial of the first ad network, in the slot "interstitial". A new load makes a shown
// interstitial ready again (also after Destroy).
#pragma once
#include <string>

#include "platform/sdk/FullScreenAd.h"

namespace kx {

class InterstitialAd : public FullScreenAd {
public:
    explicit InterstitialAd(const std::string& adUnitId);
};

}  // namespace kx
