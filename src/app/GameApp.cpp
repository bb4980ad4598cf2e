// Game start-up shared by the windowed game and headless autoplay, and the windowed frame loop:
// real time (one frame at most 0.1 s), window events into the input layer, the world's frame,
// then the scene, the interface and the ads drawn and shown.
#include "app/GameApp.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/audio/Audio.h"
#include "platform/audio/SdlAudioOutput.h"
#include "platform/core/Log.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/input/Input.h"
#include "platform/input/TouchRouter.h"
#include "platform/input/WindowInput.h"
#include "platform/net/Http.h"
#include "platform/render/AdOverlayView.h"
#include "platform/render/FrameRenderer.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/Screenshot.h"
#include "platform/render/Window.h"
#include "platform/scene/Scene.h"
#include "platform/sdk/Analytics.h"
#include "platform/sdk/Sdk.h"
#include "platform/store/KeyValueStore.h"
#include "platform/system/System.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/SaveNotice.h"
#include "platform/ui/UI.h"
#include "profile/KX_SaveData.h"

#if __has_include("app/Autoplay.h")
#include "app/Autoplay.h"
#define KX_HAVE_AUTOPLAY 1
#endif

namespace kx {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr float kMaxFrameSeconds = 0.1f;
constexpr float kFirstFrameSeconds = 1.0f / 60.0f;

// The physics back end (platform/physics) installs World::hooks.physicsStep itself when it is
// part of the build; the windowed game never replaces a step that is already there.
void KeepPhysicsStep() {
    if (!World::Current().hooks.physicsStep) {
        // No physics back end in this build: fixed steps run the behaviours' FixedUpdate only.
    }
}

void OpenStore(const std::string& path) {
    std::error_code ec;
    fs::path folder = fs::path(path).parent_path();
    if (!folder.empty()) fs::create_directories(folder, ec);
    auto store = KeyValueStore::Open(path);
    if (!store) {
        Log::line("kxhunt: cannot open the store " + path + "; progress is kept in memory for this session");
        store = KeyValueStore::OpenUnsaved("the profile file cannot be opened");
    }
    KeyValueStore::SetCurrent(std::move(store));
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

std::string DefaultAssetsDir() {
    if (const char* env = std::getenv("KXHUNT_ASSETS"); env && *env) return env;
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n > 0) {
        buf[n] = 0;
        fs::path beside = fs::path(buf).parent_path() / "assets";
        if (fs::exists(beside / "build.json")) return beside.string();
    }
    return KX_DEFAULT_ASSETS;
}

std::string DefaultStorePath() {
    fs::path base;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x)
        base = x;
    else if (const char* h = std::getenv("HOME"); h && *h)
        base = fs::path(h) / ".local" / "share";
    else
        base = fs::temp_directory_path();
    return (base / "kxhunt" / "profile.db").string();
}

bool SetUpGame(const AppOptions& options, bool windowed, std::string* error) {
    const std::string assets = options.assetsDir.empty() ? DefaultAssetsDir() : options.assetsDir;
    World::Reset();
    Input::Reset();
    EventSystem::Reset();
    AudioSystem::ResetCounts();
    Application::ResetRecords();
    Application::SetHeadless(!windowed);
    Sdk::Reset();
    Sdk::SetFrontEnd(windowed);
    Sdk::SetMode(SdkMode::Auto);
    Analytics::Reset();
    Random::InitState(static_cast<uint32_t>(Clock::now().time_since_epoch().count()));
    Screen::SetSize(1280, 720);

    AssetDatabase::Instance().SetRoot(assets);
    if (!AssetDatabase::Instance().Exists("build.json")) {
        if (error) *error = "no build.json in " + assets;
        return false;
    }
    try {
        World::Current().LoadBuildList();
        Application::LoadAppJson();
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    }
    if (World::Current().buildList().empty()) {
        if (error) *error = "the build list of " + assets + " names no scene";
        return false;
    }

    auto& hooks = World::Current().hooks;
    hooks.sampleInput = [] {
        Input::Sample();
        EventSystem::Process();
    };
    hooks.beginGui = [] { GUI::BeginPass(); };
    hooks.endGui = [] { SaveNotice::Draw(); };
    // Writes the profile file refused are tried again (at most once a second); scene changes are
    // when the journal goes into the main file.
    hooks.endFrame = [] {
        Input::EndFrame();
        KeyValueStore::Current().RetrySaving();
    };
    hooks.sceneChanged = [] { KeyValueStore::Current().Checkpoint(); };
    KeepPhysicsStep();

    const std::string store = options.storePath.empty() ? DefaultStorePath() : options.storePath;
    OpenStore(store);
    fs::path dataFolder = fs::path(store).parent_path();
    Analytics::SetEventFile((dataFolder.empty() ? fs::path(".") : dataFolder) / "analytics.jsonl");
    return true;
}

