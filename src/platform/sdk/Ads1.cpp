// The first network's simulator: the registry of ad objects by slot, loads and their results,
// full-screen shows, and the "ads1.*" events, all raised on the network's own thread.
#include "platform/sdk/Ads1.h"

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>

#include "platform/core/MainThreadQueue.h"
#include "platform/sdk/AdOverlay.h"
#include "platform/sdk/Ads1Ad.h"
#include "platform/sdk/Sdk.h"
#include "platform/sdk/SdkThread.h"

namespace kx {
namespace {

// What a simulated reward carries; the game ignores both.
constexpr const char* kRewardType = "Reward";
constexpr double kRewardAmount = 10;

// The registry holds weak pointers, so it does not keep ad objects alive. The mutex also guards
// the plain fields inside each Ads1Ad. It is taken before AdOverlay's lock, as in Show and
// CloseAd, and that order must be kept.
struct Ads1State {
    std::mutex mutex;
    std::vector<std::function<void()>> pendingInits;          // manual mode: waiting for init_complete
    std::map<std::string, std::weak_ptr<Ads1Ad>> latestLoad;  // slot -> object of its latest load
    std::map<std::string, std::weak_ptr<Ads1Ad>> lastShown;   // slot -> object shown last
    std::vector<std::weak_ptr<Ads1Ad>> banners;               // creation order
    uint64_t nextTicket = 1;
};

Ads1State& state() {
    static Ads1State s;
    return s;
}

bool IsSlot(const std::string& s) {
    return s == "banner1" || s == "banner2" || s == "bigbanner" || s == "interstitial" || s == "rewarded";
}

bool Refuse(const std::string& event, const std::string& why) {
    std::fprintf(stderr, "sdk: ads1.%s ignored: %s\n", event.c_str(), why.c_str());
    return false;
}

// SDK thread: ends the load with this ticket if it is still the object's load in flight.
bool EndLoad(const std::shared_ptr<Ads1Ad>& ad, uint64_t ticket, bool ok, const std::string& message) {
    {
        std::lock_guard lock(state().mutex);
        // If an ad is loaded twice with tickets 5 and 6, pendingLoad is 6: the timer for 5 stops
        // here and raises nothing, and the one for 6 ends the load.
        if (ticket == 0 || ad->pendingLoad != ticket) return false;
        ad->pendingLoad = 0;
        ad->loaded = ok;
        // A banner shows itself once it has loaded.
        if (ok && ad->kind == Ads1Ad::Kind::Banner) ad->hidden = false;
    }
    // Events are raised with the lock released, because a handler may call Load or Show on the ad,
    // and those take the same non-recursive mutex.
    if (ok)
        ad->OnAdLoaded.Raise();
    else
        ad->OnAdFailedToLoad.Raise(message);
    return true;
}

// SDK thread: a video pays once, and only while it is open.
bool EarnReward(const std::shared_ptr<Ads1Ad>& ad) {
    {
        std::lock_guard lock(state().mutex);
        if (!ad->showing || ad->rewardEarned) return false;
        ad->rewardEarned = true;
    }
    ad->OnUserEarnedReward.Raise(kRewardType, kRewardAmount);
    return true;
}

// SDK thread: closes an open full-screen ad.
bool CloseAd(const std::shared_ptr<Ads1Ad>& ad) {
    {
        std::lock_guard lock(state().mutex);
        if (!ad->showing) return false;
        ad->showing = false;
        // Dismiss drops the overlay's finish call, so OverlayFinished does not run for an ad
        // closed here. A token of 0, as in manual mode, makes it do nothing.
        AdOverlay::Dismiss(ad->overlayToken);
        ad->overlayToken = 0;
    }
    ad->OnAdClosed.Raise();
    return true;
}

// Any thread: the auto-mode overlay of this ad went away.
void OverlayFinished(const std::weak_ptr<Ads1Ad>& weak, bool completed) {
    // The finish call can come from the front end's close button or frame tick, so the work moves
    // to the SDK thread, where this network's events are raised.
    Ads1::thread().Post([weak, completed] {
        auto ad = weak.lock();
        if (!ad) return;
        {
            std::lock_guard lock(state().mutex);
            if (!ad->showing) return;
            ad->overlayToken = 0;  // already down
        }
        // The reward comes before the close, because EarnReward refuses once showing is false.
        if (completed && ad->kind == Ads1Ad::Kind::Rewarded) EarnReward(ad);
        CloseAd(ad);
    });
}

}  // namespace

std::string AdSize::spelling() const {
    switch (kind_) {
        case Kind::Banner:
            return "Banner";
        case Kind::SmartBanner:
            return "SmartBanner";
        case Kind::Custom:
            break;
    }
    // A custom size of 300 by 250 gives "300x250". The named kinds return early, since a smart
    // banner would otherwise read "-1x50".
    return std::to_string(width_) + "x" + std::to_string(height_);
}

std::string Ads1::PositionName(AdPosition position) {
    switch (position) {
        case AdPosition::Top:
            return "Top";
        case AdPosition::Bottom:
            return "Bottom";
        case AdPosition::TopLeft:
            return "TopLeft";
        case AdPosition::TopRight:
            return "TopRight";
        case AdPosition::BottomLeft:
            return "BottomLeft";
        case AdPosition::BottomRight:
            return "BottomRight";
        case AdPosition::Center:
            return "Center";
    }
    return "Bottom";
}

namespace {
// Set once the SDK thread has been torn down at exit, so that an ad object that outlives it (a
// static) does not wait on it. Trivially destructible: valid through all of static destruction.
std::atomic<bool> threadGone{false};
}  // namespace

SdkThread& Ads1::thread() {
    state();  // the state must outlive the thread that uses it
    struct Holder {
        SdkThread loop{"ads1"};
        // This body runs before the loop member is destroyed, so the flag is already set while the
        // thread is being torn down.
        ~Holder() { threadGone = true; }
    };
    static Holder holder;
    return holder.loop;
}

void Ads1::Initialize(std::function<void()> onComplete) {
    Sdk::Record("ads1.initialize");
    // Calling an empty std::function throws, so a missing callback becomes one that does nothing
    // and still counts as a waiting initialization.
    if (!onComplete) onComplete = [] {};
    if (Sdk::mode() == SdkMode::Auto) {
        thread().PostAfter(Sdk::autoDelay(), std::move(onComplete));
        return;
    }
    std::lock_guard lock(state().mutex);
    state().pendingInits.push_back(std::move(onComplete));
}

void Ads1::MainThreadExecute(std::function<void()> action) {
    MainThreadQueue::main().post(std::move(action));
}

std::vector<Ads1::BannerState> Ads1::Banners() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    std::vector<BannerState> out;
    std::erase_if(s.banners, [](const auto& w) { return w.expired(); });
    for (auto& w : s.banners) {
        auto ad = w.lock();
        // A destroyed banner is skipped but stays in the list, because a later Load clears
        // destroyed and it must then show up again in its old place.
        if (!ad || ad->destroyed) continue;
        out.push_back({ad->slot, ad->adUnitId, ad->size, ad->position, ad->loaded && !ad->hidden});
    }
    return out;
}

