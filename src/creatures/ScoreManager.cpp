// ScoreManager: kill scoring (zone text, distance multiplier) and the score labels of the GUI pass.
#include "creatures/ScoreManager.h"

#include <cmath>
#include <cstdint>

#include <algorithm>

#include "platform/math/TextForms.h"
#include "platform/store/KeyValueStore.h"

using namespace kx;

GUISkin ScoreSkin::ToSkin() const {
    GUISkin s;
    s.label.fontSize = fontSize;
    s.label.normal.textColor = textColor;
    s.label.alignment = alignment;
    s.label.bold = bold;
    return s;
}

const char* ScoreManager::ZoneText(int suffix) {
    switch (suffix) {
        case 0:
            return "Body shot";
        case 1:
            return "Head shot";
        case 2:
            return "Heart shot";
        case 3:
            return "lungs shot";
        case 4:
            return "Brain shot";
        default:
            return nullptr;
    }
}

void ScoreManager::Start() {
    Time::SetTimeScale(1);
    bestShot = KeyValueStore::Current().GetFloat("bestShot", 0);
}

void ScoreManager::Update() {
    // Game time: a paused game (time scale 0) keeps the banner up.
    if (showdistance && World::Current().time() + 1e-5 >= static_cast<double>(timeTemp) + 3)
        showdistance = false;
}

namespace {
// Truncation toward zero into int32; out-of-range values saturate instead of being undefined.
int32_t TruncToInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}
// int32 product with two's-complement wrap, as the score arithmetic is defined on int32.
int32_t MulWrap(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(a) * static_cast<int64_t>(b)));
}
}  // namespace

void ScoreManager::AddScore(int score, float distance, int suffix) {
    if (const char* zone = ZoneText(suffix)) hitType = zone;
    int m = 1;
    if (distance > 1500)
        m = 10;
    else if (distance > 1000)
        m = 5;
    else if (distance > 500)
        m = 2;
    int32_t t = TruncToInt(static_cast<double>(distance) * 0.1);
    scorePlus = MulWrap(MulWrap(score, m), static_cast<int32_t>(static_cast<uint32_t>(t) + 1u));
    lastestDistance = distance;
    showdistance = true;
    timeTemp = Time::time();

    lastBase = score;
    lastRangeBonus = m;
    lastDistanceFactor = static_cast<int32_t>(static_cast<uint32_t>(t) + 1u);
    ++kills;
    // The running total saturates rather than wrapping on absurd distances.
    totalScore = static_cast<int>(std::clamp<int64_t>(static_cast<int64_t>(totalScore) + scorePlus, 0, INT32_MAX));
    if (std::isfinite(distance) && distance > longestShot) longestShot = distance;
    if (std::isfinite(distance) && distance > bestShot) {
        bestShot = distance;
        KeyValueStore::Current().SetFloat("bestShot", bestShot);
    }
}

std::string ScoreManager::Breakdown() const {
    return FormatInt(lastBase) + " pts  x" + FormatInt(lastRangeBonus) + " range  x" + FormatInt(lastDistanceFactor) +
           " distance";
}

void ScoreManager::OnGUI() {
    if (skin) GUI::skin() = skin->ToSkin();
    // The style is changed on the current skin itself, so it carries over to later GUI passes.
    GUIStyle& label = GUI::skin().label;
    // White with the renderer's dark rim: readable over snow, sky and forest alike.
    label.fontSize = 35;
    label.normal.textColor = Color::white();
    label.alignment = TextAnchor::LowerLeft;
    GUI::Label(Rect(20, 20, 300, 40), "SCORE " + FormatInt(totalScore));
    label.fontSize = 20;
    GUI::Label(Rect(20, 60, 300, 40), "BEST " + FormatFloat(std::floor(bestShot)) + " M.");
    if (showdistance) {
        label.fontSize = 35;
        label.alignment = TextAnchor::LowerCenter;
        std::string text = hitType.value_or("") + " " + FormatFloat(std::floor(lastestDistance)) + " M.\n+" +
                           FormatInt(scorePlus);
        GUI::Label(Rect(Screen::width() * 0.5f - 150, Screen::height() * 0.5f - 50, 300, 100), text);
        // Itemised under the points, clear of the crosshair's lower arm.
        label.fontSize = 22;
        label.alignment = TextAnchor::UpperCenter;
        GUI::Label(Rect(Screen::width() * 0.5f - 250, Screen::height() * 0.5f + 52, 500, 34), Breakdown());
        // The skin keeps the banner's style, as later passes expect.
        label.fontSize = 35;
        label.alignment = TextAnchor::LowerCenter;
    }
}

void ScoreManager::Reflect(TypeBuilder<ScoreManager>& t) {
    t.field("skin", &ScoreManager::skin)
        .field("lastestDistance", &ScoreManager::lastestDistance)
        .field("timeTemp", &ScoreManager::timeTemp)
        .field("showdistance", &ScoreManager::showdistance)
        .field("scorePlus", &ScoreManager::scorePlus)
        .field("hitType", &ScoreManager::hitType)
        .field("kills", &ScoreManager::kills)
        .field("totalScore", &ScoreManager::totalScore)
        .field("longestShot", &ScoreManager::longestShot)
        .field("bestShot", &ScoreManager::bestShot)
        .field("lastBase", &ScoreManager::lastBase)
        .field("lastRangeBonus", &ScoreManager::lastRangeBonus)
        .field("lastDistanceFactor", &ScoreManager::lastDistanceFactor)
        .method("AddScore", &ScoreManager::AddScore);
}
KX_REGISTER(ScoreManager, kx::Behaviour)
