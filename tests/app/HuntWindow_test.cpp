// A hunt in the real game window (skipped without a display; scripts/test.sh runs Xvfb), driven
// through SDL's event queue as a player's mouse and keyboard drive it: the pointer is captured in
// the hunt and free under the objective and the pause panel, a mouse move turns the view by the
// look sensitivity's angle wherever the pointer is, Escape pauses and resumes. Then the scope, a
// kill with its kill view and banner, and the completion summary, each photographed (screenshots/
// under the working folder; with KX_DOC_SHOTS=DIR set, also into DIR for the README).
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "app/GameApp.h"
#include "creatures/DamageManager.h"
#include "gameplay/OnTrigerCall.h"
#include "profile/KX_SaveData.h"
#include "platform/kit/Kit.h"
#include "platform/scene/Scene.h"
#include "platform/sdk/Sdk.h"
#include "platform/ui/UI.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace kx {
namespace {

namespace fs = std::filesystem;

const std::string kAssets = std::string(KX_TEST_DIR) + "/../assets";

bool HaveDisplay() {
    const char* d = std::getenv("DISPLAY");
    return d && *d;
}

class HuntWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveDisplay()) GTEST_SKIP() << "no display";
#if defined(__SANITIZE_ADDRESS__)
        __lsan_disable();  // SDL's and Mesa's start-up keep allocations to the end of the process
#endif
        dir = fs::temp_directory_path() / ("kxhunt-huntwindow-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        Sdk::SetAutoDelay(std::chrono::milliseconds(10));
        AppOptions o;
        o.assetsDir = kAssets;
        o.storePath = (dir / "profile.db").string();
        o.startScene = "KX_Gameplay";
        std::string error;
        // The first level of the normal environment: the objective, two deer to take.
        KX_SaveData::Instance().CurrentLevel = 0;
        game = WindowedGame::Open(o, &error);
        ASSERT_NE(game, nullptr) << error;
    }
    void TearDown() override {
        game.reset();
        Sdk::SetAutoDelay(std::chrono::milliseconds(200));
        Sdk::Reset();
        fs::remove_all(dir);
#if defined(__SANITIZE_ADDRESS__)
        __lsan_enable();
#endif
    }
    bool RunUntil(const std::function<bool()>& pred, int seconds = 20) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            if (!game->Step()) return pred();
            if (pred()) return true;
        }
        return pred();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(game->Step());
    }
    // A relative mouse motion as SDL reports it, with the pointer at the window's right edge.
    void MoveMouse(int dx, int dy) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = 1279;
        e.motion.y = 360;
        e.motion.xrel = dx;
        e.motion.yrel = dy;
        SDL_PushEvent(&e);
        game->Step();
    }
    void Key(SDL_Scancode code, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = code;
        e.key.keysym.sym = SDL_GetKeyFromScancode(code);
        SDL_PushEvent(&e);
        game->Step();
    }
    void Tap(SDL_Scancode code) {
        Key(code, true);
        Key(code, false);
    }
    float Yaw() const { return player->transform().eulerAngles().y; }
    bool PointerShown() const { return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE; }
    void Shot(const std::string& name) {
        fs::create_directories("screenshots");
        fs::path path = fs::current_path() / "screenshots" / (name + ".png");
        game->RequestScreenshot(path.string());
        ASSERT_TRUE(game->Step());
        ASSERT_TRUE(game->lastScreenshotOk());
        if (const char* docs = std::getenv("KX_DOC_SHOTS"); docs && *docs)
            fs::copy_file(path, fs::path(docs) / (name + ".png"), fs::copy_options::overwrite_existing);
    }
    // Turns the rig and the camera straight at a point, as a steady hand on the mouse would.
    void AimAt(Vector3 point) {
        Transform* eye = weapon->transform();
        Vector3 to = point - eye->position();
        float yaw = std::atan2(to.x, to.z) * Mathf::Rad2Deg;
        float pitch = -std::atan2(to.y, std::sqrt(to.x * to.x + to.z * to.z)) * Mathf::Rad2Deg;
        player->transform().SetEulerAngles(Vector3(0, yaw, 0));
        eye->SetLocalEulerAngles(Vector3(pitch, 0, 0));
    }
    // Where a creature's heart zone is now (it keeps walking while the test looks).
    static Vector3 ChestOf(SceneObject* deer) {
        Transform* heart = deer->transform().Find("Heart");
        return heart ? heart->position() : deer->transform().position() + Vector3(0, 1, 0);
    }
    // The nearest live creature of the level, and the point of its chest (the heart zone).
    SceneObject* NearestDeer(Vector3* chest) {
        SceneObject* best = nullptr;
        float bestD = 1e9f;
        for (DamageManager* dm : SceneObject::FindObjectsOfType<DamageManager>()) {
            if (dm->hp < 1 || !dm->gameObject()->activeInHierarchy()) continue;
            float d = Vector3::Distance(dm->transform()->position(), weapon->transform()->position());
            if (d < bestD) {
                bestD = d;
                best = dm->gameObject();
            }
        }
        if (best) *chest = ChestOf(best);
        return best;
    }

    fs::path dir;
    std::unique_ptr<WindowedGame> game;
    SceneObject* player = nullptr;
    Weapon* weapon = nullptr;
};