void Ads1::Register(const std::shared_ptr<Ads1Ad>& ad) {
    switch (ad->kind) {
        case Ads1Ad::Kind::Banner:
            Sdk::Record("ads1.create_banner " + ad->adUnitId + " " + ad->size.spelling() + " " +
                        PositionName(ad->position));
            {
                std::lock_guard lock(state().mutex);
                state().banners.push_back(ad);
            }
            break;
        case Ads1Ad::Kind::Interstitial:
            Sdk::Record("ads1.create_interstitial " + ad->adUnitId);
            break;
        case Ads1Ad::Kind::Rewarded:
            Sdk::Record("ads1.create_rewarded " + ad->adUnitId);
            break;
    }
}

// Clears these handler lists first, then takes down an open overlay without its finish call, and
// last waits for the SDK thread. The wait must come after the lock is released, since a task on
// that thread may need the lock to finish.
void Ads1::Release(const std::shared_ptr<Ads1Ad>& ad) {
    ad->OnAdLoaded.Clear();
    ad->OnAdFailedToLoad.Clear();
    ad->OnAdOpening.Clear();
    ad->OnAdClosed.Clear();
    ad->OnUserEarnedReward.Clear();
    {
        std::lock_guard lock(state().mutex);
        if (ad->showing) AdOverlay::Dismiss(ad->overlayToken);
        ad->showing = false;
        ad->overlayToken = 0;
    }
    // A handler already running on the SDK thread holds its own copy of the list: wait for it.
    if (!threadGone) thread().RunSync([] {});
}

