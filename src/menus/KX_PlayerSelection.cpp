// KX_PlayerSelection: the showroom's view refresh, purchases, per-frame easing of the stat bars and
// the camera, and the way on to mode selection.
#include "menus/KX_PlayerSelection.h"

#include <algorithm>

#include "ads/AdCalls.h"
#include "ads/AdmobAds.h"
#include "menus/LoadScene.h"
#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/sdk/Sdk.h"
#include "platform/store/KeyValueStore.h"
#include "profile/KX_SaveData.h"
#include "profile/KX_SoundManager.h"

using namespace kx;

// Empty until the first Awake, so code that reaches the showroom through it, such as GrantPlayer,
// tests it first.
Ref<KX_PlayerSelection> KX_PlayerSelection::instance;

namespace {
// The stored value that marks a player as owned. checkPlayerPurchasing compares it exactly, so
// changing the text would lock players that were already bought.
const char* const kPurchased = "Purchased";
// Browsing wraps after the fourth player; the scene holds four.
constexpr int kLastPlayer = 3;
// Share of the remaining gap closed per Update at time scale 1. A bar going from 0 to 0.8 reaches
// 0.24 on the first frame and 0.408 on the second.
constexpr float kBarEasing = 0.3f, kCameraEasing = 0.5f;

void SetActive(const Ref<SceneObject>& o, bool on) {
    if (o) o->SetActive(on);
}
// For component references such as buttons: it switches the object that owns the component. A
// plain SceneObject reference fits both overloads, and the compiler then prefers the non-template
// one.
template <class C>
void SetActive(const Ref<C>& c, bool on) {
    if (c) c->gameObject()->SetActive(on);
}
// Maps a stat of 0 to 100 onto a fill of 0 to 1, so 75 aims at 0.75, and moves the bar the
// fraction t towards it.
void EaseBar(const Ref<Image>& bar, int stat, float t) {
    if (bar) bar->SetFillAmount(Mathf::Lerp(bar->fillAmount, static_cast<float>(stat) / 100.0f, t));
}
}  // namespace

// Built from playerID, not from the position in Players, so reordering the showroom leaves stored
// unlocks with their players.
std::string KX_PlayerSelection::UnlockKey(int playerID) {
    return "UnlockedPlayer" + std::to_string(playerID);
}

// Close to UnlockKey but not the same: for player 2 this is "UnlockPlayer2", while the stored key
// is "UnlockedPlayer2".
std::string KX_PlayerSelection::VideoReward(int playerID) {
    return "UnlockPlayer" + std::to_string(playerID);
}

// Static, so a finished video can grant the unlock without a showroom. The store is written first
// because GetPlayerInfo reads the locks back from it.
void KX_PlayerSelection::GrantPlayer(int playerID) {
    // Storing the unlock again changes nothing, so a second grant is harmless.
    KeyValueStore::Current().SetString(UnlockKey(playerID), kPurchased);
    Log::line("KX_PlayerSelection: player " + std::to_string(playerID) + " unlocked by a video");
    if (auto s = instance) {
        // The flag is cleared directly as well, since the refresh below does not recompute
        // position 0.
        for (auto& p : s->Players)
            if (p.playerID == playerID) p.Locked = false;
        s->GetPlayerInfo();
    }
}

// Called on browsing and before a purchase attempt, so a message about an earlier player or try
// does not linger.
void KX_PlayerSelection::HideMessages() {
    SetActive(notEnoughCoins, false);
    SetActive(saveFailed, false);
}

void KX_PlayerSelection::Awake() {
    instance = this;
    if (auto sm = KX_SoundManager::instance) {
        SetActive(sm->mainMenuSound, true);
        SetActive(sm->gamePlaySound, false);
    }
}

void KX_PlayerSelection::OnEnable() {
    if (AdmobAds::instance) {
        AdmobAds::instance->HideBigBanner_1();
        AdmobAds::instance->ShowBanners();
    }
}

