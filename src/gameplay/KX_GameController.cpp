// Level controller. Start-up: music, banners, player, level, objective, countdown, analytics.
// Outcome: the first completion or failure of a play wins; completion pays, unlocks and pauses
// under the dialog; the dialogs' buttons reload the scene or leave for level selection.
#include "gameplay/KX_GameController.h"

#include <cmath>

#include "ads/AdCalls.h"
#include "ads/AdmobAds.h"
#include "ads/adsManager.h"
#include "menus/LoadScene.h"
#include "platform/core/Log.h"
#include "platform/math/Random.h"
#include "platform/math/TextForms.h"
#include "platform/sdk/Analytics.h"
#include "platform/store/KeyValueStore.h"
#include "profile/KX_SaveData.h"
#include "profile/KX_SoundManager.h"

using namespace kx;

Ref<KX_GameController> KX_GameController::instance;

// ---------------------------------------------------------------- environment

int& KX_GameController::cur() const {
    auto& save = KX_SaveData::Instance();
    if (isSnowScene()) return save.CurrentLevelSnow;
    if (isDesertScene()) return save.CurrentLevelDesert;
    return save.CurrentLevel;
}

int KX_GameController::counter() const {
    auto& save = KX_SaveData::Instance();
    if (isSnowScene()) return save.levelSnow();
    if (isDesertScene()) return save.levelDesert();
    return save.Level();
}

void KX_GameController::SetCounter(int v) const {
    auto& save = KX_SaveData::Instance();
    if (isSnowScene())
        save.SetLevelSnow(v);
    else if (isDesertScene())
        save.SetLevelDesert(v);
    else
        save.SetLevel(v);
}

Level_Data* KX_GameController::currentRecord() {
    int c = cur();
    if (c < 0 || c >= static_cast<int>(levels.size())) return nullptr;
    return &levels[c];
}

// A current level the scene does not have would read past the level list: bring it into range.
void KX_GameController::ClampCurrentLevel() {
    int& c = cur();
    if (levels.empty()) {
        Log::line("KX_GameController: the scene has no levels");
        return;
    }
    int last = static_cast<int>(levels.size()) - 1;
    if (c < 0 || c > last) {
        int clamped = c < 0 ? 0 : last;
        Log::line("KX_GameController: current level " + std::to_string(c) + " is outside the " +
                  std::to_string(levels.size()) + " levels of the scene; playing level " +
                  std::to_string(clamped));
        c = clamped;
    }
}

void KX_GameController::HideBanners() {
    if (AdmobAds::instance) AdmobAds::instance->HideBanners();
}

// Deciding an outcome and showing it are apart: a met objective decides the play at once, while
// its banner comes seconds later; meanwhile the countdown and border escapes must not fail it.
bool KX_GameController::DecideOutcome(Outcome o, const char* what) {
    if (outcome_ == Outcome::None) outcome_ = o;
    if (outcome_ == o) return true;
    Log::line(std::string("KX_GameController: ") + what + " ignored, this play already " +
              (outcome_ == Outcome::Completed ? "completed" : "failed"));
    return false;
}

// The outcome's own path (banner, rewards, dialog) runs once per play.
bool KX_GameController::ClaimOutcome(Outcome o, const char* what) {
    if (!DecideOutcome(o, what)) return false;
    if (outcomeShown_) {
        Log::line(std::string("KX_GameController: ") + what + " ignored, this play already " +
                  (outcome_ == Outcome::Completed ? "completed" : "failed"));
        return false;
    }
    outcomeShown_ = true;
    return true;
}

// ---------------------------------------------------------------- start-up

void KX_GameController::Awake() {
    instance = this;  // before the music switch, as the scripting components expect
    if (KX_SoundManager::instance) {
        if (KX_SoundManager::instance->mainMenuSound)
            KX_SoundManager::instance->mainMenuSound->SetActive(false);
        if (KX_SoundManager::instance->gamePlaySound)
            KX_SoundManager::instance->gamePlaySound->SetActive(true);
    } else {
        Log::line("KX_GameController: no sound manager, the music stays as it is");
    }
}

void KX_GameController::OnEnable() {
    KX_SoundManager::ApplyVolume();
}