// Leaves loaded alone, so an ad that is already loaded stays usable until the new result arrives;
// EndLoad then overwrites the flag, and a failure clears it.
void Ads1::Load(const std::shared_ptr<Ads1Ad>& ad) {
    Sdk::Record("ads1.load " + ad->slot);
    uint64_t ticket;
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        ticket = s.nextTicket++;
        ad->pendingLoad = ticket;  // a newer load supersedes one still in flight
        ad->destroyed = false;
        // Manual load_ok and load_fail events name only a slot, so they reach the object that
        // loaded it last.
        s.latestLoad[ad->slot] = ad;
    }
    if (Sdk::mode() == SdkMode::Auto) {
        std::weak_ptr<Ads1Ad> weak = ad;
        thread().PostAfter(Sdk::autoDelay(), [weak, ticket] {
            if (auto a = weak.lock()) EndLoad(a, ticket, true, "");
        });
    }
}

// Decides the outcome under the lock and raises the event after it. A non-empty failure is the
// only sign of a refusal: in manual mode token stays 0 on a successful show too.
void Ads1::Show(const std::shared_ptr<Ads1Ad>& ad) {
    Sdk::Record("ads1.show " + ad->slot);
    const bool autoMode = Sdk::mode() == SdkMode::Auto;
    uint64_t token = 0;
    std::string failure;
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        if (ad->kind == Ads1Ad::Kind::Banner) {
            // A banner only becomes unhidden and raises no event; if it has not loaded yet,
            // IsVisible stays false until it does.
            ad->hidden = false;
            return;
        }
        // Tested before loaded, because a show clears that flag and an open ad would otherwise be
        // reported as not ready.
        if (ad->showing) {
            failure = "The ad is already showing.";
        } else if (!ad->loaded || ad->destroyed) {
            failure = "The ad is not ready to be shown.";
        } else if (autoMode) {
            const bool rewarded = ad->kind == Ads1Ad::Kind::Rewarded;
            std::weak_ptr<Ads1Ad> weak = ad;
            // The overlay can be closed as soon as it is open, before showing is set below. The
            // task posted by OverlayFinished then waits for this lock on the SDK thread, so it
            // sees the finished state.
            token = AdOverlay::Open(rewarded ? SdkOverlay::Kind::Rewarded : SdkOverlay::Kind::Interstitial,
                                    "ads1", ad->slot, Sdk::rewardedCountdown(),
                                    [weak](bool completed) { OverlayFinished(weak, completed); });
            // Another full-screen ad is up; this one stays loaded.
            if (token == 0) failure = "Another full-screen ad is showing.";
        }
        if (failure.empty()) {
            ad->loaded = false;  // a shown ad is used up
            ad->showing = true;
            ad->rewardEarned = false;
            ad->overlayToken = token;
            s.lastShown[ad->slot] = ad;
        }
    }
    if (!failure.empty()) {
        thread().RunSync([&] { ad->OnAdFailedToShow.Raise(failure); });
        return;
    }
    thread().RunSync([&] { ad->OnAdOpening.Raise(); });
    // Headless: nobody presses close or watches the countdown, so the ad finishes by itself.
    if (autoMode && !Sdk::frontEnd())
        thread().PostAfter(Sdk::autoDelay(), [token] { AdOverlay::Finish(token, true); });
}

void Ads1::Hide(const std::shared_ptr<Ads1Ad>& ad) {
    Sdk::Record("ads1.hide " + ad->slot);
    std::lock_guard lock(state().mutex);
    // Hiding lasts until Show, or until a banner load succeeds, since EndLoad unhides it.
    ad->hidden = true;
}

