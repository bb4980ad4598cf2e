// The state of one ad object of the first network (banner, interstitial or rewarded ad), shared
// between the game's handle and the SDK thread so that an event can outlive neither.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include "platform/sdk/Ads1.h"
#include "platform/sdk/SdkEvent.h"

namespace kx {

class Ads1Ad {
public:
    enum class Kind { Banner, Interstitial, Rewarded };

    Ads1Ad(Kind kind, std::string slot, std::string adUnitId, AdSize size = AdSize::Banner(),
           AdPosition position = AdPosition::Bottom)
        : kind(kind), slot(std::move(slot)), adUnitId(std::move(adUnitId)), size(size), position(position) {}

    const Kind kind;
    const std::string slot;
    const std::string adUnitId;
    const AdSize size;
    const AdPosition position;

    // Read by the game without a lock (the public loaded flag).
    std::atomic<bool> loaded{false};

    // Guarded by the network's lock.
    uint64_t pendingLoad = 0;   // ticket of the load in flight, 0 when none
    bool showing = false;       // a full-screen ad is open
    bool rewardEarned = false;  // this show of a rewarded ad has paid its reward
    bool hidden = false;        // a banner the game hid
    bool destroyed = false;     // until the next load
    uint64_t overlayToken = 0;  // auto mode: the overlay this ad shows in

    SdkEvent<> OnAdLoaded;
    SdkEvent<const std::string&> OnAdFailedToLoad;
    SdkEvent<> OnAdOpening;
    SdkEvent<const std::string&> OnAdFailedToShow;
    SdkEvent<> OnAdClosed;
    SdkEvent<const std::string&, double> OnUserEarnedReward;
};

}  // namespace kx