void KX_GameController::Start() {
    Time::SetTimeScale(1);
    if (AdmobAds::instance) AdmobAds::instance->HideBigBanner_1();
    if (AdmobAds::instance) AdmobAds::instance->ShowBanners();
    ClampCurrentLevel();
    ActivePlayer();
    if (isSnowScene())
        ActiveLevelSnow();
    else if (isDesertScene())
        ActiveLevelDesert();
    else
        ActiveLevel();
    activeLevelObjective();
    LevelStartEvent.Invoke();
    if (isTimerEnabled) InvokeRepeating("GameTimer", 0, 1);
    Analytics::ProgressionEvent(Analytics::ProgressionStatus::Start, "GamePlay");
}

void KX_GameController::SetVolium(float vol) {
    KX_SoundManager::SetStoredVolume(vol);
}

void KX_GameController::SetLevel(float sliderValue) {
    if (!mixer) return;
    // The slider's bottom would be minus infinity decibels; -80 dB is silence to the mixer.
    float db = sliderValue > 0 ? 20.0f * std::log10(sliderValue) : -80.0f;
    mixer->SetFloat("MusicVol", db);
}

void KX_GameController::ActivePlayer() {
    int chosen = KX_SaveData::Instance().finalPlayer();
    Level_Data* rec = currentRecord();
    for (size_t i = 0; i < players.size(); ++i) {
        // Compared unsigned: a negative stored index matches no player.
        if (static_cast<size_t>(static_cast<unsigned>(chosen)) != i) continue;
        if (i < gunsMaterial.size() && gunsMaterial[i]) {
            if (gunMesh) {
                if (isSnowScene() || isDesertScene())
                    gunMesh->SetMaterial(gunsMaterial[i]);  // the renderer's own instance
                else
                    gunMesh->SetSharedMaterial(gunsMaterial[i]);
            }
        } else {
            Log::line("KX_GameController: no weapon material for player " + std::to_string(chosen) +
                      ", the weapon keeps its material");
        }
        if (rec) SetPlayerPosition(players[i], rec->SpawnPoint);
    }
}

void KX_GameController::SetPlayerPosition(Ref<SceneObject> Player, Ref<Transform> Position) {
    if (!Player || !Position) return;
    Player->transform().SetPosition(Position->position());
    Player->transform().SetRotation(Position->rotation());
}

void KX_GameController::ActiveLevel() {
    ActivateLevelAt(KX_SaveData::Instance().CurrentLevel);
}
void KX_GameController::ActiveLevelSnow() {
    ActivateLevelAt(KX_SaveData::Instance().CurrentLevelSnow);
}
void KX_GameController::ActiveLevelDesert() {
    ActivateLevelAt(KX_SaveData::Instance().CurrentLevelDesert);
}

void KX_GameController::ActivateLevelAt(int index) {
    for (size_t i = 0; i < levels.size(); ++i) {
        if (!levels[i].LevelObject) continue;
        if (static_cast<int>(i) == index)
            levels[i].LevelObject->SetActive(true);
        else
            SceneObject::Destroy(levels[i].LevelObject.get());  // gone until the scene reloads
    }
    if (index < 0 || index >= static_cast<int>(levels.size())) return;
    Level_Data& rec = levels[index];
    // Scene data with a negative reward would take coins away through the doubling.
    auto noNegative = [index](int& amount, const char* name) {
        if (amount >= 0) return;
        Log::line("KX_GameController: level " + std::to_string(index) + " has " + name + " " +
                  std::to_string(amount) + "; it counts as 0");
        amount = 0;
    };
    noNegative(rec.coinReward, "coinReward");
    noNegative(rec.gemReward, "gemReward");
    LevelTime = static_cast<float>(rec.Minutes * 60 + rec.Seconds);
    isTimerEnabled = rec.isTimeBased;
    if (isTimerEnabled && LevelTime <= 0) {
        // A countdown of no time would fail the level before the player sees it.
        Log::line("KX_GameController: level " + std::to_string(index) +
                  " is time based with no time; it plays without a countdown");
        isTimerEnabled = false;
    }
    if (Game_Elements.Timer) Game_Elements.Timer->SetActive(isTimerEnabled);
    Time::SetTimeScale(1);
    AudioListener::SetPause(false);
}

void KX_GameController::activeLevelObjective() {
    Level_Data* rec = currentRecord();
    if (!rec || rec->Objectives.empty()) return;
    if (Game_Elements.objectivePanel) Game_Elements.objectivePanel->SetActive(true);
    if (Game_Elements.objectiveText) Game_Elements.objectiveText->text = rec->Objectives;
}

