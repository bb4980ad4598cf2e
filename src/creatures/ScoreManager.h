// ScoreManager: scores each kill by zone and distance and shows it in the GUI pass for 3 s of game time.
#pragma once
#include <optional>
#include <string>

#include "platform/scene/Scene.h"
#include "platform/ui/Gui.h"

// The label style a scene may hand the score display as its GUI skin.
struct ScoreSkin {
    int fontSize = 0;
    kx::Color textColor = kx::Color::white();
    kx::TextAnchor alignment = kx::TextAnchor::UpperLeft;
    bool bold = false;

    kx::GUISkin ToSkin() const;
    static auto Fields() {
        return kx::fields(kx::field("fontSize", &ScoreSkin::fontSize),
                          kx::field("textColor", &ScoreSkin::textColor),
                          kx::field("alignment", &ScoreSkin::alignment), kx::field("bold", &ScoreSkin::bold));
    }
};

class ScoreManager : public kx::Behaviour {
public:
    std::optional<ScoreSkin> skin;
    float lastestDistance = 0;
    float timeTemp = 0;
    bool showdistance = false;
    int scorePlus = 0;
    std::optional<std::string> hitType;
    // The hunt so far, for the HUD and the hunt's report: the score labels show totalScore and the
    // stored record distance, the banner itemises the last kill's factors.
    int kills = 0;
    int totalScore = 0;
    float longestShot = 0;  // this hunt
    float bestShot = 0;     // every hunt, stored under "bestShot"
    int lastBase = 0;
    int lastRangeBonus = 1;
    int lastDistanceFactor = 1;

    void Start() override;
    void Update() override;
    void OnGUI() override;

    void AddScore(int score, float distance, int suffix);

    // The zone text of a zone code, or nullptr for a code outside 0..4.
    static const char* ZoneText(int suffix);
    // The banner's second line: base points and each multiplier of the last kill.
    std::string Breakdown() const;
    static void Reflect(kx::TypeBuilder<ScoreManager>& t);
};
