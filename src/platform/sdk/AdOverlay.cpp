// The auto-mode full-screen ad overlay shared by both ad networks.
#include "platform/sdk/AdOverlay.h"

namespace kx {
namespace {
// Holds the single overlay slot that both networks share; a nonzero token means it is taken. Open
// fills the slot, and the ways out go through TakeDown under the lock, so only one of them can end
// a given overlay. nextToken is not reset, so an old token cannot match a later overlay.
struct OverlayState {
    std::mutex mutex;
    SdkOverlay shown;
    AdOverlay::OnFinish finish;
    uint64_t token = 0;
    uint64_t nextToken = 1;
};
OverlayState& state() {
    static OverlayState s;
    return s;
}

// Takes the overlay down under the lock and hands back its finish call, to run unlocked.
AdOverlay::OnFinish TakeDown(OverlayState& s) {
    AdOverlay::OnFinish f = std::move(s.finish);
    // A moved-from std::function has an unspecified value, so it is emptied explicitly.
    s.finish = nullptr;
    s.shown = SdkOverlay{};
    s.token = 0;
    return f;
}
}  // namespace

uint64_t AdOverlay::Open(SdkOverlay::Kind kind, std::string network, std::string label, float countdown,
                         OnFinish finish) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (s.token != 0 || kind == SdkOverlay::Kind::None) return 0;
    s.token = s.nextToken++;
    s.shown = SdkOverlay{kind, kind == SdkOverlay::Kind::Rewarded ? countdown : 0.0f, std::move(network),
                         std::move(label)};
    s.finish = std::move(finish);
    return s.token;
}

SdkOverlay AdOverlay::Current() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.shown;
}

bool AdOverlay::busy() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.token != 0;
}

void AdOverlay::Close() {
    auto& s = state();
    OnFinish f;
    bool completed = false;
    {
        std::lock_guard lock(s.mutex);
        if (s.token == 0) return;
        // With 30 seconds set and 12 left, a rewarded video closed here reports false; an
        // interstitial reports true.
        completed = s.shown.kind == SdkOverlay::Kind::Interstitial || s.shown.countdown <= 0;
        f = TakeDown(s);
    }
    // Runs after the lock is released, because the finish call may use AdOverlay again and the
    // mutex is not recursive.
    if (f) f(completed);
}

void AdOverlay::Tick(float dt) {
    auto& s = state();
    OnFinish f;
    {
        std::lock_guard lock(s.mutex);
        if (s.token == 0 || s.shown.kind != SdkOverlay::Kind::Rewarded || dt <= 0) return;
        s.shown.countdown -= dt;
        if (s.shown.countdown > 0) return;
        f = TakeDown(s);
    }
    if (f) f(true);
}

bool AdOverlay::Finish(uint64_t token, bool completed) {
    auto& s = state();
    AdOverlay::OnFinish f;
    {
        std::lock_guard lock(s.mutex);
        // Zero marks the idle state, so it must not match an empty slot.
        if (token == 0 || s.token != token) return false;
        f = TakeDown(s);
    }
    if (f) f(completed);
    return true;
}

void AdOverlay::Dismiss(uint64_t token) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (token != 0 && s.token == token) TakeDown(s);
}

void AdOverlay::Reset() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    TakeDown(s);
}

}  // namespace kx
