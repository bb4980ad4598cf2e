// testReward: a reward test panel. Its button requests a rewarded video for "x2"; while enabled
// it listens to AdCalls' reward notification and labels "x2" and "x4".
#pragma once
#include <string>

#include "platform/scene/Scene.h"
#include "platform/ui/UI.h"

class testReward : public kx::Behaviour {
public:
    kx::Ref<kx::Text> cashs;

    void OnEnable() override;
    void OnDisable() override;
    void GiveReward(const std::string& rewardvalue);
    void Reward();

    static void Reflect(kx::TypeBuilder<testReward>& t);
};