// ---------------------------------------------------------------- countdown and failure

void KX_GameController::GameTimer() {
    if (TimerPaused) return;
    if (outcomeDecided()) return;  // the countdown stops with the outcome, at the value shown
    // The display never goes below 00:00: the tick that reaches 0 is the last one.
    LevelTime = LevelTime > 1 ? LevelTime - 1 : 0;
    int total = static_cast<int>(LevelTime);
    seconds = total % 60;
    minutes = total / 60;
    time = FormatPadded(minutes, 2) + ":" + FormatPadded(seconds, 2);
    if (Game_Elements.Timer_txt) Game_Elements.Timer_txt->text = time;
    if (LevelTime > 0 && LevelTime <= 15) {
        if (Game_Elements.Timer_txt) Game_Elements.Timer_txt->color = Color(1, 0, 0, 1);
    } else if (LevelTime == 0) {
        if (!ClaimOutcome(Outcome::Failed, "countdown expiry")) return;
        ShowFailure(TimeUp);
        LevelFailedEvent.Invoke();
        StartCoroutine(failedDialogue());
    }
}

void KX_GameController::failedLevel() {
    failedLevel(std::string());
}

void KX_GameController::failedLevel(const std::string& reason) {
    if (!ClaimOutcome(Outcome::Failed, "failedLevel")) return;
    ShowFailure(reason);
    StartCoroutine(failedDialogue());
}

void KX_GameController::ShowFailure(const std::string& reason) {
    failureReason = reason;
    Log::line("KX_GameController: the hunt failed" + (reason.empty() ? std::string() : " (" + reason + ")"));
    if (Game_Elements.levelFailedReason) Game_Elements.levelFailedReason->text = FailureText(reason);
    if (Game_Elements.levelFailedText) Game_Elements.levelFailedText->SetActive(true);
}

std::string KX_GameController::FailureText(const std::string& reason) {
    if (reason == TimeUp) return "Time ran out before the hunt was done.";
    if (reason == Escaped) return "An animal got away across the border.";
    if (reason == Attacked) return "You were attacked. Watch your back, hunter.";
    return "The hunt is lost. Try again, hunter.";
}

Co KX_GameController::failedDialogue() {
    co_await wait_seconds(1);
    Time::SetTimeScale(0);
    if (Game_Elements.levelFailedText) Game_Elements.levelFailedText->SetActive(false);
    HideBanners();
    if (Game_Elements.LevelFailed) Game_Elements.LevelFailed->SetActive(true);
}

// ---------------------------------------------------------------- completion and rewards

void KX_GameController::objectiveMet() {
    if (DecideOutcome(Outcome::Completed, "objectiveMet"))
        Log::line("KX_GameController: objective met, the hunt is won");
}

void KX_GameController::levelCompleted() {
    if (!ClaimOutcome(Outcome::Completed, "levelCompleted")) return;
    {
        // The reward and the next level's unlock land together: a crash in between must not leave
        // the level open again with its coins paid, nor the next one open without them.
        auto tx = KeyValueStore::Current().Begin(KeyValueStore::Commit::Durable);
        checkLevelReward();
        int c = cur();
        int n = counter();
        if (n == c + 1 && n <= playableLevels) SetCounter(n + 1);  // the highest open level was won
        tx.Commit();
    }
    if (Game_Elements.levelCompleteText) Game_Elements.levelCompleteText->SetActive(true);
    LevelCompleteEvent.Invoke();
    StartCoroutine(completeDialogue());
}

void KX_GameController::checkLevelReward() {
    Level_Data* rec = currentRecord();
    if (!rec) return;
    if (rewardChecked_) {
        Log::line("KX_GameController: checkLevelReward ignored, this play's reward was already paid");
        return;
    }
    rewardChecked_ = true;
    if (rec->isRewardBase) {
        if (rec->coinReward >= 1) {
            if (Game_Elements.levelCompleteReward)
                Game_Elements.levelCompleteReward->text = std::to_string(rec->coinReward);
            KX_SaveData::Instance().AddCoins(rec->coinReward);  // one write: the labels refresh once
            rewardPaid_ = true;
        } else {
            if (Game_Elements.gameCompleteRewardCoinsObj)
                Game_Elements.gameCompleteRewardCoinsObj->SetActive(false);
        }
    } else {
        if (Game_Elements.gameCompleteRewardCoinsObj)
            Game_Elements.gameCompleteRewardCoinsObj->SetActive(false);
        if (Game_Elements.doubleRewardBtn) Game_Elements.doubleRewardBtn->SetActive(false);
    }
}

