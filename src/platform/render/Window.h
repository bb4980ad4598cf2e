// The game window: an SDL2 window with an OpenGL 3.3 core context (OpenGL ES 3.0 in the browser), and the event pump that turns
// SDL events into one plain InputEvents record per frame.
#pragma once
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace kx {

struct WindowOptions {
    int width = 1280;
    int height = 720;
    std::string title = "kxhunt";
    bool resizable = true;
    bool fullscreen = false;
    bool vsync = true;
    bool hidden = false;  // for tests that draw off-screen
};

// A game controller's state; sticks in -1..1 with +y up, triggers in 0..1.
struct ControllerState {
    bool connected = false;
    float leftX = 0, leftY = 0, rightX = 0, rightY = 0;
    float leftTrigger = 0, rightTrigger = 0;
    bool fire = false;  // the A button is held
    std::set<std::string> buttonsHeld;  // "A", "B", "X", "Y", "Back", "Start", "LeftShoulder", "DPadUp", ...
    std::vector<std::string> buttonsDown, buttonsUp;
};

// One finger on a touch screen, in window pixels with the origin at the bottom-left.
struct TouchPoint {
    long long id = 0;
    float x = 0, y = 0;
    float deltaX = 0, deltaY = 0;  // motion since the previous PollEvents, +y up
    bool began = false;            // it touched down since the previous PollEvents
    bool ended = false;            // it lifted since then (reported once, then dropped)
};

// What happened since the previous PollEvents, plus the current held state.
struct InputEvents {
    // Pointer in window pixels with the origin at the bottom-left. Touch drives the pointer as
    // button 0 (the first finger only).
    float mouseX = 0, mouseY = 0;
    float mouseDeltaX = 0, mouseDeltaY = 0;  // +y up
    float wheelX = 0, wheelY = 0;            // wheel notches, +y away from the user
    bool mouseHeld[3] = {false, false, false};  // 0 left, 1 right, 2 middle
    int mouseDown[3] = {0, 0, 0};               // presses this frame
    int mouseUp[3] = {0, 0, 0};                 // releases this frame
    // Keys by name: "A".."Z", "Alpha0".."Alpha9", "Escape", "Space", "Return", "Backspace", "Tab",
    // "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt",
    // "UpArrow", "DownArrow", "LeftArrow", "RightArrow", "F1".."F12", ...
    std::vector<std::string> keysDown, keysUp;
    std::set<std::string> keysHeld;
    ControllerState controller;
    bool quitRequested = false;
    bool resized = false;
    int width = 0, height = 0;  // drawable size in pixels after this frame's events
    std::string textInput;      // UTF-8 typed text
    // Every finger down now or lifted since the previous PollEvents, in the order they touched.
    std::vector<TouchPoint> touches;
};

class Window {
public:
    // Initialises SDL video and opens the window; nullptr with a reason when there is no display.
    static std::unique_ptr<Window> Create(const WindowOptions& options = {}, std::string* error = nullptr);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Drains SDL's queue. Held state carries over from frame to frame; edges start empty.
    const InputEvents& PollEvents();
    const InputEvents& input() const { return input_; }
    void SwapBuffers();

    int width() const;   // drawable pixels
    int height() const;
    bool fullscreen() const;
    void SetFullscreen(bool on);
    void ToggleFullscreen() { SetFullscreen(!fullscreen()); }
    void SetTitle(const std::string& title);
    void SetCursorVisible(bool visible);
    // Locks the pointer to the window for mouse-look; motion deltas keep coming.
    void SetRelativeMouse(bool on);
    // On (the default), the first finger also drives the pointer as button 0. Off, fingers are
    // reported only in InputEvents::touches, for a front end that routes several fingers itself.
    void SetTouchAsPointer(bool on) { touchAsPointer_ = on; }

    // Reads back the last drawn frame (before SwapBuffers) and writes it as a PNG.
    bool SaveScreenshot(const std::string& path) const;

    // Names a key as the input layer expects ("Escape", "LeftAlt", "W"); "" for keys we ignore.
    static std::string KeyName(int sdlScancode);

private:
    Window();
    struct Impl;
    std::unique_ptr<Impl> impl_;
    InputEvents input_;
    bool touchAsPointer_ = true;
};

}  // namespace kx
