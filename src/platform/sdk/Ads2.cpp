// The second network's simulator: pending loads and shows by placement, auto-mode playback, the
// "ads2.*" events, and listener calls handed to the main thread.
#include "platform/sdk/Ads2.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <unordered_set>

#include "platform/core/MainThreadQueue.h"
#include "platform/sdk/AdOverlay.h"
#include "platform/sdk/Sdk.h"
#include "platform/sdk/SdkThread.h"

namespace kx {
namespace {

// One caller waiting for a result. The listener is a raw pointer that is not owned and may dangle
// by the time the result arrives, so Deliver uses it only after finding its id in LiveListeners. A
// new listener at the same address gets a new id and is not mistaken for the old one.
template <class L>
struct Waiting {
    uint64_t ticket = 0;
    uint64_t listenerId = 0;
    L* listener = nullptr;
    uint64_t overlayToken = 0;  // shows in auto mode
};

// A placement has at most one load and one show waiting. Each leaves its map when it ends, so its
// listener hears one final result at most.
struct Ads2State {
    std::mutex mutex;
    std::atomic<bool> initialized{false};
    std::vector<Waiting<Ads2::InitListener>> pendingInits;     // manual mode
    std::map<std::string, Waiting<Ads2::LoadListener>> loads;  // placement -> its latest load
    std::map<std::string, Waiting<Ads2::ShowListener>> shows;  // placement -> its latest show
    std::set<std::string> ready;                               // placements with an ad loaded
    uint64_t nextTicket = 1;
};

Ads2State& state() {
    static Ads2State s;
    return s;
}

// Has its own lock, so a listener can be created or destroyed without touching the network's lock.
// Ids start at 1 and are not reused, which leaves 0 for no listener.
struct LiveListeners {
    std::mutex mutex;
    std::unordered_set<uint64_t> ids;
    uint64_t nextId = 1;
};

LiveListeners& live() {
    static LiveListeners l;
    return l;
}

// The lock is released on return, so the answer holds only while no other thread destroys the
// listener. Deliver asks on the main thread, right before the call.
bool IsLive(uint64_t id) {
    auto& l = live();
    std::lock_guard lock(l.mutex);
    return l.ids.count(id) != 0;
}

template <class L>
Waiting<L> Waiter(uint64_t ticket, L* listener) {
    return Waiting<L>{ticket, listener ? listener->listenerId() : 0, listener, 0};
}

// Hands a listener call to the main thread; it is dropped if the listener is gone by then.
template <class L, class F>
void Deliver(const Waiting<L>& w, F call) {
    if (!w.listener) return;
    L* listener = w.listener;
    uint64_t id = w.listenerId;
    MainThreadQueue::main().post([listener, id, call] {
        if (IsLive(id)) call(*listener);
    });
}

bool Refuse(const std::string& event, const std::string& why) {
    std::fprintf(stderr, "sdk: ads2.%s ignored: %s\n", event.c_str(), why.c_str());
    return false;
}

bool IsRewardedPlacement(const std::string& placement) {
    std::string lower = placement;
    // The lambda takes unsigned char because tolower is undefined for negative char values.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    // The match ignores case and position: "Rewarded_Video" and "myRewardedSlot" count,
    // "Interstitial_Main" does not.
    return lower.find("rewarded") != std::string::npos;
}

// SDK thread: ends the load of the placement with this ticket (0: whatever load is latest).
bool EndLoad(const std::string& placement, uint64_t ticket, bool ok) {
    Waiting<Ads2::LoadListener> w;
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        auto it = s.loads.find(placement);
        // With loads 3 and 4 on one placement, the entry holds 4: the timer of 3 stops here, and
        // the listener of load 3 gets no call.
        if (it == s.loads.end() || (ticket != 0 && it->second.ticket != ticket)) return false;
        w = it->second;
        s.loads.erase(it);
        // A failed load also withdraws an ad left from an earlier load.
        if (ok)
            s.ready.insert(placement);
        else
            s.ready.erase(placement);
    }
    if (ok)
        Deliver(w, [placement](Ads2::LoadListener& l) { l.OnAdLoaded(placement); });
    else
        Deliver(w, [placement](Ads2::LoadListener& l) {
            l.OnAdFailedToLoad(placement, Ads2::LoadError::NoFill, "No fill for placement " + placement);
        });
    return true;
}

// SDK thread: takes the show of the placement (ticket 0: the latest) off the waiting list.
bool TakeShow(const std::string& placement, uint64_t ticket, Waiting<Ads2::ShowListener>& out) {
    // Finding and erasing the entry under one lock means that only one caller can end a show,
    // whether that is the overlay's finish, an event step or a failure.
    auto& s = state();
    std::lock_guard lock(s.mutex);
    auto it = s.shows.find(placement);
    if (it == s.shows.end() || (ticket != 0 && it->second.ticket != ticket)) return false;
    out = it->second;
    s.shows.erase(it);
    // If the overlay ended by itself, its token no longer matches and this does nothing. Otherwise
    // it comes down here without a finish call, so no second EndShow follows.
    AdOverlay::Dismiss(out.overlayToken);
    return true;
}

bool EndShow(const std::string& placement, uint64_t ticket, Ads2::CompletionState completion) {
    Waiting<Ads2::ShowListener> w;
    if (!TakeShow(placement, ticket, w)) return false;
    Deliver(w, [placement, completion](Ads2::ShowListener& l) { l.OnShowComplete(placement, completion); });
    return true;
}

bool FailShow(const std::string& placement, uint64_t ticket, Ads2::ShowError error,
              const std::string& message) {
    Waiting<Ads2::ShowListener> w;
    if (!TakeShow(placement, ticket, w)) return false;
    Deliver(w, [placement, error, message](Ads2::ShowListener& l) {
        l.OnShowFailure(placement, error, message);
    });
    return true;
}

// SDK thread, auto mode: plays a shown placement if it has an ad loaded.
void AutoPlay(const std::string& placement, uint64_t ticket) {
    // Works in two parts: under the lock it checks the ticket, looks for a loaded ad and tries the
    // overlay; after unlocking it reports a start or a failure. FailShow must wait for the unlock
    // because TakeShow takes the same mutex.
    auto& s = state();
    Waiting<Ads2::ShowListener> w;
    uint64_t token = 0;
    bool busy = false;
    {
        std::lock_guard lock(s.mutex);
        auto it = s.shows.find(placement);
        if (it == s.shows.end() || it->second.ticket != ticket) return;
        if (s.ready.count(placement)) {
            // The finish call only posts a task, so it needs no network lock itself. That task
            // cannot start before AutoPlay returns on the same thread, so the listener's
            // OnShowStart is queued ahead of OnShowComplete.
            token = AdOverlay::Open(
                IsRewardedPlacement(placement) ? SdkOverlay::Kind::Rewarded : SdkOverlay::Kind::Interstitial,
                "ads2", placement, Sdk::rewardedCountdown(), [placement, ticket](bool completed) {
                    Ads2::thread().Post([placement, ticket, completed] {
                        EndShow(
                            placement, ticket,
                            completed ? Ads2::CompletionState::Completed : Ads2::CompletionState::Skipped);
                    });
                });
            if (token != 0) {
                s.ready.erase(placement);  // a shown ad is used up
                it->second.overlayToken = token;
                w = it->second;
            } else {
                // The placement stays in ready here, so it can be shown once the other ad has
                // gone.
                busy = true;
            }
        }
    }
    if (token == 0) {
        FailShow(placement, ticket, busy ? Ads2::ShowError::AlreadyShowing : Ads2::ShowError::NotReady,
                 busy ? "Another ad is showing" : "Placement " + placement + " is not ready");
        return;
    }
    Deliver(w, [placement](Ads2::ShowListener& l) { l.OnShowStart(placement); });
    // Headless: the video plays to its end by itself.
    if (!Sdk::frontEnd())
        Ads2::thread().PostAfter(Sdk::autoDelay(), [token] { AdOverlay::Finish(token, true); });
}

bool ParseCompletion(const std::string& word, Ads2::CompletionState& out) {
    if (word == "completed")
        out = Ads2::CompletionState::Completed;
    else if (word == "skipped")
        out = Ads2::CompletionState::Skipped;
    else if (word == "unknown")
        out = Ads2::CompletionState::Unknown;
    else
        return false;
    return true;
}

}  // namespace