void KX_PlayerSelection::Start() {
    // The showroom reopens on the rifle the player chose last, so SELECT never switches silently.
    int chosen = KX_SaveData::Instance().finalPlayer();
    // A stored position outside the list, such as 5 with four players, is ignored and the scene's
    // own value of current stays. This has to precede GetPlayerInfo, which draws whatever current
    // points at.
    if (chosen >= 0 && chosen < static_cast<int>(Players.size())) current = chosen;
    Time::SetTimeScale(1);
    AudioListener::SetPause(false);
    GetPlayerInfo();
    KX_SoundManager::ApplyVolume();  // the main menu's SOUND OFF holds here too
    Analytics::ProgressionEvent(Analytics::ProgressionStatus::Start, "PlayerSeletion");
}

void KX_PlayerSelection::Update() {
    // The clamp keeps a raised time scale from overshooting: at 4 the product is 1.2 and becomes
    // 1, a jump straight to the target. At time scale 0 the bars and the camera stand still.
    float t = Mathf::Clamp01(Time::timeScale() * kBarEasing);
    if (auto* p = Shown()) {
        EaseBar(Selection_UI.Speed_Bar, p->Speed, t);
        EaseBar(Selection_UI.Handling_Bar, p->Health, t);
        EaseBar(Selection_UI.Acceleration_Bar, p->Acceleration, t);
    }
    // Runs on every frame while defaultPosition is set; this method does not clear the flag. At
    // time scale 1 the distance halves each frame, so 8 units become 4, then 2, then 1.
    if (defaultPosition && mainCamera && cameraDefaultPosition) {
        float c = Mathf::Clamp01(Time::timeScale() * kCameraEasing);
        Transform& cam = mainCamera->transform();
        cam.SetPosition(Vector3::Lerp(cam.position(), cameraDefaultPosition->position(), c));
        cam.SetRotation(Quaternion::Lerp(cam.rotation(), cameraDefaultPosition->rotation(), c));
    }
}

// Returns null for an empty list or a current outside it, so callers must check. The pointer leads
// into the Players vector itself: writes through it change the real entry, and resizing the vector
// would invalidate it.
PlayerAttributes* KX_PlayerSelection::Shown() {
    if (current < 0 || current >= static_cast<int>(Players.size())) return nullptr;
    return &Players[current];
}

// Four or more players give 3, two give 1 and an empty list gives -1, which Next and Previous both
// turn into position 0. The size is cast to int before the subtraction because an unsigned 0 minus
// 1 would wrap to a huge number.
int KX_PlayerSelection::LastBrowsePosition() const {
    // A shorter list wraps at its own end so that `current` never leaves it.
    return std::min(kLastPlayer, static_cast<int>(Players.size()) - 1);
}

void KX_PlayerSelection::Next() {
    HideMessages();
    // With four players, 2 goes to 3 and 3 goes to 0. The >= also brings back a value that already
    // lies past the end.
    current = current >= LastBrowsePosition() ? 0 : current + 1;
    GetPlayerInfo();
    playBtnSound();
}

void KX_PlayerSelection::Previous() {
    HideMessages();
    current = current <= 0 ? std::max(LastBrowsePosition(), 0) : current - 1;
    GetPlayerInfo();
    playBtnSound();
}