// Raises no event. Clearing pendingLoad makes a load timer already queued fail its ticket check,
// and dismissing the overlay drops its finish call.
void Ads1::Destroy(const std::shared_ptr<Ads1Ad>& ad) {
    Sdk::Record("ads1.destroy " + ad->slot);
    std::lock_guard lock(state().mutex);
    ad->loaded = false;
    ad->pendingLoad = 0;
    ad->destroyed = true;
    ad->showing = false;
    AdOverlay::Dismiss(ad->overlayToken);
    ad->overlayToken = 0;
}

bool Ads1::IsLoaded(const std::shared_ptr<Ads1Ad>& ad) {
    return ad->loaded;
}

bool Ads1::IsVisible(const std::shared_ptr<Ads1Ad>& ad) {
    std::lock_guard lock(state().mutex);
    return ad->loaded && !ad->hidden && !ad->destroyed;
}

// Each branch matches a name together with its word count, so a known name with the wrong number
// of words falls through to the unknown event at the end.
bool Ads1::RaiseEvent(const std::string& name, const std::vector<std::string>& args) {
    auto& s = state();
    bool honoured = false;
    auto run = [&](auto&& body) {
        thread().RunSync([&] { honoured = body(); });
        return honoured;
    };

    if (name == "init_complete" && args.empty()) {
        return run([&] {
            std::vector<std::function<void()>> inits;
            {
                std::lock_guard lock(s.mutex);
                // Swapping the list out lets the callbacks run unlocked; one that calls Initialize
                // again waits for the next init_complete.
                inits.swap(s.pendingInits);
            }
            if (inits.empty()) return Refuse(name, "no initialization is waiting");
            for (auto& f : inits) f();
            return true;
        });
    }
    if ((name == "load_ok" || name == "load_fail") && args.size() == 1) {
        const std::string& slot = args[0];
        if (!IsSlot(slot)) return Refuse(name + " " + slot, "unknown slot");
        return run([&] {
            std::shared_ptr<Ads1Ad> ad;
            uint64_t ticket = 0;
            {
                std::lock_guard lock(s.mutex);
                auto it = s.latestLoad.find(slot);
                if (it != s.latestLoad.end()) ad = it->second.lock();
                if (ad) ticket = ad->pendingLoad;
            }
            if (!ad || ticket == 0) return Refuse(name + " " + slot, "no load is pending");
            // EndLoad checks the ticket again, because the lock was free in between and another
            // thread may have reloaded or destroyed the ad.
            return EndLoad(ad, ticket, name == "load_ok", "No fill.") ||
                   Refuse(name + " " + slot, "no load is pending");
        });
    }
    if (name == "reward_earned" && args.empty()) {
        return run([&] {
            std::shared_ptr<Ads1Ad> ad;
            {
                std::lock_guard lock(s.mutex);
                auto it = s.lastShown.find("rewarded");
                if (it != s.lastShown.end()) ad = it->second.lock();
                if (ad && ad->destroyed) ad.reset();
            }
            if (!ad) return Refuse(name, "no rewarded ad has been shown");
            return EarnReward(ad) || Refuse(name, "the rewarded ad is closed or has paid its reward");
        });
    }
    if (name == "closed" && args.size() == 1 && (args[0] == "interstitial" || args[0] == "rewarded")) {
        const std::string& slot = args[0];
        return run([&] {
            std::shared_ptr<Ads1Ad> ad;
            {
                std::lock_guard lock(s.mutex);
                auto it = s.lastShown.find(slot);
                if (it != s.lastShown.end()) ad = it->second.lock();
            }
            if (!ad || !CloseAd(ad)) return Refuse(name + " " + slot, "no " + slot + " ad is showing");
            return true;
        });
    }
    std::string spelled = name;
    for (auto& a : args) spelled += " " + a;
    return Refuse(spelled, "unknown event");
}

// Cancels queued timers before clearing the registry. nextTicket keeps counting, so a ticket from
// before the reset cannot match a later load.
void Ads1::Reset() {
    thread().CancelPending();
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.pendingInits.clear();
    s.latestLoad.clear();
    s.lastShown.clear();
    s.banners.clear();
}

}  // namespace kx
