// Starting the game: the window (or headless autoplay), the store in the user's data folder,
// the assets, and the frame loop in real time.
#pragma once
#include <functional>
#include <memory>
#include <string>

namespace kx {

struct AppOptions {
    std::string assetsDir;
    std::string storePath;
    bool autoplay = false;
    bool headless = false;
    std::string startScene;  // --scene: the scene to start in instead of the splash
    int level = -1;          // --level: the hunt a gameplay scene opens on (0-based, every environment)
    std::string env;  // autoplay: "normal" (default), "snow" or "desert"
    bool fullscreen = false;
    bool logFps = false;      // once a second: frames per second, draw calls and triangles
    std::string frameTimes;   // --frame-times FILE: every frame's time since start and its length
    std::string quality;      // --quality low|medium|high: hold that quality level
    std::string screenshotPath;
    double screenshotAfter = 3;
    long maxFrames = 0;  // 0: until quit
    bool hidden = false;  // open the window hidden (tests)
    // Several fingers at once: one on the view looks, one on the interface presses (a phone's
    // browser). Off, the first finger is the pointer, as a mouse would be.
    bool touchControls = false;
    int width = 1280, height = 720;  // --size WxH: the window's size in pixels
};

// The assets folder: $KXHUNT_ASSETS, the folder beside the executable, or the source tree's.
std::string DefaultAssetsDir();
// The store file in the user's data folder ($XDG_DATA_HOME/kxhunt/profile.db).
std::string DefaultStorePath();

// Everything a run of the game needs before its first scene: the asset root, the build list and
// app.json, the store (options.storePath, else DefaultStorePath(); its folder is created; an
// in-memory store when no file can be opened), analytics beside the store, the simulated SDKs in
// auto mode, the frame hooks for input and the GUI pass. windowed: not headless, with the SDKs'
// front end. False, with the reason, when the assets cannot be read.
bool SetUpGame(const AppOptions& options, bool windowed, std::string* error);

class WindowedGame;
// Called once per frame after the window's events reached the input layer and before the
// world's frame, so it can add input of its own; false stops the loop.
using FrameDriver = std::function<bool(WindowedGame&)>;

// The windowed game: one SDL window, its renderer, sound, and the frame loop in real time.
class WindowedGame {
public:
    // Opens the window and sets the game up (SetUpGame) and loads build index 0; nullptr, with
    // the reason, when there is no display or the assets cannot be read.
    static std::unique_ptr<WindowedGame> Open(const AppOptions& options, std::string* error);
    ~WindowedGame();
    WindowedGame(const WindowedGame&) = delete;
    WindowedGame& operator=(const WindowedGame&) = delete;

    // Window events into the input layer (on by default). Off, the game's input comes only from
    // whoever drives it (autoplay); quitting, F11 and resizing still work.
    void SetFeedInput(bool on);
    // Called by every Step (see FrameDriver).
    void SetDriver(FrameDriver driver);

    // One frame: events, input, SDK overlay time, the world's frame, drawing, the screenshot and
    // frames-per-second bookkeeping. False once the game should stop (window closed, quit asked,
    // the frame limit or the screenshot reached, a scene that cannot be loaded).
    bool Step();

    // Saves a PNG of the next frame drawn (read back before it is shown).
    void RequestScreenshot(const std::string& path);
    // The result of the last requested screenshot once it was taken.
    bool screenshotPending() const;
    bool lastScreenshotOk() const;

    long frameCount() const;
    double realTime() const;  // seconds since Open
    int width() const;
    int height() const;
    // The figure of the last whole second, 0 before the first.
    double framesPerSecond() const;
    // The exit status of the run: 0, or 2 after a scene that could not be loaded.
    int exitCode() const;

private:
    struct Impl;
    WindowedGame();
    std::unique_ptr<Impl> impl_;
};

// Opens the window and runs frames until Step or the driver says stop; returns the exit status
// (0; 2 when the window or the assets cannot be opened).
int RunWindowed(const AppOptions& options, FrameDriver driver = {});

// Headless autoplay (app/Autoplay.cpp).
int RunAutoplay(const AppOptions& options);

// kxhunt without --script: headless autoplay, windowed autoplay or the game in its window.
int RunGame(const AppOptions& options);

}  // namespace kx
