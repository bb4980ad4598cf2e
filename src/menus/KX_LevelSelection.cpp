// KX_LevelSelection: wiring and gating of the level grids, the mode buttons and their locks, and
// the hand-off of the chosen level to the scene loader.
#include "menus/KX_LevelSelection.h"

#include <algorithm>
#include <charconv>
#include <climits>

#include "ads/AdCalls.h"
#include "ads/AdmobAds.h"
#include "menus/LoadScene.h"
#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/sdk/Sdk.h"
#include "platform/store/KeyValueStore.h"
#include "platform/system/System.h"
#include "profile/KX_SaveData.h"
#include "profile/KX_SoundManager.h"

using namespace kx;

// Start collects the level buttons of three panels into sorted lists, attaches their click
// handlers, gates them by progress and shows the mode panel or the grid to return to. From there
// playMode opens a grid, or asks for a reward video while a mode is locked. A level click records
// the level's position in KX_SaveData, raises the loading screen and names the scene in
// LoadScene::SceneName. Lists must be cached before they are gated. The static instance lets
// GrantMode, called from a video callback, find a screen that is up.
Ref<KX_LevelSelection> KX_LevelSelection::instance;

namespace {
const char* const kSnowScene = "KX_Gameplay Snow";
const char* const kDesertScene = "KX_Gameplay Desert";
// Stored under "UnlockMode3" and "UnlockMode4"; a missing key reads as 0, which means locked.
constexpr int kUnlocked = 2;

void SetActive(const Ref<SceneObject>& o, bool on) {
    if (o) o->SetActive(on);
}
// A button with too few children is left alone, so a grid may omit the decoration.
void SetChildActive(Button& b, int index, bool on) {
    Transform& t = b.gameObject()->transform();
    if (index < t.childCount()) t.GetChild(index)->gameObject()->SetActive(on);
}
int StoredInt(const char* key) {
    return KeyValueStore::Current().GetInt(key, 0);
}

// A level button's number is its object name; a name that is no number sorts after all numbers.
long long LevelNumber(const std::string& name) {
    long long n = 0;
    auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), n);
    // The whole name must be a number: "12" gives 12, while "12a", "" and a number too large for
    // long long all give LLONG_MAX.
    if (ec != std::errc() || end != name.data() + name.size()) return LLONG_MAX;
    return n;
}
}  // namespace

void KX_LevelSelection::Awake() {
    instance = this;
    if (auto sm = KX_SoundManager::instance) {
        SetActive(sm->mainMenuSound, true);
        SetActive(sm->gamePlaySound, false);
    }
}

// A mode's unlock video pays when it completes, also after the player has left this screen: the
// grant stores the unlock itself and only refreshes the lock icons of a screen that is still up.
void KX_LevelSelection::GrantMode(int modeNumber) {
    if (instance) {
        instance->unlockMode(modeNumber);
        return;
    }
    // Accepts the same two modes as unlockMode. With no screen up only the key is written, and
    // checkMode shows the result when the screen next starts.
    if (modeNumber == 3 || modeNumber == 4)
        KeyValueStore::Current().SetInt("UnlockMode" + std::to_string(modeNumber), kUnlocked);
}

void KX_LevelSelection::Start() {
    Invoke("BannerShow", 0.5f);
    Cursor::SetVisible(true);
    // Time scale and audio pause are global, so values left by a paused scene would otherwise
    // carry over into this menu.
    Time::SetTimeScale(1);
    AudioListener::SetPause(false);
    SetActive(LoadingScreen, false);
    SetActive(BackLoadingScreen, false);
    CacheButtons();
    CacheButtons1();
    CacheButtons2();
    // Gating walks the lists filled just above; run earlier, it would leave the buttons ungated.
    LevelsInit();
    LevelsInit1();
    LevelsInit2();
    checkMode();
    // Must follow the three LevelsInit calls, as each of them shows the mode panel and hides its
    // grid, which would undo the choice made here.
    OpenReturnGrid();
    Analytics::ProgressionEvent(Analytics::ProgressionStatus::Start, "LevelSeletion");
}

