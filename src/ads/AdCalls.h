// AdCalls: the single entry for interstitials and rewarded videos. It applies the device-memory
// gate, picks the ad network (first network first, second as fallback) and hands a completed
// rewarded video back to the game as a reward string through OnRewardCompleted.
#pragma once
#include <functional>
#include <string>

#include "platform/core/Notification.h"
#include "platform/scene/Scene.h"

class AdCalls : public kx::Behaviour {
public:
    // Devices with at least this much system memory (MB) get ads.
    static constexpr int MemoryGateMB = 1536;

    std::string reward;  // the latest RewardVideo request; RewardUser delivers it
    static kx::Notification<const std::string&> OnRewardCompleted;
    static kx::Ref<AdCalls> instance;
    bool sdkvalid = false;  // passed the memory gate; fixed on the first frame

    void Start() override;

    void Admob_Vexa();
    void Vexa_Admob();
    void RequestAdmobInterstitial();
    void RewardVideo(const std::string& _reward);
    // As above, with what the completed video pays (RewardPromises): granted once, on whichever
    // screen is up when the video completes, before OnRewardCompleted is raised.
    void RewardVideo(const std::string& _reward, std::function<void()> grant);
    void RewardUser();
    static bool IsValidSDK();

    static void Reflect(kx::TypeBuilder<AdCalls>& t);
};
