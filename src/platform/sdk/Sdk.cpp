// Shared state of the simulated SDKs and the dispatch of the runner's events.
#include "platform/sdk/Sdk.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <sstream>

namespace kx {
namespace {
// Holds the settings and the call record that the simulated SDKs share, routes textual events to
// the ad networks, and forwards overlay and banner calls. The mode, flag and timings are separate
// atomics, so other threads can read them without a lock, but two set in a row are not seen as one
// change. The call record has its own mutex.
struct SdkState {
    std::atomic<SdkMode> mode{SdkMode::Auto};
    std::atomic<bool> frontEnd{false};
    std::atomic<int64_t> autoDelayMs{200};
    std::atomic<float> rewardedCountdown{5.0f};
    std::mutex callsMutex;
    std::vector<std::string> calls;
};
SdkState& state() {
    static SdkState s;
    return s;
}
}  // namespace

void Sdk::SetMode(SdkMode mode) { state().mode = mode; }
SdkMode Sdk::mode() { return state().mode; }
void Sdk::SetFrontEnd(bool present) { state().frontEnd = present; }
bool Sdk::frontEnd() { return state().frontEnd; }
// A negative delay is stored as 0.
void Sdk::SetAutoDelay(std::chrono::milliseconds delay) { state().autoDelayMs = delay.count() < 0 ? 0 : delay.count(); }
std::chrono::milliseconds Sdk::autoDelay() { return std::chrono::milliseconds(state().autoDelayMs.load()); }
void Sdk::SetRewardedCountdown(float seconds) { state().rewardedCountdown = seconds < 0 ? 0 : seconds; }
float Sdk::rewardedCountdown() { return state().rewardedCountdown; }

bool Sdk::RaiseEvent(const std::string& spelling) {
    std::istringstream in(spelling);
    std::string head;
    in >> head;
    std::vector<std::string> args;
    for (std::string word; in >> word;) args.push_back(word);
    // For "ads1.load_ok banner1" this gives sdk "ads1", name "load_ok" and args {"banner1"}.
    // Without a dot, substr takes the whole word and name stays empty, so the event is refused
    // below.
    auto dot = head.find('.');
    std::string sdk = head.substr(0, dot);
    std::string name = dot == std::string::npos ? "" : head.substr(dot + 1);
    if (sdk == "ads1" && !name.empty()) return Ads1::RaiseEvent(name, args);
    if (sdk == "ads2" && !name.empty()) return Ads2::RaiseEvent(name, args);
    std::fprintf(stderr, "sdk: unknown event \"%s\" ignored\n", spelling.c_str());
    return false;
}

std::vector<std::string> Sdk::Calls() {
    auto& s = state();
    std::lock_guard lock(s.callsMutex);
    return s.calls;
}

void Sdk::Record(std::string call) {
    auto& s = state();
    std::lock_guard lock(s.callsMutex);
    s.calls.push_back(std::move(call));
    if (s.calls.size() > kMaxRecordedCalls)
        s.calls.erase(s.calls.begin(), s.calls.begin() + (s.calls.size() - kMaxRecordedCalls * 9 / 10));
}

void Sdk::Reset() {
    Ads1::Reset();
    Ads2::Reset();
    Analytics::Reset();
    AdOverlay::Reset();
    auto& s = state();
    // Locked only now: Record takes this non-recursive mutex, so holding it across the resets
    // above would deadlock if one of them recorded a call. Clearing last also drops such calls.
    std::lock_guard lock(s.callsMutex);
    s.calls.clear();
}

SdkOverlay Sdk::CurrentOverlay() { return AdOverlay::Current(); }
void Sdk::CloseOverlay() { AdOverlay::Close(); }
void Sdk::Tick(float unscaledDt) { AdOverlay::Tick(unscaledDt); }
std::vector<Ads1::BannerState> Sdk::Banners() { return Ads1::Banners(); }

}  // namespace kx
