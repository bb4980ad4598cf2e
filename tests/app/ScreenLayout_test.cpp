// Every screen of the game as a player meets it, in the real window at 1280x720 and at a phone's
// 19.5:9 (2340x1080): a screenshot of each (screenshots/layout/ under the test's working folder,
// for looking) and a check that no two texts are printed over one another there.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "platform/scene/Scene.h"
#include "platform/sdk/Sdk.h"
#include "platform/store/KeyValueStore.h"
#include "platform/ui/UI.h"
#include "profile/KX_SaveData.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace kx {
namespace {

namespace fs = std::filesystem;

// An empty DISPLAY counts as none. SDL_VIDEODRIVER is not looked at here, so an offscreen driver
// alone still skips the test.
bool HaveDisplay() {
    const char* d = std::getenv("DISPLAY");
    return d && *d;
}

// One screen: where it is and how a player gets there. `setup` runs once the scene is loaded.
struct ScreenCase {
    // Goes into the screenshot's file name and the failure trace, so it must be unique in the list
    // and fit for a file name; a repeated one would overwrite the earlier picture.
    std::string name;
    // Compared exactly with the active scene's name after loading. "KX_Splash" is the exception:
    // it is not loaded, being the scene on show when the game opens.
    std::string scene;
    std::function<void()> setup;
    double seconds = 0.6;  // of real time after setup: bars ease, texts type, popups appear
};

// A missing object is recorded as a failure but does not stop the run; callers get null and must
// test for it.
SceneObject* Find(const std::string& path) {
    SceneObject* o = SceneObject::Find(path);
    EXPECT_NE(o, nullptr) << "no object " << path;
    return o;
}
// Presses the button through its component, not through the event queue, so the window size and
// whatever lies on top do not matter. The ASSERT leaves only this function: the later steps of the
// same setup still run.
void Click(const std::string& path) {
    if (SceneObject* o = Find(path)) {
        auto* b = o->GetComponent<Button>();
        ASSERT_NE(b, nullptr) << path;
        b->Click();
    }
}
// Switches the object directly, without the game logic that would normally bring it up. This
// reaches screens such as a failed save or a finished hunt without playing to them.
void Show(const std::string& path, bool on = true) {
    if (SceneObject* o = Find(path)) o->SetActive(on);
}
// Joins steps into one setup. A template, because each lambda has a type of its own.
template <class... Steps>
std::function<void()> Do(Steps... steps) {
    // The comma fold runs the steps left to right, all in one call with no frame between them.
    // They are captured by copy since the result outlives this call.
    return [=] { (steps(), ...); };
}
auto C(std::string p) {
    return [p] { Click(p); };
}
auto S(std::string p, bool on = true) {
    return [p, on] { Show(p, on); };
}
// The coins are written when the setup runs, not when the list is built. They stay in the shared
// profile for later screens until something changes them.
auto Coins(int n) {
    return [n] { KeyValueStore::Current().SetInt("coins", n); };
}

const std::string kSel = "/SelectionCanvas/SelectionUI/", kShop = "/SelectionCanvas/Customization/";

// Order matters: the splash must come first because it is only found at start-up, and the later
// screens share one profile, with its coins and purchases.
std::vector<ScreenCase> Screens() {
    // Screens without steps need a callable that does nothing, as calling an empty std::function
    // throws.
    auto none = [] {};
    return {
        {"splash", "KX_Splash", none},
        {"menu", "KX_MainMenu", none},
        {"menu_settings", "KX_MainMenu", C("/MenuCanvas/Settings")},
        {"menu_shop", "KX_MainMenu", C("/MenuCanvas/Shop")},
        {"menu_exit", "KX_MainMenu", C("/MenuCanvas/Exit")},
        {"menu_loading", "KX_MainMenu", S("/MenuCanvas/LoadingScreen")},
        {"showroom", "KX_PlayerSelection", none, 1.0},
        {"showroom_coin_rifle", "KX_PlayerSelection", C(kSel + "Next"), 1.0},
        {"showroom_too_few_coins", "KX_PlayerSelection", Do(Coins(0), C(kSel + "Next"), C(kSel + "Next"), C(kSel + "Buy"))},
        {"showroom_video_rifle", "KX_PlayerSelection", Do(C(kSel + "Next"), C(kSel + "Next"), C(kSel + "Next")), 1.0},
        {"showroom_save_failed", "KX_PlayerSelection", S(kSel + "SaveFailed")},
        {"showroom_loading", "KX_PlayerSelection", S("/SelectionCanvas/LoadingScreen")},
        {"shop_paint", "KX_PlayerSelection", Do(C(kSel + "Customize"), C(kShop + "ColorBar/Color2")), 1.0},
        {"shop_grip", "KX_PlayerSelection", Do(C(kSel + "Customize"), C(kShop + "GripTab"), C(kShop + "GripBar/Grip1")), 1.0},
        {"shop_scope", "KX_PlayerSelection", Do(C(kSel + "Customize"), C(kShop + "ScopeTab"), C(kShop + "ScopeBar/Scope2")), 1.0},
        {"shop_decal", "KX_PlayerSelection", Do(C(kSel + "Customize"), C(kShop + "DecalTab"), C(kShop + "DecalBar/Decal3")), 1.0},
        {"shop_too_few_coins", "KX_PlayerSelection",
         Do(Coins(40), C(kSel + "Customize"), C(kShop + "ColorBar/Color1"), C(kShop + "ColorBar/Buy"))},
        {"shop_purchased", "KX_PlayerSelection",
         Do(Coins(500), C(kSel + "Customize"), C(kShop + "ColorBar/Color3"), C(kShop + "ColorBar/Buy"))},
        {"shop_save_failed", "KX_PlayerSelection", Do(C(kSel + "Customize"), S(kShop + "SaveFailed"))},
        {"modes", "KX_LevelSelection", none},
        {"levels_forest", "KX_LevelSelection", C("/LevelCanvas/ModeSelection/Forest")},
        {"levels_snow", "KX_LevelSelection", C("/LevelCanvas/ModeSelection/Snow")},
        {"levels_desert", "KX_LevelSelection", Do(S("/LevelCanvas/ModeSelection", false), S("/LevelCanvas/DesertLevels"))},
        {"level_loading", "KX_LevelSelection", S("/LevelCanvas/LoadingScreen")},
        {"level_back_loading", "KX_LevelSelection", S("/LevelCanvas/BackLoadingScreen")},
        {"hunt_objective", "KX_Gameplay", none, 4.0},
        {"hunt", "KX_Gameplay", C("/HUD/Objective/Ok")},
        {"hunt_escape", "KX_Gameplay", Do(C("/HUD/Objective/Ok"), S("/HUD/EscapeWarning"))},
        {"hunt_pause", "KX_Gameplay", S("/Dialogs/PauseMenu")},
        {"hunt_complete", "KX_Gameplay", Do(S("/Dialogs/LevelCompleteBanner"), S("/Dialogs/LevelComplete"))},
        {"hunt_failed", "KX_Gameplay", Do(S("/Dialogs/LevelFailedBanner"), S("/Dialogs/LevelFailedBanner/TimeUp"), S("/Dialogs/LevelFailed"))},
        {"hunt_snow", "KX_Gameplay Snow", none, 4.0},
        {"hunt_desert", "KX_Gameplay Desert", none, 4.0},
    };
}

class ScreenLayout : public ::testing::TestWithParam<std::pair<int, int>> {
protected:
    void SetUp() override {
        if (!HaveDisplay()) GTEST_SKIP() << "no display";
#if defined(__SANITIZE_ADDRESS__)
        __lsan_disable();  // the GL driver's own allocations
#endif
        // The process id keeps test processes running at once apart; a folder left by an earlier
        // run with the same id is cleared.
        dir_ = fs::temp_directory_path() / ("kxhunt-layout-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        Sdk::SetAutoDelay(std::chrono::milliseconds(10));
    }
    void TearDown() override {
        // The game goes first, while the folder holding its open store still exists.
        game_.reset();
        Sdk::SetAutoDelay(std::chrono::milliseconds(200));
        Sdk::Reset();
        fs::remove_all(dir_);
#if defined(__SANITIZE_ADDRESS__)
        __lsan_enable();
#endif
    }
    // No start scene is given, so the game opens on its default one, which the first screen of the
    // list relies on.
    void Open(int w, int h, const std::string& store) {
        AppOptions o;
        o.assetsDir = KX_DEFAULT_ASSETS;
        o.storePath = store;
        o.width = w;
        o.height = h;
        std::string error;
        game_ = WindowedGame::Open(o, &error);
        ASSERT_NE(game_, nullptr) << error;
    }
    void RunFor(double seconds) {
        double until = game_->realTime() + seconds;
        int frames = 0;
        // At least three frames run however slow they are: if the first takes 0.5 s of a 0.3 s
        // wait, two more follow, so a change made just before still gets updated and drawn.
        while (game_->realTime() < until || frames < 3) {
            ASSERT_TRUE(game_->Step());
            ++frames;
        }
    }
    fs::path dir_;
    std::unique_ptr<WindowedGame> game_;
};

TEST_P(ScreenLayout, EveryScreenHasItsTextsClearOfOneAnother) {
    auto [w, h] = GetParam();
    fs::path shots = fs::current_path() / "screenshots" / "layout";
    fs::create_directories(shots);
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    // One window and one fresh profile per size, the screens in the order a new player meets them.
    Open(w, h, (dir_ / "profile.db").string());
    ASSERT_EQ(game_->width(), w);
    ASSERT_EQ(game_->height(), h);
    RunFor(0.1);  // the splash: the run-long services exist from here on
    // The hunts start at their first level, which opens with no camera sequence: the HUD is up.
    KX_SaveData::Instance().CurrentLevel = KX_SaveData::Instance().CurrentLevelSnow =
        KX_SaveData::Instance().CurrentLevelDesert = 0;
    for (const ScreenCase& s : Screens()) {
        // Find and Click report only a path; the trace adds the screen and size to each failure.
        SCOPED_TRACE(s.name + " at " + size);
        if (s.scene != "KX_Splash") {
            // Asked for anew even when the last screen used the same scene, so that its open
            // panels do not carry over. The change needs frames to take effect, hence the wait
            // before the check.
            SceneManager::LoadScene(s.scene);
            RunFor(0.3);
            ASSERT_EQ(World::Current().activeSceneName(), s.scene);
        }
        s.setup();
        RunFor(s.seconds);
        fs::path shot = shots / (s.name + "_" + size + ".png");
        game_->RequestScreenshot(shot.string());
        // The request is served by the next frame, so the result can be read only after this step.
        ASSERT_TRUE(game_->Step());
        EXPECT_TRUE(game_->lastScreenshotOk());
        // Without any visible text the overlap check below would pass having compared nothing.
        EXPECT_FALSE(VisibleTextBoxes().empty());
        // One failure for each overlapping pair, and the loop goes on, so a single run lists the
        // clashes of all the screens it reaches.
        for (const TextOverlap& o : OverlappingTextBoxes())
            ADD_FAILURE() << "\"" << o.under.text << "\" (" << o.under.path << ") under \"" << o.over.text << "\" ("
                          << o.over.path << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScreenLayout, ::testing::Values(std::make_pair(1280, 720), std::make_pair(2340, 1080)),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores; this
                             // gives 1280x720 and 2340x1080.
                             return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

}  // namespace
}  // namespace kx
