// The controller of a gameplay scene: activates the current level, places the player, runs the
// countdown, and ends the level (failure, completion with rewards) and moves on from it.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/render/Components.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UI.h"
#include "profile/Scenes.h"

// One level of an environment; all values come from the scene data.
struct Level_Data {
    kx::Ref<kx::SceneObject> LevelObject;  // root of the level's content
    kx::Ref<kx::Transform> SpawnPoint;     // where the player starts
    std::string Objectives;                // empty: no objective display
    bool isTimeBased = false;
    int Minutes = 0;
    int Seconds = 0;
    bool isRewardBase = false;
    int coinReward = 0;
    int gemReward = 0;  // paid only when the reward is doubled

    static auto Fields() {
        return kx::fields(
            kx::field("LevelObject", &Level_Data::LevelObject),
            kx::field("SpawnPoint", &Level_Data::SpawnPoint),
            kx::field("Objectives", &Level_Data::Objectives),
            kx::field("isTimeBased", &Level_Data::isTimeBased), kx::field("Minutes", &Level_Data::Minutes),
            kx::field("Seconds", &Level_Data::Seconds), kx::field("isRewardBase", &Level_Data::isRewardBase),
            kx::field("coinReward", &Level_Data::coinReward), kx::field("gemReward", &Level_Data::gemReward));
    }
};

// The HUD and dialog references of a gameplay scene.
struct Game_Dialogues {
    kx::Ref<kx::SceneObject> levelCompleteText;
    kx::Ref<kx::SceneObject> LevelComplete;
    kx::Ref<kx::SceneObject> levelFailedText;
    kx::Ref<kx::SceneObject> LevelFailed;
    kx::Ref<kx::Text> levelCompleteReward;
    kx::Ref<kx::SceneObject> gameCompleteRewardCoinsObj;
    kx::Ref<kx::SceneObject> doubleRewardBtn;
    kx::Ref<kx::SceneObject> PauseMenu;
    kx::Ref<kx::SceneObject> LoadingScreen;
    kx::Ref<kx::SceneObject> Timer;
    kx::Ref<kx::Text> Timer_txt;
    kx::Ref<kx::SceneObject> objectivePanel;
    kx::Ref<kx::Text> objectiveText;
    kx::Ref<kx::Text> levelFailedReason;  // the failure dialog's line that says why

    static auto Fields() {
        return kx::fields(
            kx::field("levelCompleteText", &Game_Dialogues::levelCompleteText),
            kx::field("LevelComplete", &Game_Dialogues::LevelComplete),
            kx::field("levelFailedText", &Game_Dialogues::levelFailedText),
            kx::field("LevelFailed", &Game_Dialogues::LevelFailed),
            kx::field("levelCompleteReward", &Game_Dialogues::levelCompleteReward),
            kx::field("gameCompleteRewardCoinsObj", &Game_Dialogues::gameCompleteRewardCoinsObj),
            kx::field("doubleRewardBtn", &Game_Dialogues::doubleRewardBtn),
            kx::field("PauseMenu", &Game_Dialogues::PauseMenu),
            kx::field("LoadingScreen", &Game_Dialogues::LoadingScreen),
            kx::field("Timer", &Game_Dialogues::Timer), kx::field("Timer_txt", &Game_Dialogues::Timer_txt),
            kx::field("objectivePanel", &Game_Dialogues::objectivePanel),
            kx::field("objectiveText", &Game_Dialogues::objectiveText),
            kx::field("levelFailedReason", &Game_Dialogues::levelFailedReason));
    }
};

class KX_GameController : public kx::Behaviour {
public:
    kx::Ref<kx::AudioMixer> mixer;  // "MusicVol" is set by SetLevel
    static kx::Ref<KX_GameController> instance;
    Scenes MainMenu = Scenes::KX_MainMenu;  // handed to the loader by mainMenu
    std::vector<kx::Ref<kx::SceneObject>> players;
    int playableLevels = 0;
    std::vector<Level_Data> levels;
    Game_Dialogues Game_Elements;
    kx::EventList LevelCompleteEvent;
    kx::EventList LevelFailedEvent;
    kx::EventList LevelStartEvent;
    int minutes = 0;
    int seconds = 0;
    std::string time;
    bool isTimerEnabled = false;
    bool TimerPaused = false;
    float LevelTime = 0;
    bool snow = false;
    bool desert = false;
    std::vector<std::shared_ptr<kx::Material>> gunsMaterial;
    kx::Ref<kx::MeshRenderer> gunMesh;
    // Why this play failed: one of the reasons below or a level's own word; empty until it fails.
    std::string failureReason;

    // The failure reasons the game itself raises.
    static constexpr const char* TimeUp = "TimeUp";      // the countdown ran out
    static constexpr const char* Escaped = "Escaped";    // a creature crossed the level's border
    static constexpr const char* Attacked = "Attacked";  // a creature reached the player

    void Awake() override;
    void OnEnable() override;
    void Start() override;

    // ---- start-up and countdown ----
    void SetVolium(float vol);
    void SetLevel(float sliderValue);
    void ActivePlayer();
    void SetPlayerPosition(kx::Ref<kx::SceneObject> Player, kx::Ref<kx::Transform> Position);
    void ActiveLevel();
    void ActiveLevelSnow();
    void ActiveLevelDesert();
    void activeLevelObjective();
    void GameTimer();
    void failedLevel();                           // a failure without a stated reason
    void failedLevel(const std::string& reason);  // see the reasons above
    kx::Co failedDialogue();
    // What the failure dialog says for a reason.
    static std::string FailureText(const std::string& reason);

    // ---- outcome and navigation ----
    // The play is won (a met objective): from here no failure can end it, the countdown stops,
    // and the completion that follows (levelCompleted) is the outcome.
    void objectiveMet();
    // True once the play's outcome is decided (won, completed or failed).
    bool outcomeDecided() const { return outcome_ != Outcome::None; }
    void levelCompleted();
    void checkLevelReward();
    kx::Co completeDialogue();
    void NextBtn();
    void restart();
    void mainMenu();
    void gamePause();
    void resume();
    void doubleRewardBtn();
    void doubleTheReward();
    void ShowAdsGameplay();

    static void Reflect(kx::TypeBuilder<KX_GameController>& t);

private:
    enum class Outcome { None, Completed, Failed };

    int& cur() const;  // the current-level field of this scene's environment
    int counter() const;
    void SetCounter(int v) const;
    bool isSnowScene() const { return snow; }
    bool isDesertScene() const { return !snow && desert; }
    Level_Data* currentRecord();
    void ClampCurrentLevel();
    void ActivateLevelAt(int index);
    bool DecideOutcome(Outcome o, const char* what);
    bool ClaimOutcome(Outcome o, const char* what);
    void ShowFailure(const std::string& reason);
    static void HideBanners();
    bool Leave(const char* what);

    Outcome outcome_ = Outcome::None;  // the first outcome decided in a play wins
    bool outcomeShown_ = false;        // its banner and dialog have started
    bool rewardChecked_ = false;       // checkLevelReward ran in this play
    bool rewardPaid_ = false;          // it paid coins, so there is a reward to double
    bool rewardRequested_ = false;     // "2xReward" was asked for in this play
    bool leaving_ = false;             // NextBtn, restart or mainMenu has asked for a scene
    bool rewardDoubled_ = false;       // doubleTheReward paid in this play
};
