// HuntSummary: one block of text, rebuilt while the dialog is up (the reward label fills in late).
#include "gameplay/HuntSummary.h"

#include <cmath>

#include "creatures/ScoreManager.h"
#include "platform/math/TextForms.h"

using namespace kx;

// A missing score display or weapon counts as zeros, so the report can be built in any scene.
std::string HuntSummary::Report() const {
    ScoreManager* score = SceneObject::FindObjectOfType<ScoreManager>();
    const Weapon* w = weapon.get();
    const int kills = score ? score->kills : 0;
    const int shots = w ? w->shotsFired : 0;
    const int hits = w ? w->hits : 0;
    // No shots gives 0 instead of a division by zero, and hits are capped at the shots so the
    // figure stays within 100: 2 hits from 3 shots give 67, 5 from 4 give 100.
    const int accuracy = shots > 0 ? static_cast<int>(std::lround(100.0 * std::min(hits, shots) / shots)) : 0;
    const int longest = score ? static_cast<int>(std::floor(score->longestShot)) : 0;
    std::string text = "KILLS " + FormatInt(kills) + "    SHOTS " + FormatInt(shots) + "    ACCURACY " +
                       FormatInt(accuracy) + "%\n";
    text += "LONGEST SHOT " + FormatInt(longest) + " m    POINTS " + FormatInt(score ? score->totalScore : 0);
    // The reward line stays out until the label has text.
    if (rewardText && !rewardText->text.empty()) text += "\nREWARD " + rewardText->text + " coins";
    return text;
}

void HuntSummary::OnEnable() {
    // Filled at once on enabling, without waiting for the first Update.
    if (summaryText) summaryText->text = Report();
}

void HuntSummary::Update() {
    if (!summaryText) return;
    std::string r = Report();
    // The report is rebuilt every frame but assigned only when it changed.
    if (summaryText->text != r) summaryText->text = r;
}

void HuntSummary::Reflect(TypeBuilder<HuntSummary>& t) {
    t.field("summaryText", &HuntSummary::summaryText)
        .field("weapon", &HuntSummary::weapon)
        .field("rewardText", &HuntSummary::rewardText)
        .method("Report", &HuntSummary::Report);
}
KX_REGISTER(HuntSummary, kx::Behaviour)