// ---------------------------------------------------------------- the windowed game

struct WindowedGame::Impl {
    AppOptions options;
    std::unique_ptr<Window> window;
    std::unique_ptr<FrameRenderer> renderer;
    std::unique_ptr<SdlAudioOutput> audio;
    SceneRenderer scene;
    AdOverlayView ads;
    WindowInput input;
    TouchRouter touch;
    RenderFrame frame;
    FrameDriver driver;
    bool feedInput = true;

    Clock::time_point start, last;
    long frames = 0;
    bool stop = false;
    int exitCode = 0;
    bool cursorVisible = true;

    std::string screenshotPath;
    bool screenshotPending = false, screenshotOk = false;
    bool timedScreenshotTaken = false;

    Clock::time_point fpsStart;
    long fpsFrames = 0;
    double fps = 0;
    long drawCalls = 0;  // summed over the frames of the current second
    size_t triangles = 0;
    std::FILE* frameTimes = nullptr;

    // Drawn at the end of the GUI pass: scene, widgets, GUI labels, ads; then shown.
    void Draw() {
        const int w = window->width(), h = window->height();
        frame.ui.Clear();
        scene.BuildUi(frame.ui);
        const InputEvents& in = window->input();
        ads.Build(frame.ui, w, h, in.mouseX, static_cast<float>(h) - in.mouseY);
        renderer->Render(frame, w, h);
        drawCalls += renderer->stats().drawCalls;
        triangles += renderer->stats().triangles;
        if (screenshotPending) {
            screenshotPending = false;
            screenshotOk = Screenshot::Save(screenshotPath, w, h);
            Log::line(screenshotOk ? "screenshot " + screenshotPath : "kxhunt: cannot write " + screenshotPath);
        }
        window->SwapBuffers();
    }
};

WindowedGame::WindowedGame() : impl_(std::make_unique<Impl>()) {}

WindowedGame::~WindowedGame() {
    // The scene goes first: its objects may still talk to the sound and the hooks below.
    World::Reset();
    auto& hooks = World::Current().hooks;
    hooks.render = nullptr;
    hooks.endGui = nullptr;
    AudioSystem::SetOutput(nullptr);
    HttpClient::Instance().Shutdown();
    MainThreadQueue::main().drain();
    Sdk::SetFrontEnd(false);
    impl_->renderer.reset();
    impl_->window.reset();
    if (impl_->frameTimes) std::fclose(impl_->frameTimes);
}