Co KX_GameController::completeDialogue() {
    co_await wait_seconds(1);
    Time::SetTimeScale(0);
    if (Game_Elements.levelCompleteText) Game_Elements.levelCompleteText->SetActive(false);
    HideBanners();
    if (Game_Elements.LevelComplete) Game_Elements.LevelComplete->SetActive(true);
}

void KX_GameController::doubleRewardBtn() {
    if (!AdCalls::instance) return;
    if (rewardRequested_) {
        Log::line("KX_GameController: doubleRewardBtn ignored, the video was already asked for");
        return;
    }
    rewardRequested_ = true;  // before the call: without ads the reward comes back inside it
    // The promise holds this play's base amounts: should the video complete after the player left
    // the dialog (or the scene), the doubling is paid all the same, once.
    Level_Data* rec = currentRecord();
    int coins = rec ? rec->coinReward : 0, gems = rec ? rec->gemReward : 0;
    bool paid = rewardPaid_;
    Ref<KX_GameController> self(this);
    AdCalls::instance->RewardVideo("2xReward", [self, coins, gems, paid] {
        if (self) {
            self->doubleTheReward();
            return;
        }
        if (!paid) return;
        auto& save = KX_SaveData::Instance();
        // Coins and gems of one reward together, on disk before the player sees them.
        auto tx = KeyValueStore::Current().Begin(KeyValueStore::Commit::Durable);
        save.AddCoins(coins);
        save.AddGems(gems);
        tx.Commit();
    });
}

void KX_GameController::doubleTheReward() {
    if (rewardDoubled_) {
        Log::line("KX_GameController: doubleTheReward ignored, the reward was already doubled");
        return;
    }
    Level_Data* rec = currentRecord();
    if (!rec) return;
    if (!rewardPaid_) {
        Log::line("KX_GameController: doubleTheReward ignored, this play paid no reward to double");
        return;
    }
    rewardDoubled_ = true;
    int coins = rec->coinReward, gems = rec->gemReward;  // the base amounts, never below 0
    rec->coinReward = KX_SaveData::SaturatingAdd(coins, coins);
    rec->gemReward = KX_SaveData::SaturatingAdd(gems, gems);
    if (Game_Elements.levelCompleteReward)
        Game_Elements.levelCompleteReward->text = std::to_string(rec->coinReward);
    auto& save = KX_SaveData::Instance();
    // Coins and gems of one reward together, on disk before the player sees them.
    auto tx = KeyValueStore::Current().Begin(KeyValueStore::Commit::Durable);
    save.AddCoins(coins);                        // the base amount a second time
    save.AddGems(gems);                          // completion alone never pays gems
    tx.Commit();
    if (Game_Elements.doubleRewardBtn) Game_Elements.doubleRewardBtn->SetActive(false);
}

// ---------------------------------------------------------------- navigation and pause

// A scene change is on its way once any of these ran: a second press in the same frame (or on
// the other dialog's button) would move the level on again or load another scene over it.
bool KX_GameController::Leave(const char* what) {
    if (leaving_) {
        Log::line(std::string("KX_GameController: ") + what + " ignored, the hunt is already being left");
        return false;
    }
    leaving_ = true;
    return true;
}

void KX_GameController::NextBtn() {
    if (!Leave("NextBtn")) return;
    KX_SoundManager::PlayClick();
    int& c = cur();
    if (c < playableLevels - 1 && counter() < playableLevels)
        c = c + 1;
    else
        c = Random::Range(0, playableLevels - 1);  // never the last playable level; empty range gives 0
    Time::SetTimeScale(1);
    HideBanners();
    if (Game_Elements.LoadingScreen) Game_Elements.LoadingScreen->SetActive(true);
    LoadScene::SceneName = SceneManager::ActiveSceneName();
    SceneManager::LoadScene(SceneManager::ActiveSceneName());
}

