// The windowed game against a real display (skipped when there is none; scripts/test.sh runs
// Xvfb): the kxhunt binary's screenshot option, then the game in-process, driven through SDL's
// event queue: a menu, a click on its button, the 3D scene, and the ads' full-screen overlays.
// Screenshots land in screenshots/ under the test's working folder.
#include <SDL.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/GameApp.h"
#include "platform/render/AdOverlayView.h"
#include "platform/render/Components.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Gui.h"
#include "platform/sdk/Sdk.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb_image.h>

extern char** environ;

namespace kx {
namespace {

namespace fs = std::filesystem;

const std::string kFixture = std::string(KX_TEST_DIR) + "/app/fixtures/window";

bool HaveDisplay() {
    const char* d = std::getenv("DISPLAY");
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return (d && *d) || (driver && std::string(driver) == "offscreen");
}

fs::path ShotDir() {
    fs::path dir = fs::current_path() / "screenshots";
    fs::create_directories(dir);
    return dir;
}

fs::path TempDir(const std::string& name) {
    fs::path dir = fs::temp_directory_path() / ("kxhunt-" + name + "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    bool ok() const { return width > 0; }
    const uint8_t* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
    // Distinct colours over a grid of samples (a blank or single-colour picture has very few).
    size_t colours() const {
        std::set<uint32_t> seen;
        for (int y = 0; y < height; y += 3)
            for (int x = 0; x < width; x += 3) {
                const uint8_t* p = at(x, y);
                seen.insert(static_cast<uint32_t>(p[0]) << 16 | p[1] << 8 | p[2]);
            }
        return seen.size();
    }
    // Share of a rectangle (top-left origin) whose pixels are close to an 8-bit colour.
    double Share(int x0, int y0, int w, int h, int r, int g, int b, int tolerance = 24) const {
        int hit = 0, all = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) {
                const uint8_t* p = at(x, y);
                ++all;
                if (std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance)
                    ++hit;
            }
        return all ? static_cast<double>(hit) / all : 0;
    }
};

Picture Load(const fs::path& path) {
    Picture p;
    int comp = 0;
    unsigned char* data = stbi_load(path.c_str(), &p.width, &p.height, &comp, 4);
    if (!data) return Picture{};
    p.rgba.assign(data, data + static_cast<size_t>(p.width) * p.height * 4);
    stbi_image_free(data);
    return p;
}

// Runs the game binary; its exit status, or -1 when it did not end within the limit.
int RunBinary(const std::vector<std::string>& args, int limitSeconds = 60) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("ASAN_OPTIONS=", 0) != 0) env.emplace_back(*e);
    // SDL's and Mesa's start-up keep allocations to the end of the process; this test looks at
    // pictures, the unit tests check our own code for leaks.
    env.emplace_back("ASAN_OPTIONS=detect_leaks=0");
    std::vector<char*> argv{const_cast<char*>(KX_BINARY)}, envp;
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, KX_BINARY, nullptr, nullptr, argv.data(), envp.data()) != 0) return -2;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
}

TEST(GameBinary, ScreenshotOptionWritesThePictureAndQuits) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
    fs::path dir = TempDir("binary");
    fs::path shot = ShotDir() / "binary_menu.png";
    fs::remove(shot);
    int rc = RunBinary({"--assets", kFixture, "--store", (dir / "data" / "profile.db").string(), "--screenshot",
                        shot.string(), "--after", "0.5"});
    ASSERT_EQ(rc, 0);
    Picture p = Load(shot);
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(p.width, 1280);
    EXPECT_EQ(p.height, 720);
    EXPECT_GT(p.colours(), 100u);
    // The store's folder was made and the store written there.
    EXPECT_TRUE(fs::exists(dir / "data" / "profile.db"));

    // --frames ends the run by itself; an assets folder without a build list is refused.
    EXPECT_EQ(RunBinary({"--assets", kFixture, "--store", (dir / "p2.db").string(), "--frames", "5"}), 0);
    EXPECT_EQ(RunBinary({"--assets", dir.string(), "--store", (dir / "p3.db").string(), "--frames", "5"}), 2);
    fs::remove_all(dir);
}

// ---------------------------------------------------------------- in-process

void IgnoreLeaks(bool ignore) {
#if defined(__SANITIZE_ADDRESS__)
    if (ignore) {
        __lsan_disable();
    } else {
        __lsan_enable();
    }
#else
    (void)ignore;
#endif
}

class GameWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveDisplay()) GTEST_SKIP() << "no display";
        IgnoreLeaks(true);
        dir = TempDir("window");
        Sdk::SetAutoDelay(std::chrono::milliseconds(10));
        AppOptions o;
        o.assetsDir = kFixture;
        o.storePath = (dir / "profile.db").string();
        std::string error;
        game = WindowedGame::Open(o, &error);
        ASSERT_NE(game, nullptr) << error;
    }
    void TearDown() override {
        game.reset();
        Sdk::SetAutoDelay(std::chrono::milliseconds(200));
        Sdk::SetRewardedCountdown(5.0f);
        Sdk::Reset();
        fs::remove_all(dir);
        IgnoreLeaks(false);
    }
    // Runs frames until pred holds (or about 10 s of real time pass).
    bool RunUntil(const std::function<bool()>& pred) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            if (!game->Step()) return pred();
            if (pred()) return true;
        }
        return pred();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(game->Step());
    }
    Picture Shot(const std::string& name) {
        fs::path path = ShotDir() / (name + ".png");
        game->RequestScreenshot(path.string());
        EXPECT_TRUE(game->Step());
        EXPECT_TRUE(game->lastScreenshotOk());
        return Load(path);
    }
    // A left click at window pixels (top-left origin), through SDL's queue as a mouse makes it.
    void Click(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        SDL_PushEvent(&e);
        e = {};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = SDL_PRESSED;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
        game->Step();
        e.type = SDL_MOUSEBUTTONUP;
        e.button.state = SDL_RELEASED;
        SDL_PushEvent(&e);
        game->Step();
    }

    fs::path dir;
    std::unique_ptr<WindowedGame> game;
};

TEST_F(GameWindowTest, MenuRespondsToAClickAndTheSceneDrawsIn3D) {
    ASSERT_EQ(SceneManager::ActiveSceneName(), "Menu");
    Frames(3);
    Picture menu = Shot("menu");
    ASSERT_TRUE(menu.ok());
    EXPECT_GT(menu.colours(), 100u);
    // The PLAY button (green, 320x90 around (640, 320) from the top) with its white label.
    EXPECT_GT(menu.Share(490, 285, 300, 70, 51, 140, 64), 0.5);
    EXPECT_GT(menu.Share(560, 300, 160, 40, 255, 255, 255, 40), 0.05);
    // The STARTED panel is not up yet.
    EXPECT_LT(menu.Share(300, 270, 680, 180, 26, 191, 77), 0.1);

    // A click on a locked button does nothing; one on PLAY opens the panel.
    Click(640, 430);
    EXPECT_FALSE(SceneObject::Find("/Overlay/Started")->activeSelf());
    Click(640, 320);
    EXPECT_TRUE(SceneObject::Find("/Overlay/Started")->activeSelf());
    EXPECT_FALSE(SceneObject::Find("/Canvas/Play")->activeSelf());
    Picture started = Shot("menu_clicked");
    ASSERT_TRUE(started.ok());
    EXPECT_GT(started.Share(300, 270, 680, 180, 26, 191, 77), 0.5);

    ASSERT_TRUE(World::Current().LoadScene("Field"));
    ASSERT_TRUE(RunUntil([] { return SceneManager::ActiveSceneName() == "Field"; }));
    Frames(3);
    Picture field = Shot("gameplay");
    ASSERT_TRUE(field.ok());
    EXPECT_GT(field.colours(), 300u);
    // Sky above, lit ground below (greener than it is red or blue).
    EXPECT_GT(field.Share(0, 0, 1280, 60, 140, 184, 230, 30), 0.8);
    int green = 0;
    for (int x = 0; x < 1280; x += 8) {
        const uint8_t* p = field.at(x, 650);
        if (p[1] > p[0] + 20 && p[1] > p[2] + 20) ++green;
    }
    EXPECT_GT(green, 120);
    // The HUD's white text in the lower right.
    EXPECT_GT(field.Share(1000, 640, 260, 60, 255, 255, 255, 30), 0.05);
}

TEST_F(GameWindowTest, AdsShowAsModalOverlaysThatTheCloseButtonEnds) {
    Frames(2);
    InterstitialAd inter("test-interstitial");
    std::atomic<bool> closed{false};  // SDK events come on the SDK's thread
    inter.OnAdClosed.Subscribe([&] { closed = true; });
    inter.LoadAd(AdRequest{});
    ASSERT_TRUE(RunUntil([&] { return inter.IsLoaded(); }));
    inter.Show();
    ASSERT_EQ(Sdk::CurrentOverlay().kind, SdkOverlay::Kind::Interstitial);
    Picture shown = Shot("interstitial");
    ASSERT_TRUE(shown.ok());
    // The menu's PLAY button is covered.
    EXPECT_LT(shown.Share(490, 285, 300, 70, 51, 140, 64), 0.05);

    // A click beside the close button is swallowed: the menu behind does not get it.
    Click(640, 320);
    EXPECT_EQ(Sdk::CurrentOverlay().kind, SdkOverlay::Kind::Interstitial);
    EXPECT_FALSE(SceneObject::Find("/Overlay/Started")->activeSelf());
    UiRect close = AdOverlayView::CloseButton(game->width(), game->height());
    Click(static_cast<int>(close.x + close.width / 2), static_cast<int>(close.y + close.height / 2));
    EXPECT_EQ(Sdk::CurrentOverlay().kind, SdkOverlay::Kind::None);
    ASSERT_TRUE(RunUntil([&] { return closed.load(); }));

    // A rewarded video counts down in real time, pays, and goes.
    Sdk::SetRewardedCountdown(0.4f);
    RewardedAd rewarded("test-rewarded");
    std::atomic<bool> paid{false};
    rewarded.OnUserEarnedReward.Subscribe([&](const std::string&, double) { paid = true; });
    rewarded.LoadAd(AdRequest{});
    ASSERT_TRUE(RunUntil([&] { return rewarded.IsLoaded(); }));
    rewarded.Show();
    ASSERT_EQ(Sdk::CurrentOverlay().kind, SdkOverlay::Kind::Rewarded);
    ASSERT_TRUE(RunUntil([&] { return paid.load(); }));
    EXPECT_EQ(Sdk::CurrentOverlay().kind, SdkOverlay::Kind::None);
    Shot("rewarded_paid");
}


