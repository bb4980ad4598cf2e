// Rewarded videos keep their word: what a screen promised when it asked for a video is granted
// when that video completes, whichever screen is up by then, and exactly once.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

class RewardPromises {
public:
    // A grant must not rely on the screen that made the promise still existing: it writes the
    // profile itself and only refreshes that screen when it is still there.
    using Grant = std::function<void()>;

    static RewardPromises& Instance();

    // What a completed video of this reward string pays. A new promise for the same string
    // replaces an unpaid one: one video plays at a time, and the latest request is the one shown.
    void Promise(const std::string& reward, Grant grant);
    // Grants the pending promise of this reward string and forgets it; false when there is none
    // (a second completion of the same video, or a reward nobody promised).
    bool Fulfil(const std::string& reward);
    void Withdraw(const std::string& reward);
    bool IsPending(const std::string& reward) const;
    std::vector<std::string> Pending() const;

    // Tests: forgets every promise, as a new run would.
    static void ResetForTests();

private:
    std::map<std::string, Grant> pending_;
};