std::unique_ptr<WindowedGame> WindowedGame::Open(const AppOptions& options, std::string* error) {
    std::unique_ptr<WindowedGame> game(new WindowedGame());
    Impl& d = *game->impl_;
    d.options = options;
    WindowOptions wo;
    wo.fullscreen = options.fullscreen;
    wo.hidden = options.hidden;
    wo.width = options.width;
    wo.height = options.height;
    std::string why;
    d.window = Window::Create(wo, &why);
    if (!d.window) {
        if (error) *error = "no window: " + why;
        return nullptr;
    }
    if (options.touchControls) d.window->SetTouchAsPointer(false);
    d.renderer = FrameRenderer::Create(&why);
    if (!d.renderer) {
        if (error) *error = "no renderer: " + why;
        return nullptr;
    }
    if (!SetUpGame(options, true, error)) return nullptr;
    if (options.quality == "low") d.scene.qualityOverride = 0;
    else if (options.quality == "medium") d.scene.qualityOverride = 1;
    else if (options.quality == "high") d.scene.qualityOverride = 2;
    if (!options.frameTimes.empty()) {
        d.frameTimes = std::fopen(options.frameTimes.c_str(), "w");
        if (!d.frameTimes) {
            if (error) *error = "cannot write " + options.frameTimes;
            return nullptr;
        }
    }
    d.audio = std::make_unique<SdlAudioOutput>();
    AudioSystem::SetOutput(d.audio.get());
    Screen::SetSize(d.window->width(), d.window->height());

    Impl* self = &d;
    auto& hooks = World::Current().hooks;
    hooks.render = [self] { self->scene.BuildScene(self->frame); };
    hooks.endGui = [self] {
        SaveNotice::Draw();  // last in the GUI pass: over every screen
        self->Draw();
    };

    auto& world = World::Current();
    // Normally the splash; --scene starts elsewhere (screenshots, working on one screen; the
    // run-long services of the splash are then absent, and the game runs without them).
    int first = options.startScene.empty() ? 0 : world.SceneIndex(options.startScene);
    if (first < 0) {
        if (error) *error = "no scene \"" + options.startScene + "\" in the build list";
        return nullptr;
    }
    // --level: the hunt a gameplay scene opens on (pictures and benchmarks of a given hunt).
    if (options.level >= 0) {
        KX_SaveData& save = KX_SaveData::Instance();
        save.CurrentLevel = save.CurrentLevelSnow = save.CurrentLevelDesert = options.level;
    }
    if (!world.ReplaceSceneNow(first)) {
        if (error) *error = world.lastLoadError();
        return nullptr;
    }
    d.start = d.last = d.fpsStart = Clock::now();
    return game;
}

void WindowedGame::SetFeedInput(bool on) { impl_->feedInput = on; }
void WindowedGame::SetDriver(FrameDriver driver) { impl_->driver = std::move(driver); }
void WindowedGame::RequestScreenshot(const std::string& path) {
    impl_->screenshotPath = path;
    impl_->screenshotPending = true;
    impl_->screenshotOk = false;
}
bool WindowedGame::screenshotPending() const { return impl_->screenshotPending; }
bool WindowedGame::lastScreenshotOk() const { return impl_->screenshotOk; }
long WindowedGame::frameCount() const { return impl_->frames; }
double WindowedGame::realTime() const { return Seconds(Clock::now() - impl_->start); }
int WindowedGame::width() const { return impl_->window->width(); }
int WindowedGame::height() const { return impl_->window->height(); }
double WindowedGame::framesPerSecond() const { return impl_->fps; }
int WindowedGame::exitCode() const { return impl_->exitCode; }