// Redraws the whole showroom from current, so whatever changes current or a lock calls it
// afterwards. Without a player to show, it stops once the player objects are switched.
void KX_PlayerSelection::GetPlayerInfo() {
    for (size_t i = 0; i < Players.size(); ++i)
        SetActive(Players[i].PlayerObject, static_cast<int>(i) == current);
    PlayerAttributes* p = Shown();
    if (!p) return;
    auto& ui = Selection_UI;
    // Provisional: an unlocked player has this button hidden again further down.
    SetActive(ui.BuyButton, p->UnlockThroughCoins);
    if (ui.playerPrice) ui.playerPrice->text = std::to_string(p->CoinsPrice);
    // Must run before the lines below, which all depend on an up-to-date Locked flag.
    checkPlayerPurchasing();
    SetActive(videoButton, p->Locked && p->UnlockThroughWatchVideo);
    if (unlockHint)
        unlockHint->text = !p->Locked                   ? ""
                           : p->UnlockThroughCoins      ? "BUY WITH COINS"
                           : p->UnlockThroughWatchVideo ? "WATCH A VIDEO TO UNLOCK"
                                                        : "NOT FOR SALE";
    // PLAY and the price exclude each other. For a locked player the buy button keeps the state
    // set above, so it appears only when coins can unlock that player.
    if (p->Locked) {
        SetActive(ui.PlayBtn, false);
        SetActive(ui.priceObject, true);
    } else {
        SetActive(ui.PlayBtn, true);
        SetActive(ui.BuyButton, false);
        SetActive(ui.priceObject, false);
    }
    // PrevBtn is hidden at the first position, and past it NextBtn is hidden at the last position
    // of the list.
    if (current == 0) {
        SetActive(ui.PrevBtn, false);
        SetActive(ui.NextBtn, true);
    } else {
        SetActive(ui.PrevBtn, true);
        SetActive(ui.NextBtn, current != static_cast<int>(Players.size()) - 1);
    }
}

void KX_PlayerSelection::checkPlayerPurchasing() {
    // Position 0 keeps the lock the scene gave it.
    auto& store = KeyValueStore::Current();
    // A key that was never written reads as an empty string, which differs from the marker, so the
    // player counts as locked.
    for (size_t i = 1; i < Players.size(); ++i)
        Players[i].Locked = store.GetString(UnlockKey(Players[i].playerID), "") != kPurchased;
}

void KX_PlayerSelection::buyPlayer() {
    PlayerAttributes* p = Shown();
    if (!p || !p->UnlockThroughCoins) return;
    HideMessages();
    auto& profile = KX_SaveData::Instance();
    int coins = profile.Coins();
    // A balance equal to the price is enough and leaves 0. With 320 coins and a price of 500, the
    // text reads "NEED 180 MORE COINS" and nothing is written.
    if (coins < p->CoinsPrice) {
        if (notEnoughText)
            notEnoughText->text = "NEED " + std::to_string(p->CoinsPrice - coins) + " MORE COINS";
        SetActive(notEnoughCoins, true);
        return;
    }
    // Declared outside the block so the result outlives the transaction, which has ended before
    // either outcome is handled.
    bool saved;
    {
        // The coins and the unlock land together or not at all.
        auto tx = KeyValueStore::Current().Begin(KeyValueStore::Commit::Durable);
        profile.SetCoins(coins - p->CoinsPrice);
        KeyValueStore::Current().SetString(UnlockKey(p->playerID), kPurchased);
        saved = tx.Commit();
    }
    if (!saved) {
        // Nothing was bought: the labels read the balance again (the rolled-back write announced
        // the lower one) and the player stays locked.
        KX_SaveData::allCashUpdate.Raise();
        SetActive(saveFailed, true);
        return;
    }
    // Reached only after a successful commit, so the player never looks unlocked while the store
    // says otherwise.
    p->Locked = false;
    GetPlayerInfo();
    playBtnSound();
}

void KX_PlayerSelection::buyWithWatchVideo() {
    PlayerAttributes* p = Shown();
    if (!p || !p->Locked || !p->UnlockThroughWatchVideo) return;  // coins buy the others
    HideMessages();
    playBtnSound();
    // Granted when the video completes (at once below the memory gate), not on the press.
    int id = p->playerID;
    // The callback captures the ID by value, not the pointer p: the video may finish after this
    // showroom and its Players list are gone.
    if (AdCalls::instance) AdCalls::instance->RewardVideo(VideoReward(id), [id] { GrantPlayer(id); });
}

void KX_PlayerSelection::PlayLevel() {
    // Stores the position, not the playerID; Start reads it back as a position.
    KX_SaveData::Instance().SetFinalPlayer(current);
    if (AdmobAds::instance) AdmobAds::instance->HideBanners();
    SetActive(Selection_UI.LoadingScreen, true);
    StartCoroutine(LevelStart());
}