void KX_GameController::restart() {
    if (!Leave("restart")) return;
    Time::SetTimeScale(1);  // the reloaded level sets it too; nothing stays frozen in between
    KX_SoundManager::PlayClick();
    HideBanners();
    SceneManager::LoadScene(SceneManager::ActiveSceneName());
}

void KX_GameController::mainMenu() {
    if (!Leave("mainMenu")) return;
    Time::SetTimeScale(1);  // level selection must not open frozen
    KX_SoundManager::PlayClick();
    // Level selection opens on this environment's grid, where the player picks the next hunt.
    KX_SaveData::Instance().ReturnToGrid = isDesertScene() ? 3 : isSnowScene() ? 2 : 1;
    if (Game_Elements.LoadingScreen) Game_Elements.LoadingScreen->SetActive(true);
    LoadScene::SceneName = SceneNameOf(MainMenu);
    SceneManager::LoadScene("KX_LevelSelection");
    HideBanners();
}

void KX_GameController::gamePause() {
    // Under a result the game is already held by its dialog; a pause and resume there would
    // set the hunt running again behind it.
    if (outcomeShown_) {
        Log::line("KX_GameController: gamePause ignored, the hunt is over");
        return;
    }
    Time::SetTimeScale(0);
    if (Game_Elements.PauseMenu) Game_Elements.PauseMenu->SetActive(true);
    if (adsManager::instance) adsManager::instance->showAds1();
    HideBanners();
}

void KX_GameController::resume() {
    if (AdmobAds::instance) AdmobAds::instance->ShowBanners();
    Time::SetTimeScale(1);
    if (Game_Elements.PauseMenu) Game_Elements.PauseMenu->SetActive(false);
}

void KX_GameController::ShowAdsGameplay() {
    KX_SaveData::Instance().showAd();
}

// ---------------------------------------------------------------- registry

void KX_GameController::Reflect(TypeBuilder<KX_GameController>& t) {
    using G = KX_GameController;
    t.field("mixer", &G::mixer)
        .field("MainMenu", &G::MainMenu)
        .field("players", &G::players)
        .field("playableLevels", &G::playableLevels)
        .field("levels", &G::levels)
        .field("Game_Elements", &G::Game_Elements)
        .field("LevelCompleteEvent", &G::LevelCompleteEvent)
        .field("LevelFailedEvent", &G::LevelFailedEvent)
        .field("LevelStartEvent", &G::LevelStartEvent)
        .field("minutes", &G::minutes)
        .field("seconds", &G::seconds)
        .field("time", &G::time)
        .field("isTimerEnabled", &G::isTimerEnabled)
        .field("TimerPaused", &G::TimerPaused)
        .field("LevelTime", &G::LevelTime)
        .field("snow", &G::snow)
        .field("desert", &G::desert)
        .field("gunsMaterial", &G::gunsMaterial)
        .field("gunMesh", &G::gunMesh)
        .field("failureReason", &G::failureReason)
        .method("SetVolium", &G::SetVolium)
        .method("SetLevel", &G::SetLevel)
        .method("ActivePlayer", &G::ActivePlayer)
        .method("SetPlayerPosition", &G::SetPlayerPosition)
        .method("ActiveLevel", &G::ActiveLevel)
        .method("ActiveLevelSnow", &G::ActiveLevelSnow)
        .method("ActiveLevelDesert", &G::ActiveLevelDesert)
        .method("activeLevelObjective", &G::activeLevelObjective)
        .method("GameTimer", &G::GameTimer)
        .method("failedLevel", static_cast<void (G::*)()>(&G::failedLevel))
        .method("failedLevel", static_cast<void (G::*)(const std::string&)>(&G::failedLevel))
        .method("objectiveMet", &G::objectiveMet)
        .method("outcomeDecided", &G::outcomeDecided)
        .method("levelCompleted", &G::levelCompleted)
        .method("checkLevelReward", &G::checkLevelReward)
        .method("NextBtn", &G::NextBtn)
        .method("restart", &G::restart)
        .method("mainMenu", &G::mainMenu)
        .method("gamePause", &G::gamePause)
        .method("resume", &G::resume)
        .method("doubleRewardBtn", &G::doubleRewardBtn)
        .method("doubleTheReward", &G::doubleTheReward)
        .method("ShowAdsGameplay", &G::ShowAdsGameplay)
        .staticField("instance", &G::instance);
}
KX_REGISTER(KX_GameController, kx::Behaviour)