Ads2::Listener::Listener() {
    auto& l = live();
    std::lock_guard lock(l.mutex);
    id_ = l.nextId++;
    l.ids.insert(id_);
}

// A copy is a separate object with its own lifetime, so it registers under a new id instead of
// sharing the original's.
Ads2::Listener::Listener(const Listener&) : Listener() {}

Ads2::Listener::~Listener() {
    auto& l = live();
    std::lock_guard lock(l.mutex);
    l.ids.erase(id_);
}

std::string Ads2::CompletionName(CompletionState state) {
    switch (state) {
        case CompletionState::Completed:
            return "completed";
        case CompletionState::Skipped:
            return "skipped";
        case CompletionState::Unknown:
            break;
    }
    return "unknown";
}

SdkThread& Ads2::thread() {
    state();  // the state must outlive the thread that uses it
    // Built before the thread for the same reason: function-local statics are destroyed in reverse
    // order of construction.
    live();
    static SdkThread t("ads2");
    return t;
}

bool Ads2::initialized() {
    return state().initialized;
}

void Ads2::Initialize(const std::string& gameId, bool testMode, InitListener* listener) {
    Sdk::Record("ads2.initialize " + gameId + (testMode ? " True" : " False"));
    auto w = Waiter(0, listener);
    if (Sdk::mode() == SdkMode::Auto) {
        thread().PostAfter(Sdk::autoDelay(), [w] {
            state().initialized = true;
            Deliver(w, [](InitListener& l) { l.OnInitializationComplete(); });
        });
        return;
    }
    std::lock_guard lock(state().mutex);
    state().pendingInits.push_back(w);
}

