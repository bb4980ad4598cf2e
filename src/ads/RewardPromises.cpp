// Pending rewarded-video promises by reward string; the script static "RewardPromises.Pending"
// lists them. They live for the run: a video cannot complete across a restart.
#include "ads/RewardPromises.h"

#include "platform/core/Log.h"
#include "platform/scene/Scene.h"

RewardPromises& RewardPromises::Instance() {
    static RewardPromises promises;
    return promises;
}

void RewardPromises::ResetForTests() {
    Instance().pending_.clear();
}

void RewardPromises::Promise(const std::string& reward, Grant grant) {
    if (!grant) return;
    if (pending_.count(reward))
        kx::Log::line("RewardPromises: the unpaid promise of " + reward + " is replaced by a new request");
    pending_[reward] = std::move(grant);
}

bool RewardPromises::Fulfil(const std::string& reward) {
    auto it = pending_.find(reward);
    if (it == pending_.end()) return false;
    // Forgotten before it runs: a grant that asks for another video, or a completion that comes
    // back while it runs, must not pay this one again.
    Grant grant = std::move(it->second);
    pending_.erase(it);
    kx::Log::line("RewardPromises: granting " + reward);
    grant();
    return true;
}

void RewardPromises::Withdraw(const std::string& reward) {
    pending_.erase(reward);
}

bool RewardPromises::IsPending(const std::string& reward) const {
    return pending_.count(reward) != 0;
}

std::vector<std::string> RewardPromises::Pending() const {
    std::vector<std::string> out;
    for (auto& [reward, grant] : pending_) out.push_back(reward);
    return out;
}

namespace {
const bool staticsRegistered = [] {
    kx::Registry::Instance().AddStatic(kx::StaticMember{
        "RewardPromises.Pending",
        [](const kx::WriteCtx&) { return kx::json(RewardPromises::Instance().Pending()); },
        [](const kx::json&, kx::ReadCtx& r) { r.Fail("RewardPromises.Pending is read-only"); }});
    return true;
}();
}  // namespace