// Meant to run once per grid: it appends to the list and adds a listener to each entry, so a
// second run would list buttons twice and make one click act several times.
void KX_LevelSelection::Cache(const Ref<SceneObject>& panel, std::vector<Ref<Button>>& list, Grid grid) {
    if (!panel) return;
    for (Button* b : panel->GetComponentsInChildren<Button>(false)) {
        // Such a button is reported but stays in the list, placed after the numbered ones, and
        // still gets a level position.
        if (LevelNumber(b->gameObject()->name()) == LLONG_MAX)
            Log::line("Level button without a number: " + b->gameObject()->name());
        list.emplace_back(b);
    }
    // Numeric, stable: "10" after "9", equal numbers keep their hierarchy order.
    std::stable_sort(list.begin(), list.end(), [](const Ref<Button>& a, const Ref<Button>& b) {
        return LevelNumber(a->gameObject()->name()) < LevelNumber(b->gameObject()->name());
    });
    Ref<KX_LevelSelection> self(this);
    for (size_t i = 0; i < list.size(); ++i) {
        // Levels count from 0 without gaps: buttons named "1", "2" and "5" play levels 0, 1 and 2.
        // Gate uses the same positions.
        int level = static_cast<int>(i);  // the position in the ordered list, not the parsed name
        list[i]->onClick.AddListener([self, level, grid] {
            // The listener holds its own Ref to the screen and drops the click when that Ref is
            // empty.
            if (!self) return;
            self->playBtnSound();
            switch (grid) {
                case Grid::Normal:
                    self->PlayLevel(level);
                    break;
                case Grid::Snow:
                    self->PlayLevel1(level);
                    break;
                case Grid::Desert:
                    self->PlayLevel2(level);
                    break;
            }
        });
    }
}

void KX_LevelSelection::CacheButtons() {
    Cache(LevelsPanel, LevelButtons, Grid::Normal);
}
void KX_LevelSelection::CacheButtons1() {
    Cache(LevelsPanelSnow, LevelButtons1, Grid::Snow);
}
void KX_LevelSelection::CacheButtons2() {
    Cache(LevelsPanelDesert, LevelButtons2, Grid::Desert);
}

// Opens buttons by position in the list. The counter is the player's progress and the limit is the
// number of levels that may be played at all; the limit applies in both branches.
void KX_LevelSelection::Gate(std::vector<Ref<Button>>& list, int (*counter)(), int limit,
                             const Ref<SceneObject>& gridPanel) {
    SetActive(ModeSelection, true);
    SetActive(gridPanel, false);
    // First every button is locked, then the leading ones are opened. With 10 buttons, a counter
    // of 4 and a limit of 3, positions 0 to 2 open; a counter of 0 opens none. Child 2 is shown on
    // locked buttons only.
    if (Locked) {
        for (auto& b : list) {
            if (!b) continue;
            b->interactable = false;
            SetChildActive(*b, 2, true);
        }
        for (size_t i = 0; i < list.size(); ++i) {
            if (!list[i]) continue;
            int pos = static_cast<int>(i);
            if (pos < counter() && pos < limit) {
                list[i]->interactable = true;
                SetChildActive(*list[i], 2, false);
            }
        }
    } else {
        // Without locking, progress is ignored: a limit of 5 opens positions 0 to 4 of 8 buttons.
        for (size_t i = 0; i < list.size(); ++i) {
            if (!list[i]) continue;
            if (static_cast<int>(i) < limit) {
                list[i]->interactable = true;
                SetChildActive(*list[i], 0, true);
            } else {
                list[i]->interactable = false;  // children stay as authored
            }
        }
    }
}

void KX_LevelSelection::LevelsInit() {
    // The lambda captures nothing, which is what lets it convert to the plain function pointer
    // that Gate takes.
    Gate(
        LevelButtons, [] { return KX_SaveData::Instance().Level(); }, PlayableLevels, LevelSelection);
}
void KX_LevelSelection::LevelsInit1() {
    Gate(
        LevelButtons1, [] { return KX_SaveData::Instance().levelSnow(); }, PlayableLevelsSnow,
        LevelSelectionSnow);
}
void KX_LevelSelection::LevelsInit2() {
    Gate(
        LevelButtons2, [] { return KX_SaveData::Instance().levelDesert(); }, PlayableLevelsDesert,
        LevelSelectionDesert);
}

void KX_LevelSelection::checkMode() {
    SetActive(mode3Locked, StoredInt("UnlockMode3") != kUnlocked);
    SetActive(mode4locked, StoredInt("UnlockMode4") != kUnlocked);
}