// A hunt in the game's own assets at each quality level: the opening flight is sped through,
// then the picture from the hide with the HUD and the rifle. Every level draws a full picture;
// Low and High differ (shadow resolution and filtering, grass, detail).
TEST(GameHunt, EachQualityLevelDrawsTheHuntAndHighDiffersFromLow) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
    IgnoreLeaks(true);
    // The hunt's score display sets the GUI's label style; later tests expect the default.
    struct ResetGui {
        ~ResetGui() {
            GUI::skin() = GUISkin{};
            Time::SetTimeScale(1);
        }
    } resetGui;
    std::map<std::string, Picture> shots;
    for (const char* quality : {"low", "medium", "high"}) {
        fs::path dir = TempDir(std::string("hunt-") + quality);
        AppOptions o;
        o.assetsDir = std::string(KX_TEST_DIR) + "/../assets";
        o.storePath = (dir / "profile.db").string();
        o.startScene = "KX_Gameplay";
        o.quality = quality;
        std::string error;
        auto game = WindowedGame::Open(o, &error);
        ASSERT_NE(game, nullptr) << error;
        // Through the opening cameras (sped up: the level may set its own time scale) until the
        // hunter's own camera is the main one.
        auto hunting = [] {
            Camera* c = Camera::main();
            return Time::time() > 26 && c && c->gameObject()->name() == "PlayerCamera";
        };
        for (int i = 0; i < 600 && !hunting(); ++i) {
            Time::SetTimeScale(25);
            ASSERT_TRUE(game->Step());
        }
        ASSERT_TRUE(hunting());
        Time::SetTimeScale(1);
        for (int i = 0; i < 5; ++i) ASSERT_TRUE(game->Step());
        fs::path path = ShotDir() / (std::string("hunt_") + quality + ".png");
        game->RequestScreenshot(path.string());
        ASSERT_TRUE(game->Step());
        ASSERT_TRUE(game->lastScreenshotOk());
        Picture p = Load(path);
        ASSERT_TRUE(p.ok());
        EXPECT_GT(p.colours(), 2000u) << quality;
        // Sky above, ground below: neither half is one flat colour.
        double topBlue = 0, bottomGreen = 0;
        for (int x = 0; x < p.width; x += 16) {
            topBlue += p.at(x, 260)[2] - p.at(x, 260)[0];
            bottomGreen += p.at(x, 600)[1] - p.at(x, 600)[2];
        }
        EXPECT_GT(topBlue, 0) << quality;
        EXPECT_GT(bottomGreen, 0) << quality;
        shots[quality] = std::move(p);
        game.reset();
        fs::remove_all(dir);
    }
    const Picture& low = shots["low"];
    const Picture& high = shots["high"];
    ASSERT_EQ(low.rgba.size(), high.rgba.size());
    size_t differing = 0, total = 0;
    for (size_t i = 0; i + 3 < low.rgba.size(); i += 4 * 7, ++total) {
        const int d = std::abs(low.rgba[i] - high.rgba[i]) + std::abs(low.rgba[i + 1] - high.rgba[i + 1]) +
                      std::abs(low.rgba[i + 2] - high.rgba[i + 2]);
        if (d > 24) ++differing;
    }
    EXPECT_GT(static_cast<double>(differing) / static_cast<double>(total), 0.03);
    IgnoreLeaks(false);
}

}  // namespace
// An asynchronous scene change in the window: progress steps as the engine promises, the new
// scene arrives, and the longest frame of the change is logged (it is measured, not asserted).
TEST_F(GameWindowTest, AsyncSceneChangeLogsItsLongestFrame) {
    ASSERT_EQ(SceneManager::ActiveSceneName(), "Menu");
    Frames(2);
    auto op = SceneManager::LoadSceneAsync("Field");
    ASSERT_TRUE(op);
    std::vector<float> progress;
    double longest = 0;
    for (int i = 0; i < 600 && SceneManager::ActiveSceneName() != "Field"; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        ASSERT_TRUE(game->Step());
        longest = std::max(
            longest,
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        if (progress.empty() || progress.back() != op->progress) progress.push_back(op->progress);
    }
    ASSERT_EQ(SceneManager::ActiveSceneName(), "Field");
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(progress.back(), 1.0f);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    std::printf("scene change Menu -> Field: longest frame %.1f ms\n", longest);
}

}  // namespace kx
