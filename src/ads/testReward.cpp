// testReward: requests "x2" and labels the reward strings it knows.
#include "ads/testReward.h"

#include "ads/AdCalls.h"
#include "platform/core/Log.h"

using namespace kx;

// Asking for a video and showing its reward are separate steps: Reward only sends the request, and
// the label changes when GiveReward runs, subscribed here and unsubscribed in OnDisable.
void testReward::OnEnable() {
    AdCalls::OnRewardCompleted.Subscribe(this, &testReward::GiveReward);
}

void testReward::OnDisable() {
    AdCalls::OnRewardCompleted.Unsubscribe(this, &testReward::GiveReward);
}

// Matches the whole string, case included; any other value, such as "x3", leaves the label's
// previous text standing. Only text changes here, no balance.
void testReward::GiveReward(const std::string& rewardvalue) {
    if (!cashs) return;
    if (rewardvalue == "x2")
        cashs->text = "cash x2";
    else if (rewardvalue == "x4")
        cashs->text = "cash x4";
}

void testReward::Reward() {
    if (!AdCalls::instance) {
        Log::line("testReward: no AdCalls to request the video");
        return;
    }
    AdCalls::instance->RewardVideo("x2");
}

void testReward::Reflect(TypeBuilder<testReward>& t) {
    t.field("cashs", &testReward::cashs)
        .method("GiveReward", &testReward::GiveReward)
        .method("Reward", &testReward::Reward);
}
KX_REGISTER(testReward, kx::Behaviour)
