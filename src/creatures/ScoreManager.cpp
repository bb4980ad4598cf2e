// ScoreManager: kill scoring (zone text, distance multiplier) and the score labels of the GUI pass.
#include "creatures/ScoreManager.h"

#include <cmath>
#include <cstdint>

#include "platform/math/TextForms.h"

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
}

void ScoreManager::OnGUI() {
    if (skin) GUI::skin() = skin->ToSkin();
    // The style is changed on the current skin itself, so it carries over to later GUI passes.
    GUIStyle& label = GUI::skin().label;
    label.fontSize = 35;
    label.normal.textColor = Color::black();
    label.alignment = TextAnchor::LowerLeft;
    GUI::Label(Rect(20, 20, 300, 40), "SCORE ");
    label.fontSize = 20;
    GUI::Label(Rect(20, 60, 300, 40), "BEST  M.");
    if (showdistance) {
        label.fontSize = 35;
        label.alignment = TextAnchor::LowerCenter;
        std::string text = hitType.value_or("") + " " + FormatFloat(std::floor(lastestDistance)) + " M.\n+" +
                           FormatInt(scorePlus);
        GUI::Label(Rect(Screen::width() * 0.5f - 150, Screen::height() * 0.5f - 50, 300, 100), text);
    }
}

void ScoreManager::Reflect(TypeBuilder<ScoreManager>& t) {
    t.field("skin", &ScoreManager::skin)
        .field("lastestDistance", &ScoreManager::lastestDistance)
        .field("timeTemp", &ScoreManager::timeTemp)
        .field("showdistance", &ScoreManager::showdistance)
        .field("scorePlus", &ScoreManager::scorePlus)
        .field("hitType", &ScoreManager::hitType)
        .method("AddScore", &ScoreManager::AddScore);
}
KX_REGISTER(ScoreManager, kx::Behaviour)