bool WindowedGame::Step() {
    Impl& d = *impl_;
    if (d.stop) return false;
    const Clock::time_point now = Clock::now();
    const float dt =
        d.frames == 0 ? kFirstFrameSeconds : std::min(kMaxFrameSeconds, static_cast<float>(Seconds(now - d.last)));
    d.last = now;

    InputEvents routed;
    const InputEvents* polled = &d.window->PollEvents();
    if (d.options.touchControls) {
        routed = *polled;
        // A full-screen ad takes every finger as a press, like the rest of the interface.
        d.touch.Route(routed,
                      [](float x, float y) { return AdOverlayView::modal() || EventSystem::OverUi(Vector2(x, y)); });
        polled = &routed;
    }
    const InputEvents& events = *polled;
    if (events.quitRequested) {
        d.stop = true;
        return false;
    }
    if (std::find(events.keysDown.begin(), events.keysDown.end(), "F11") != events.keysDown.end())
        d.window->ToggleFullscreen();
    Screen::SetSize(d.window->width(), d.window->height());

    if (d.feedInput) {
        // A full-screen ad is modal: its close button (or the back key) takes the input first.
        if (AdOverlayView::modal()) {
            InputEvents held = events;
            if (events.mouseDown[0] > 0)
                d.ads.HandlePress(events.mouseX, static_cast<float>(d.window->height()) - events.mouseY,
                                  d.window->width(), d.window->height());
            auto esc = std::find(held.keysDown.begin(), held.keysDown.end(), "Escape");
            if (esc != held.keysDown.end() && d.ads.Back()) held.keysDown.erase(esc);
            d.input.Apply(held, dt, false);
        } else {
            d.input.Apply(events, dt, true);
        }
    }
    if (d.driver && !d.driver(*this)) {
        d.stop = true;
        return false;
    }
    d.ads.Tick(dt);
    if (Cursor::visible() != d.cursorVisible) {
        d.cursorVisible = Cursor::visible();
        d.window->SetCursorVisible(d.cursorVisible);
        // A hidden pointer is for mouse-look: hold it in the window so the motion never runs out.
        d.window->SetRelativeMouse(!d.cursorVisible);
    }
    if (!d.options.screenshotPath.empty() && !d.timedScreenshotTaken && realTime() >= d.options.screenshotAfter) {
        d.timedScreenshotTaken = true;
        RequestScreenshot(d.options.screenshotPath);
    }

    auto& world = World::Current();
    world.Frame(dt);
    ++d.frames;

    if (!world.lastLoadError().empty()) {
        // The scene that needs a broken file does not load; the player stays where they are.
        // The engine has already logged the reason; the exit status still reports it.
        Log::line("kxhunt: " + world.activeSceneName() + " is still running");
        world.ClearLoadError();
        d.exitCode = 2;
    }
    if (Application::quitRequested()) d.stop = true;
    if (d.options.maxFrames > 0 && d.frames >= d.options.maxFrames) d.stop = true;
    if (d.timedScreenshotTaken && !d.screenshotPending) {
        if (!d.screenshotOk) d.exitCode = 1;
        d.stop = true;
    }

    ++d.fpsFrames;
    if (d.frameTimes)
        std::fprintf(d.frameTimes, "%.4f %.3f\n", realTime(), Seconds(Clock::now() - now) * 1000.0);
    const double since = Seconds(Clock::now() - d.fpsStart);
    if (since >= 1.0) {
        d.fps = static_cast<double>(d.fpsFrames) / since;
        if (d.options.logFps) {
            Log::line("fps " + std::to_string(static_cast<int>(std::lround(d.fps))));
            Log::line("frame draws " + std::to_string(d.drawCalls / std::max(d.fpsFrames, 1L)) + " triangles " +
                      std::to_string(d.triangles / static_cast<size_t>(std::max(d.fpsFrames, 1L))));
        }
        d.fpsFrames = 0;
        d.drawCalls = 0;
        d.triangles = 0;
        d.fpsStart = Clock::now();
    }
    return !d.stop;
}

int RunWindowed(const AppOptions& options, FrameDriver driver) {
    std::string error;
    auto game = WindowedGame::Open(options, &error);
    if (!game) {
        Log::line("kxhunt: " + error);
        return 2;
    }
    game->SetDriver(std::move(driver));
    while (game->Step()) {
    }
    return game->exitCode();
}

// The real one lives in app/Autoplay.cpp; this stands in while that file is not in the build.
[[gnu::weak]] int RunAutoplay(const AppOptions&) {
    Log::line("kxhunt: headless autoplay is not part of this build");
    return 2;
}

int RunGame(const AppOptions& options) {
    if (options.autoplay && options.headless) return RunAutoplay(options);
    if (options.headless) {
        Log::line("kxhunt: --headless runs only with --autoplay or --script");
        return 2;
    }
    if (options.autoplay) {
#ifdef KX_HAVE_AUTOPLAY
        std::string error;
        auto game = WindowedGame::Open(options, &error);
        if (!game) {
            Log::line("kxhunt: " + error);
            return 2;
        }
        // Autoplay presses the buttons itself; the window still closes and resizes.
        game->SetFeedInput(false);
        AutoplayResult r = PlayThrough(options.env.empty() ? "normal" : options.env, [&game] { return game->Step(); });
        std::printf("%s\n", r.summary.c_str());
        return r.exitCode;
#else
        Log::line("kxhunt: autoplay is not part of this build");
        return 2;
#endif
    }
    return RunWindowed(options);
}

}  // namespace kx
