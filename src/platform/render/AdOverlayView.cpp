// Draw records and pointer handling for the simulated ads in the window.
#include "platform/render/AdOverlayView.h"

#include <algorithm>
#include <cmath>

#include "platform/sdk/Sdk.h"

namespace kx {

namespace {

// Turns the ad state that Sdk reports into quads and text, and passes closing presses back to it.
// The state is read afresh on each call, so the one thing kept here is the reward notice's timer,
// which Tick restarts and Build fades out. Build and HandlePress both take the button from
// CloseButton, so for the same window size the area that reacts is the area drawn. Rectangle edges
// count as inside.
bool Inside(const UiRect& r, float x, float y) {
    return x >= r.x && x <= r.x + r.width && y >= r.y && y <= r.y + r.height;
}

// Banner sizes are in density-independent pixels; the window scales them like the reference canvas.
float Scale(int width, int height) {
    // The tighter axis decides, so the layout fits both ways: 1920x720 gives min(1.5, 1) = 1. Tiny
    // windows stop shrinking at half size: 320x180 would give 0.25 and gets 0.5.
    return std::max(0.5f, std::min(static_cast<float>(width) / 1280.0f, static_cast<float>(height) / 720.0f));
}

UiRect BannerRect(const Ads1::BannerState& b, int width, int height) {
    const float s = Scale(width, height);
    // A negative width stands for a banner as wide as the window; its height is still scaled.
    const float w = b.size.width() < 0 ? static_cast<float>(width) : static_cast<float>(b.size.width()) * s;
    const float h = static_cast<float>(b.size.height()) * s;
    const float W = static_cast<float>(width), H = static_cast<float>(height);
    // Starts centred along the top edge, so the cases below change just the axis that differs and
    // Top changes nothing.
    float x = (W - w) * 0.5f, y = 0;
    switch (b.position) {
        case AdPosition::Top: break;
        case AdPosition::Bottom: y = H - h; break;
        case AdPosition::TopLeft: x = 0; break;
        case AdPosition::TopRight: x = W - w; break;
        case AdPosition::BottomLeft: x = 0, y = H - h; break;
        case AdPosition::BottomRight: x = W - w, y = H - h; break;
        case AdPosition::Center: y = (H - h) * 0.5f; break;
    }
    return UiRect{x, y, w, h};
}

TextStyle Style(float size, bool bold, TextAnchor anchor = TextAnchor::MiddleCenter) {
    TextStyle st;
    st.size = size;
    st.font = bold ? FontStyle::Bold : FontStyle::Regular;
    st.alignment = anchor;
    st.wrap = true;
    return st;
}

}  // namespace

UiRect AdOverlayView::CloseButton(int width, int height) {
    const float s = Scale(width, height);
    // At 1280x720 the scale is 1 and the button is 150x56 at (1106, 24).
    const float w = 150 * s, h = 56 * s, margin = 24 * s;
    return UiRect{static_cast<float>(width) - w - margin, margin, w, h};
}

bool AdOverlayView::modal() { return Sdk::CurrentOverlay().kind != SdkOverlay::Kind::None; }

void AdOverlayView::Build(UiDrawList& list, int width, int height, float pointerX, float pointerY) const {
    const float s = Scale(width, height);
    const float W = static_cast<float>(width), H = static_cast<float>(height);
    for (const Ads1::BannerState& b : Sdk::Banners()) {
        if (!b.visible) continue;
        UiRect r = BannerRect(b, width, height);
        list.AddQuad(r, Color(0.12f, 0.14f, 0.2f, 0.92f));
        UiRect edge{r.x, r.y, r.width, std::max(1.0f, 2 * s)};
        list.AddQuad(edge, Color(0.98f, 0.75f, 0.2f, 1));
        list.AddText(r, "AD  " + b.slot + " (" + b.size.spelling() + ")", Style(16 * s, true),
                     Color(1, 1, 1, 0.95f));
    }
    if (rewardNotice_ > 0) {
        UiRect r{(W - 420 * s) * 0.5f, H * 0.12f, 420 * s, 64 * s};
        // Opaque until the last 0.4 seconds, then fading in a straight line: 0.1 seconds left
        // gives 0.25.
        float a = std::min(1.0f, rewardNotice_ / 0.4f);
        list.AddQuad(r, Color(0.1f, 0.45f, 0.2f, 0.9f * a));
        list.AddText(r, "Reward earned", Style(28 * s, true), Color(1, 1, 1, a));
    }

    // One copy serves the rest of the function, so kind, texts and countdown belong to the same
    // moment.
    const SdkOverlay ad = Sdk::CurrentOverlay();
    if (ad.kind == SdkOverlay::Kind::None) return;
    const bool rewarded = ad.kind == SdkOverlay::Kind::Rewarded;
    list.AddQuad(UiRect{0, 0, W, H}, rewarded ? Color(0.05f, 0.06f, 0.12f, 1) : Color(0.08f, 0.08f, 0.1f, 1));
    // A stand-in for the advert itself: a framed panel with the network and the slot.
    UiRect panel{W * 0.2f, H * 0.22f, W * 0.6f, H * 0.5f};
    list.AddQuad(panel, rewarded ? Color(0.2f, 0.3f, 0.6f, 1) : Color(0.55f, 0.25f, 0.2f, 1));
    list.AddText(UiRect{panel.x, panel.y + panel.height * 0.1f, panel.width, panel.height * 0.4f},
                 rewarded ? "Rewarded video" : "Advertisement", Style(44 * s, true), Color::white());
    list.AddText(UiRect{panel.x, panel.y + panel.height * 0.5f, panel.width, panel.height * 0.3f},
                 ad.network + "  " + ad.label, Style(22 * s, false), Color(1, 1, 1, 0.8f));

    UiRect close = CloseButton(width, height);
    const bool hover = Inside(close, pointerX, pointerY);
    if (rewarded) {
        // Rounded up, so 0.2 seconds left still reads 1 and 0 appears once the time is used up.
        const int secondsLeft = static_cast<int>(std::ceil(std::max(0.0f, ad.countdown)));
        list.AddText(UiRect{0, panel.y + panel.height + 20 * s, W, 48 * s},
                     "Reward in " + std::to_string(secondsLeft) + " s", Style(30 * s, true), Color::white());
        // Progress of the video towards its reward.
        const float total = std::max(Sdk::rewardedCountdown(), 0.001f);
        // The floor on total avoids a division by zero, and the clamp keeps the fill inside the
        // bar. With 5 of 20 seconds left it is 0.75 full.
        const float done = std::clamp(1.0f - ad.countdown / total, 0.0f, 1.0f);
        UiRect bar{panel.x, panel.y + panel.height + 80 * s, panel.width, 14 * s};
        list.AddQuad(bar, Color(1, 1, 1, 0.2f));
        list.AddQuad(UiRect{bar.x, bar.y, bar.width * done, bar.height}, Color(0.98f, 0.75f, 0.2f, 1));
    }
    list.AddQuad(close, hover ? Color(0.95f, 0.95f, 0.95f, 1) : Color(0.8f, 0.8f, 0.82f, 1));
    list.AddText(close, rewarded ? "Skip" : "Close", Style(24 * s, true), Color(0.1f, 0.1f, 0.12f, 1));
}

bool AdOverlayView::HandlePress(float x, float y, int width, int height) {
    // CloseButton gives a rectangle whether or not an ad is up, so this test must come first;
    // otherwise a press in that corner of the game would call CloseOverlay.
    if (!modal()) return false;
    if (Inside(CloseButton(width, height), x, y)) Sdk::CloseOverlay();
    return true;
}

bool AdOverlayView::Back() {
    if (!modal()) return false;
    Sdk::CloseOverlay();
    return true;
}

void AdOverlayView::Tick(float unscaledDt) {
    // Lowered before the restart below, so a notice that begins in this frame gets its full time.
    rewardNotice_ = std::max(0.0f, rewardNotice_ - unscaledDt);
    // Taken before Sdk::Tick, which may remove the overlay and its countdown with it. A video with
    // 0.01 seconds left and a step of 0.016 passes the test below. One closed by a press or the
    // back key is already gone here, so it raises no notice.
    const SdkOverlay before = Sdk::CurrentOverlay();
    Sdk::Tick(unscaledDt);
    // The countdown ran out: the SDK paid the reward and took the video down.
    if (before.kind == SdkOverlay::Kind::Rewarded && before.countdown - unscaledDt <= 0 &&
        Sdk::CurrentOverlay().kind == SdkOverlay::Kind::None)
        rewardNotice_ = kRewardNoticeSeconds;
}

}  // namespace kx