// Modes 1 and 2 open at once, while 3 and 4 need their stored unlock. A locked mode without an ads
// service only plays the click.
void KX_LevelSelection::playMode(int modeID) {
    auto& store = KeyValueStore::Current();
    KX_SaveData::Instance().SetModeID(modeID);
    switch (modeID) {
        case 1:
            SetActive(ModeSelection, false);
            SetActive(LevelSelection, true);
            store.SetInt("Mode", 1);
            break;
        case 2:
            SetActive(ModeSelection, false);
            SetActive(LevelSelectionSnow, true);
            store.SetInt("Mode", 2);
            break;
        case 3:
            if (StoredInt("UnlockMode3") == kUnlocked) {
                SetActive(ModeSelection, false);
                SetActive(LevelSelectionDesert, true);
                store.SetInt("Mode", 2);  // the desert grid shares the snow value
            } else if (AdCalls::instance) {
                // The video unlocks the mode but does not open it; the player has to choose the
                // mode again. The callback captures no screen, so it can run after this one is
                // gone.
                AdCalls::instance->RewardVideo("Mode3", [] { GrantMode(3); });
            }
            break;
        case 4:
            if (StoredInt("UnlockMode4") == kUnlocked) {
                SetActive(ModeSelection, false);
                SetActive(LoadingScreen, true);
                // Mode 4 has no grid and starts directly at level 0 in the scene of mode 1.
                PlayLevel(0);
                store.SetInt("Mode", 4);
            } else if (AdCalls::instance) {
                AdCalls::instance->RewardVideo("Mode4", [] { GrantMode(4); });
            }
            break;
        default:
            break;
    }
    playBtnSound();
}

// Hides the lock icon and stores the unlock together, so the icon agrees with what checkMode would
// read. Other mode numbers are ignored.
void KX_LevelSelection::unlockMode(int modeNumber) {
    if (modeNumber == 4) {
        SetActive(mode4locked, false);
        KeyValueStore::Current().SetInt("UnlockMode4", kUnlocked);
    } else if (modeNumber == 3) {
        SetActive(mode3Locked, false);
        KeyValueStore::Current().SetInt("UnlockMode3", kUnlocked);
    }
}

// The loading screen is activated before SceneName is set: its loader reads the name on its own
// first frame, after this handler has returned.
void KX_LevelSelection::PlayLevel(int level) {
    Log::line("Levels_1");
    KX_SaveData::Instance().CurrentLevel = level;
    Log::line("PlayAbleLevels" + std::to_string(KX_SaveData::Instance().CurrentLevel));
    if (AdmobAds::instance) AdmobAds::instance->HideBanners();
    SetActive(LoadingScreen, true);
    LoadScene::SceneName = SceneNameOf(NextScene);
}

// Each grid keeps its level in a field of its own, so a choice here leaves the other grids'
// current levels untouched.
void KX_LevelSelection::PlayLevel1(int levelSnow) {
    Log::line("Levels_2");
    KX_SaveData::Instance().CurrentLevelSnow = levelSnow;
    if (AdmobAds::instance) AdmobAds::instance->HideBanners();
    SetActive(LoadingScreen, true);
    LoadScene::SceneName = kSnowScene;
}

void KX_LevelSelection::PlayLevel2(int levelDesert) {
    Log::line("Levels_3");
    KX_SaveData::Instance().CurrentLevelDesert = levelDesert;
    if (AdmobAds::instance) AdmobAds::instance->HideBanners();
    SetActive(LoadingScreen, true);
    LoadScene::SceneName = kDesertScene;
}

// Back from a hunt: the grid of the hunt's environment rather than the mode panel.
void KX_LevelSelection::OpenReturnGrid() {
    auto& profile = KX_SaveData::Instance();
    int grid = profile.ReturnToGrid;
    // Cleared once read, so the request works a single time and the next visit opens on the mode
    // panel.
    profile.ReturnToGrid = 0;
    const Ref<SceneObject>* panel = grid == 1   ? &LevelSelection
                                    : grid == 2 ? &LevelSelectionSnow
                                    : grid == 3 ? &LevelSelectionDesert
                                                : nullptr;
    // A value outside 1 to 3, or a panel not set in the scene, leaves the mode panel that Gate has
    // shown.
    if (!panel || !*panel) return;
    SetActive(ModeSelection, false);
    SetActive(*panel, true);
}

void KX_LevelSelection::BackBtn() {
    // Falls back to the ordinary loading screen when no separate one is set for going back.
    SetActive(BackLoadingScreen ? BackLoadingScreen : LoadingScreen, true);
    KX_SaveData::Instance().showAd();
    LoadScene::SceneName = SceneNameOf(PreviousScene);
}