TEST_F(HuntWindowTest, MouseLookPauseScopeKillViewAndSummary) {
    Frames(5);
    ASSERT_EQ(SceneManager::ActiveSceneName(), "KX_Gameplay");
    player = SceneObject::Find("/Player");
    ASSERT_NE(player, nullptr);
    weapon = player->GetComponentInChildren<Weapon>();
    ASSERT_NE(weapon, nullptr);
    SceneObject* objective = SceneObject::Find("/HUD/Objective");
    SceneObject* pause = SceneObject::Find("/Dialogs/PauseMenu");
    ASSERT_NE(objective, nullptr);
    ASSERT_NE(pause, nullptr);

    // The objective is up: the pointer is free and the mouse does not turn the view.
    ASSERT_TRUE(RunUntil([&] { return objective->activeInHierarchy(); }));
    EXPECT_FALSE(weapon->pointerCaptured);
    EXPECT_TRUE(PointerShown());
    float yaw = Yaw();
    MoveMouse(300, 0);
    EXPECT_NEAR(Mathf::DeltaAngle(yaw, Yaw()), 0, 1e-3);

    // GOT IT: the hunt takes the pointer (hidden, relative motion).
    SceneObject* ok = SceneObject::Find("/HUD/Objective/Ok");
    ASSERT_TRUE(RunUntil([&] { return ok->activeInHierarchy(); }));  // once the text has typed itself
    ASSERT_TRUE(ok->GetComponent<Button>()->Click());
    Frames(3);
    EXPECT_TRUE(weapon->pointerCaptured);
    EXPECT_FALSE(PointerShown());
    EXPECT_TRUE(SDL_GetRelativeMouseMode());

    // 300 px to the right turns the view by 300 x 0.1 x the sensitivity, with the pointer already
    // at the window's edge.
    yaw = Yaw();
    const float sensitivity = weapon->LookSensitivity;
    MoveMouse(300, 0);
    EXPECT_NEAR(Mathf::DeltaAngle(yaw, Yaw()), 300 * 0.1f * sensitivity, 0.5f);
    yaw = Yaw();
    MoveMouse(300, 0);
    EXPECT_NEAR(Mathf::DeltaAngle(yaw, Yaw()), 300 * 0.1f * sensitivity, 0.5f);

    // Escape pauses: the pointer is back, the view holds still behind the panel.
    Tap(SDL_SCANCODE_ESCAPE);
    EXPECT_TRUE(pause->activeInHierarchy());
    Frames(2);
    EXPECT_TRUE(PointerShown());
    EXPECT_FALSE(SDL_GetRelativeMouseMode());
    yaw = Yaw();
    MoveMouse(250, 40);
    EXPECT_NEAR(Mathf::DeltaAngle(yaw, Yaw()), 0, 1e-3);
    // Escape again resumes; the pointer goes, and the view does not jump.
    Tap(SDL_SCANCODE_ESCAPE);
    EXPECT_FALSE(pause->activeInHierarchy());
    Frames(2);
    EXPECT_TRUE(weapon->pointerCaptured);
    EXPECT_FALSE(PointerShown());
    EXPECT_NEAR(Mathf::DeltaAngle(yaw, Yaw()), 0, 1e-3);

    // The scope: the nearest deer in the glass, black around it.
    Vector3 chest;
    SceneObject* deer = NearestDeer(&chest);
    ASSERT_NE(deer, nullptr);
    Key(SDL_SCANCODE_LSHIFT, true);  // hold the breath
    AimAt(chest);
    weapon->ToggleZoom();
    for (int i = 0; i < 40; ++i) {
        AimAt(ChestOf(deer));
        Frames(1);
    }
    EXPECT_TRUE(SceneObject::Find("/Scope/ScopeOverlay")->activeInHierarchy());
    EXPECT_FALSE(SceneObject::Find("gunModel") && SceneObject::Find("gunModel")->activeSelf());
    Shot("kx_scoped");

    // The shot: a kill, and the kill view plays.
    ActionCamera* killCam = ActionCamera::Find();
    ASSERT_NE(killCam, nullptr);
    // A shot that wounds (the neck, a leg in front of the chest) is followed up, as a hunter would.
    for (int shot = 0; shot < 4 && !killCam->viewing; ++shot) {
        ASSERT_TRUE(RunUntil([&] { return weapon->ready() || killCam->viewing; }, 10));
        if (killCam->viewing) break;
        AimAt(ChestOf(deer));
        ASSERT_TRUE(weapon->TryFire());
        RunUntil([&] { return killCam->viewing; }, 3);
    }
    Key(SDL_SCANCODE_LSHIFT, false);
    ASSERT_TRUE(killCam->viewing);
    Frames(12);
    Shot("kx_killview");
    // Any key skips it; back at the rifle, the banner itemises the kill.
    Tap(SDL_SCANCODE_SPACE);
    EXPECT_FALSE(killCam->viewing);
    Frames(3);
    weapon->Zoom(false);
    Frames(20);
    Shot("kx_killbanner");
    ASSERT_EQ(OnTrigerCall::instance->EnemyCount, 1);

    // The second kill completes the hunt; the completion dialog sums it up.
    deer = NearestDeer(&chest);
    ASSERT_NE(deer, nullptr);
    SceneObject* done = SceneObject::Find("/Dialogs/LevelComplete");
    for (int shot = 0; shot < 4 && OnTrigerCall::instance->EnemyCount < 2; ++shot) {
        ASSERT_TRUE(RunUntil([&] { return weapon->ready(); }, 10));
        AimAt(ChestOf(deer));
        ASSERT_TRUE(weapon->TryFire());
        RunUntil([&] { return OnTrigerCall::instance->EnemyCount >= 2; }, 3);
        if (killCam->viewing) Tap(SDL_SCANCODE_SPACE);
    }
    ASSERT_TRUE(RunUntil([&] { return done->activeInHierarchy(); }, 30));
    Frames(5);
    EXPECT_TRUE(PointerShown());
    auto* summary = SceneObject::Find("summaryText");
    (void)summary;
    Shot("kx_summary");
}

}  // namespace
}  // namespace kx
