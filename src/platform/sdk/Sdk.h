// The simulated SDKs (two ad networks and analytics): the one header game code includes. Sdk holds
// what they share: the mode, the record of every call the game makes, the runner's events, and
// the auto-mode overlay the windowed front end draws.
#pragma once
#include <chrono>
#include <string>
#include <vector>

#include "platform/sdk/AdOverlay.h"
#include "platform/sdk/Ads1.h"
#include "platform/sdk/Ads2.h"
#include "platform/sdk/Analytics.h"
#include "platform/sdk/BannerView.h"
#include "platform/sdk/InterstitialAd.h"
#include "platform/sdk/RewardedAd.h"

namespace kx {

// Auto: the SDKs initialize, fill every load and play every show after short wall-clock delays.
// Manual: nothing happens until the runner raises an event.
enum class SdkMode { Auto, Manual };

class Sdk {
public:
    static void SetMode(SdkMode mode);
    static SdkMode mode();

    // Set by the windowed game: its front end draws the overlay and calls CloseOverlay and Tick.
    // Without one (headless), auto-mode shows finish by themselves after the auto delay.
    static void SetFrontEnd(bool present);
    static bool frontEnd();

    // Auto mode's delay for initialization, load results and headless shows (default 200 ms).
    static void SetAutoDelay(std::chrono::milliseconds delay);
    static std::chrono::milliseconds autoDelay();
    // Seconds a rewarded video counts down before its reward (default 5).
    static void SetRewardedCountdown(float seconds);
    static float rewardedCountdown();

    // Raises an event in the runner's spelling ("ads1.load_ok banner1", "ads2.show_complete P
    // skipped", ...) on its SDK's thread and returns once the SDK has handled it. An unknown event
    // or one the SDK cannot honour (a load result with no load pending) changes nothing, says so
    // on stderr and returns false.
    static bool RaiseEvent(const std::string& spelling);

    // Every call the game made, in the runner's spelling, in order. Thread-safe. A long session
    // keeps only the latest kMaxRecordedCalls (older ones are dropped a tenth at a time), so
    // that hours of play do not grow memory; a test or a script never comes near it.
    static constexpr size_t kMaxRecordedCalls = 10000;
    static std::vector<std::string> Calls();
    static void Record(std::string call);

    // Clears calls, events, pending work and timers of all three SDKs (between runs and tests).
    // The mode, the front-end flag and the timings stay.
    static void Reset();

    // The front end's view of the auto-mode full-screen ad; main thread.
    static SdkOverlay CurrentOverlay();
    static void CloseOverlay();
    static void Tick(float unscaledDt);
    static std::vector<Ads1::BannerState> Banners();
};

}  // namespace kx