// Loads the snow scene, not PreviousScene; BackBtn2 does the same with the desert scene.
void KX_LevelSelection::BackBtn1() {
    SetActive(LoadingScreen, true);
    KX_SaveData::Instance().showAd();
    LoadScene::SceneName = kSnowScene;
}

void KX_LevelSelection::BackBtn2() {
    SetActive(LoadingScreen, true);
    KX_SaveData::Instance().showAd();
    LoadScene::SceneName = kDesertScene;
}

void KX_LevelSelection::BannerShow() {
    // The big banner is hidden before the ordinary banners are asked for, so the two are not
    // requested side by side.
    if (AdmobAds::instance) AdmobAds::instance->HideBigBanner_1();
    if (AdmobAds::instance) AdmobAds::instance->ShowBanners();
}

void KX_LevelSelection::hidebanner() {
    if (AdmobAds::instance) AdmobAds::instance->HideBanners();
}

void KX_LevelSelection::playBtnSound() {
    KX_SoundManager::PlayClick();
}

// Start schedules BannerShow by its quoted name, so a rename has to cover that string and the
// entry here.
void KX_LevelSelection::Reflect(TypeBuilder<KX_LevelSelection>& t) {
    t.field("PreviousScene", &KX_LevelSelection::PreviousScene)
        .field("NextScene", &KX_LevelSelection::NextScene)
        .field("Locked", &KX_LevelSelection::Locked)
        .field("PlayableLevels", &KX_LevelSelection::PlayableLevels)
        .field("PlayableLevelsSnow", &KX_LevelSelection::PlayableLevelsSnow)
        .field("PlayableLevelsDesert", &KX_LevelSelection::PlayableLevelsDesert)
        .field("LoadingScreen", &KX_LevelSelection::LoadingScreen)
        .field("LevelsPanel", &KX_LevelSelection::LevelsPanel)
        .field("LevelsPanelSnow", &KX_LevelSelection::LevelsPanelSnow)
        .field("LevelsPanelDesert", &KX_LevelSelection::LevelsPanelDesert)
        .field("ModeSelection", &KX_LevelSelection::ModeSelection)
        .field("LevelSelection", &KX_LevelSelection::LevelSelection)
        .field("LevelSelectionSnow", &KX_LevelSelection::LevelSelectionSnow)
        .field("LevelSelectionDesert", &KX_LevelSelection::LevelSelectionDesert)
        .field("mode3Locked", &KX_LevelSelection::mode3Locked)
        .field("mode4locked", &KX_LevelSelection::mode4locked)
        .field("LevelButtons", &KX_LevelSelection::LevelButtons)
        .field("LevelButtons1", &KX_LevelSelection::LevelButtons1)
        .field("LevelButtons2", &KX_LevelSelection::LevelButtons2)
        .field("Button1", &KX_LevelSelection::Button1)
        .field("Button2", &KX_LevelSelection::Button2)
        .field("BackLoadingScreen", &KX_LevelSelection::BackLoadingScreen)
        .method("playMode", &KX_LevelSelection::playMode)
        .method("PlayLevel", &KX_LevelSelection::PlayLevel)
        .method("PlayLevel1", &KX_LevelSelection::PlayLevel1)
        .method("PlayLevel2", &KX_LevelSelection::PlayLevel2)
        .method("BackBtn", &KX_LevelSelection::BackBtn)
        .method("BackBtn1", &KX_LevelSelection::BackBtn1)
        .method("BackBtn2", &KX_LevelSelection::BackBtn2)
        .method("unlockMode", &KX_LevelSelection::unlockMode)
        .method("checkMode", &KX_LevelSelection::checkMode)
        .method("BannerShow", &KX_LevelSelection::BannerShow)
        .method("hidebanner", &KX_LevelSelection::hidebanner)
        .method("CacheButtons", &KX_LevelSelection::CacheButtons)
        .method("CacheButtons1", &KX_LevelSelection::CacheButtons1)
        .method("CacheButtons2", &KX_LevelSelection::CacheButtons2)
        .method("LevelsInit", &KX_LevelSelection::LevelsInit)
        .method("LevelsInit1", &KX_LevelSelection::LevelsInit1)
        .method("LevelsInit2", &KX_LevelSelection::LevelsInit2)
        .staticField("instance", &KX_LevelSelection::instance);
}
KX_REGISTER(KX_LevelSelection, kx::Behaviour)
