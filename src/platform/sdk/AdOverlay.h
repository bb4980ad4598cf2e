// The one full-screen ad of auto mode: an interstitial with a close button or a rewarded video
// with a countdown. The windowed front end draws it and forwards the close button and frame
// time; headless runs let the showing SDK finish it after a short delay.
#pragma once
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace kx {

// What the front end draws.
struct SdkOverlay {
    enum class Kind { None, Interstitial, Rewarded };
    Kind kind = Kind::None;
    float countdown = 0;  // rewarded: seconds left before the reward
    std::string network;  // "ads1" or "ads2"
    std::string label;    // slot or placement
};

class AdOverlay {
public:
    // Called once when the overlay goes: completed is true for a closed interstitial and for a
    // rewarded video whose countdown ran out, false for a rewarded video closed early.
    using OnFinish = std::function<void(bool completed)>;

    // Opens the overlay; returns its token, or 0 when another overlay is up.
    static uint64_t Open(SdkOverlay::Kind kind, std::string network, std::string label, float countdown,
                         OnFinish finish);
    static SdkOverlay Current();
    static bool busy();
    // The user's close button.
    static void Close();
    // Advances a rewarded countdown by real seconds; at zero the video completes and closes.
    static void Tick(float dt);
    // Finishes the overlay with this token (headless auto runs); false when it is gone.
    static bool Finish(uint64_t token, bool completed);
    // Takes the overlay with this token down without its finish call (its ad was closed or
    // destroyed by other means).
    static void Dismiss(uint64_t token);
    static void Reset();
};

}  // namespace kx
