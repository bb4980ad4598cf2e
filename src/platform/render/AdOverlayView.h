// The windowed game's picture of the simulated ads: banners as labelled bars at their positions,
// an interstitial as a full-screen overlay with a close button, a rewarded video as a full-screen
// overlay counting down to its reward. A full-screen ad is modal: it takes every pointer press.
#pragma once
#include <string>

#include "platform/ui/UiDrawList.h"

namespace kx {

class AdOverlayView {
public:
    // Seconds the "reward earned" notice stays after a rewarded video ran to its end.
    static constexpr float kRewardNoticeSeconds = 2.0f;

    // Appends the banners, then the full-screen ad if one is up, for a window of width x height
    // pixels; pointer in window pixels with the origin at the top-left (for the button's hover).
    void Build(UiDrawList& list, int width, int height, float pointerX, float pointerY) const;
    // True while a full-screen ad is up: the game gets no pointer presses then.
    static bool modal();
    // A press at (x, y) (top-left origin). On the close button it closes the ad. Returns true when
    // an ad took the press.
    bool HandlePress(float x, float y, int width, int height);
    // The back key closes a full-screen ad as its close button does; true when one was up.
    bool Back();
    // Runs the rewarded countdown on real time (call once per frame on the main thread).
    void Tick(float unscaledDt);
    bool rewardNoticeShown() const { return rewardNotice_ > 0; }

    // The close button of a full-screen ad (top-right corner), top-left origin.
    static UiRect CloseButton(int width, int height);

private:
    float rewardNotice_ = 0;
};

}  // namespace kx
