// HuntSummary: the hunt's report in the completion dialog: kills, shots fired, accuracy, the longest
// shot, points and the reward, read from the score display, the rifle and the dialog's reward label.
#pragma once
#include <string>

#include "platform/kit/Kit.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UI.h"

class ScoreManager;

class HuntSummary : public kx::Behaviour {
public:
    kx::Ref<kx::Text> summaryText;
    kx::Ref<kx::Weapon> weapon;
    kx::Ref<kx::Text> rewardText;  // the controller's coin reward label, when the dialog has one

    void OnEnable() override;
    void Update() override;
    std::string Report() const;

    static void Reflect(kx::TypeBuilder<HuntSummary>& t);
};