// The ready set is left alone, so an ad loaded earlier can still be shown while this load is in
// flight.
void Ads2::Load(const std::string& placementId, LoadListener* listener) {
    Sdk::Record("ads2.load " + placementId);
    uint64_t ticket;
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        ticket = s.nextTicket++;
        s.loads[placementId] = Waiter(ticket, listener);  // a newer load supersedes one in flight
    }
    if (Sdk::mode() == SdkMode::Auto)
        thread().PostAfter(Sdk::autoDelay(), [placementId, ticket] { EndLoad(placementId, ticket, true); });
}

// Does not check here whether an ad is loaded. In auto mode AutoPlay decides that on the SDK
// thread; in manual mode the show waits for the show_* events.
void Ads2::Show(const std::string& placementId, ShowListener* listener) {
    Sdk::Record("ads2.show " + placementId);
    uint64_t ticket;
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        ticket = s.nextTicket++;
        if (s.shows.count(placementId)) {
            // The placement is already showing: like the real network, the new show fails and
            // the one in progress plays on to its own end (and reward).
            Waiting<ShowListener> w = Waiter(ticket, listener);
            // The running show keeps its map entry, so this failure goes straight to the new
            // listener without FailShow, which would end the running one.
            thread().Post([w, placementId] {
                Deliver(w, [placementId](ShowListener& l) {
                    l.OnShowFailure(placementId, ShowError::AlreadyShowing,
                                    "Placement " + placementId + " is already showing");
                });
            });
            return;
        }
        s.shows[placementId] = Waiter(ticket, listener);
    }
    if (Sdk::mode() == SdkMode::Auto) thread().Post([placementId, ticket] { AutoPlay(placementId, ticket); });
}

// The event's words are joined first, so a refusal names the whole step, such as "load_failed p1".
// Events carry no ticket and pass 0, which matches whatever load or show is waiting for the
// placement.
bool Ads2::RaiseEvent(const std::string& name, const std::vector<std::string>& args) {
    auto& s = state();
    std::string spelled = name;
    for (auto& a : args) spelled += " " + a;
    bool honoured = false;
    auto run = [&](auto&& body) {
        thread().RunSync([&] { honoured = body(); });
        return honoured;
    };

    if ((name == "init_complete" || name == "init_failed") && args.empty()) {
        return run([&] {
            std::vector<Waiting<InitListener>> inits;
            {
                std::lock_guard lock(s.mutex);
                inits.swap(s.pendingInits);
            }
            if (inits.empty()) return Refuse(spelled, "no initialization is waiting");
            const bool ok = name == "init_complete";
            if (ok) s.initialized = true;
            for (auto& w : inits) {
                if (ok)
                    Deliver(w, [](InitListener& l) { l.OnInitializationComplete(); });
                else
                    Deliver(w, [](InitListener& l) {
                        l.OnInitializationFailed(InitError::Internal, "Initialization failed");
                    });
            }
            return true;
        });
    }
    if (args.size() == 1 && (name == "loaded" || name == "load_failed")) {
        return run(
            [&] { return EndLoad(args[0], 0, name == "loaded") || Refuse(spelled, "no load is pending"); });
    }
    if (args.size() == 1 && (name == "show_start" || name == "show_click")) {
        const std::string& p = args[0];
        return run([&] {
            Waiting<ShowListener> w;
            {
                std::lock_guard lock(s.mutex);
                auto it = s.shows.find(p);
                if (it == s.shows.end()) return Refuse(spelled, "no show is pending");
                // The entry stays in the map, because the show is still running and needs a later
                // show_complete or show_failed to end it.
                w = it->second;
                if (name == "show_start") s.ready.erase(p);  // playing uses the ad up
            }
            if (name == "show_start")
                Deliver(w, [p](ShowListener& l) { l.OnShowStart(p); });
            else
                Deliver(w, [p](ShowListener& l) { l.OnShowClick(p); });
            return true;
        });
    }
    if (args.size() == 1 && name == "show_failed") {
        return run([&] {
            return FailShow(args[0], 0, ShowError::NotReady,
                            "Placement " + args[0] + " could not be shown") ||
                   Refuse(spelled, "no show is pending");
        });
    }
    if (args.size() == 2 && name == "show_complete") {
        CompletionState completion;
        // A bad state word is refused before the SDK thread is involved, so the show stays pending
        // and can still be completed.
        if (!ParseCompletion(args[1], completion))
            return Refuse(spelled, "the state must be completed, skipped or unknown");
        return run([&] {
            if (!EndShow(args[0], 0, completion)) return Refuse(spelled, "no show is pending");
            // Locks only after EndShow, which takes the same mutex. The erase covers a show
            // completed without a show_start step.
            std::lock_guard lock(s.mutex);
            s.ready.erase(args[0]);
            return true;
        });
    }
    return Refuse(spelled, "unknown event");
}

// Listeners of forgotten requests get no call from here. The ticket counter is not reset, so a
// task left from before cannot end a request made afterwards.
void Ads2::Reset() {
    thread().CancelPending();
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.initialized = false;
    s.pendingInits.clear();
    s.loads.clear();
    s.shows.clear();
    s.ready.clear();
}

}  // namespace kx