// The operation is kept in a member, not a local variable, so the "async" property in Reflect can
// report its progress while this coroutine waits.
Co KX_PlayerSelection::LevelStart() {
    LoadScene::SceneName = SceneNameOf(NextScene);
    async = SceneManager::LoadSceneAsync(LoadScene::SceneName);
    co_await wait_for(async);
}

// Leaves without calling SetFinalPlayer, so a player who was merely browsed does not replace the
// stored choice.
void KX_PlayerSelection::BackBtn() {
    playBtnSound();
    if (AdmobAds::instance) AdmobAds::instance->HideBanners();
    SetActive(Selection_UI.LoadingScreen, true);
    SceneManager::LoadScene(SceneNameOf(PreviousScene));
}

// This class only raises the event; what opens depends on the listeners attached to
// onCustomization.
void KX_PlayerSelection::cutmizationActive() {
    playBtnSound();
    onCustomization.Invoke();
}

void KX_PlayerSelection::callingAds() {
    if (AdCalls::instance) AdCalls::instance->Admob_Vexa();
}

void KX_PlayerSelection::SetVolium(float vol) {
    KX_SoundManager::SetStoredVolume(vol);
}

void KX_PlayerSelection::playBtnSound() {
    KX_SoundManager::PlayClick();
}

// The "async" property has no setter. It reads -1 until LevelStart has begun a load and the
// operation's progress from then on.
void KX_PlayerSelection::Reflect(TypeBuilder<KX_PlayerSelection>& t) {
    t.field("PreviousScene", &KX_PlayerSelection::PreviousScene)
        .field("NextScene", &KX_PlayerSelection::NextScene)
        .field("Selection_UI", &KX_PlayerSelection::Selection_UI)
        .field("Players", &KX_PlayerSelection::Players)
        .property(
            "async", [](KX_PlayerSelection& s) { return s.async ? s.async->progress : -1.0f; }, nullptr)
        .field("current", &KX_PlayerSelection::current)
        .field("mainCamera", &KX_PlayerSelection::mainCamera)
        .field("cameraDefaultPosition", &KX_PlayerSelection::cameraDefaultPosition)
        .field("defaultPosition", &KX_PlayerSelection::defaultPosition)
        .field("ifCustomization", &KX_PlayerSelection::ifCustomization)
        .field("onCustomization", &KX_PlayerSelection::onCustomization)
        .field("backtoPlayerSelection", &KX_PlayerSelection::backtoPlayerSelection)
        .field("videoButton", &KX_PlayerSelection::videoButton)
        .field("unlockHint", &KX_PlayerSelection::unlockHint)
        .field("notEnoughCoins", &KX_PlayerSelection::notEnoughCoins)
        .field("notEnoughText", &KX_PlayerSelection::notEnoughText)
        .field("saveFailed", &KX_PlayerSelection::saveFailed)
        .method("Next", &KX_PlayerSelection::Next)
        .method("Previous", &KX_PlayerSelection::Previous)
        .method("buyPlayer", &KX_PlayerSelection::buyPlayer)
        .method("buyWithWatchVideo", &KX_PlayerSelection::buyWithWatchVideo)
        .method("PlayLevel", &KX_PlayerSelection::PlayLevel)
        .method("BackBtn", &KX_PlayerSelection::BackBtn)
        .method("cutmizationActive", &KX_PlayerSelection::cutmizationActive)
        .method("callingAds", &KX_PlayerSelection::callingAds)
        .method("SetVolium", &KX_PlayerSelection::SetVolium)
        .method("GetPlayerInfo", &KX_PlayerSelection::GetPlayerInfo)
        .method("checkPlayerPurchasing", &KX_PlayerSelection::checkPlayerPurchasing)
        .method("playBtnSound", &KX_PlayerSelection::playBtnSound)
        .staticField("instance", &KX_PlayerSelection::instance);
}
KX_REGISTER(KX_PlayerSelection, kx::Behaviour)
