// SDL2 adapter for the window, its GL context and input events.
#include "platform/render/Window.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/render/Screenshot.h"

namespace kx {
namespace {

// Opens a window with an OpenGL context through SDL2 and gathers its events into one InputEvents
// snapshot per call. Create builds the Window step by step and returns it once window and context
// exist; a failure on the way destroys the half-built object, whose destructor releases what was
// made. PollEvents clears the values that belong to one frame, drains SDL's queue and then reads
// the controller's axes, while held keys, held buttons and the pointer position carry over in
// input_. KeyNames and ButtonName turn SDL codes into names, and input without a name is dropped.
const std::unordered_map<int, std::string>& KeyNames() {
    static const std::unordered_map<int, std::string> names = [] {
        std::unordered_map<int, std::string> m;
        // SDL numbers the letter scancodes consecutively, so an offset from A is enough.
        for (int i = 0; i < 26; ++i) m[SDL_SCANCODE_A + i] = std::string(1, static_cast<char>('A' + i));
        m[SDL_SCANCODE_0] = "Alpha0";
        // SDL places 0 after 9, which is why 0 is set apart: SDL_SCANCODE_1 + 4 becomes Alpha5.
        // The keypad below follows the same order.
        for (int i = 0; i < 9; ++i) m[SDL_SCANCODE_1 + i] = "Alpha" + std::to_string(i + 1);
        for (int i = 0; i < 12; ++i) m[SDL_SCANCODE_F1 + i] = "F" + std::to_string(i + 1);
        m[SDL_SCANCODE_KP_0] = "Keypad0";
        for (int i = 0; i < 9; ++i) m[SDL_SCANCODE_KP_1 + i] = "Keypad" + std::to_string(i + 1);
        const std::pair<int, const char*> named[] = {
            {SDL_SCANCODE_ESCAPE, "Escape"},      {SDL_SCANCODE_SPACE, "Space"},
            {SDL_SCANCODE_RETURN, "Return"},      {SDL_SCANCODE_KP_ENTER, "KeypadEnter"},
            {SDL_SCANCODE_BACKSPACE, "Backspace"}, {SDL_SCANCODE_TAB, "Tab"},
            {SDL_SCANCODE_LSHIFT, "LeftShift"},   {SDL_SCANCODE_RSHIFT, "RightShift"},
            {SDL_SCANCODE_LCTRL, "LeftControl"},  {SDL_SCANCODE_RCTRL, "RightControl"},
            {SDL_SCANCODE_LALT, "LeftAlt"},       {SDL_SCANCODE_RALT, "RightAlt"},
            {SDL_SCANCODE_UP, "UpArrow"},         {SDL_SCANCODE_DOWN, "DownArrow"},
            {SDL_SCANCODE_LEFT, "LeftArrow"},     {SDL_SCANCODE_RIGHT, "RightArrow"},
            {SDL_SCANCODE_DELETE, "Delete"},      {SDL_SCANCODE_INSERT, "Insert"},
            {SDL_SCANCODE_HOME, "Home"},          {SDL_SCANCODE_END, "End"},
            {SDL_SCANCODE_PAGEUP, "PageUp"},      {SDL_SCANCODE_PAGEDOWN, "PageDown"},
            {SDL_SCANCODE_MINUS, "Minus"},        {SDL_SCANCODE_EQUALS, "Equals"},
            {SDL_SCANCODE_COMMA, "Comma"},        {SDL_SCANCODE_PERIOD, "Period"},
            {SDL_SCANCODE_SLASH, "Slash"},        {SDL_SCANCODE_SEMICOLON, "Semicolon"},
            {SDL_SCANCODE_APOSTROPHE, "Quote"},   {SDL_SCANCODE_GRAVE, "BackQuote"},
            {SDL_SCANCODE_LEFTBRACKET, "LeftBracket"}, {SDL_SCANCODE_RIGHTBRACKET, "RightBracket"},
            {SDL_SCANCODE_BACKSLASH, "Backslash"}, {SDL_SCANCODE_AC_BACK, "Escape"},  // Android back key
        };
        // Two scancodes carry the name Escape, so a name does not always lead back to one key.
        for (const auto& [code, name] : named) m[code] = name;
        return m;
    }();
    return names;
}

// These names end up in the controller's button lists, and PollEvents looks up "A" among them for
// fire. A null result makes the caller skip the button.
const char* ButtonName(int button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A: return "A";
        case SDL_CONTROLLER_BUTTON_B: return "B";
        case SDL_CONTROLLER_BUTTON_X: return "X";
        case SDL_CONTROLLER_BUTTON_Y: return "Y";
        case SDL_CONTROLLER_BUTTON_BACK: return "Back";
        case SDL_CONTROLLER_BUTTON_GUIDE: return "Guide";
        case SDL_CONTROLLER_BUTTON_START: return "Start";
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: return "LeftStick";
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return "RightStick";
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return "LeftShoulder";
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return "RightShoulder";
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return "DPadUp";
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return "DPadDown";
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return "DPadLeft";
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return "DPadRight";
        default: return nullptr;
    }
}

float Axis(SDL_GameController* c, SDL_GameControllerAxis axis) {
    float v = static_cast<float>(SDL_GameControllerGetAxis(c, axis));
    // SDL's range is -32768 to 32767, so the lowest value would come out just below -1 without the
    // limit.
    return std::max(-1.0f, v / 32767.0f);
}

// The order differs from SDL's, where middle comes before right. Further buttons give -1, which
// press ignores.
int MouseIndex(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}

}  // namespace

// Owns the SDL handles. Null means not created, which the destructor depends on when Create gives
// up halfway.
struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    SDL_GameController* controller = nullptr;
    // The instance id, which removal and button events carry; the event for an added device
    // carries a device index instead. -1 stands for no controller.
    SDL_JoystickID controllerId = -1;
    bool controllersReady = false;
    // Tells whether finger holds a current id, since 0 could itself be a finger's id.
    bool fingerActive = false;
    SDL_FingerID finger = 0;
};

Window::Window() : impl_(std::make_unique<Impl>()) {}

// Releases in reverse order: the controller before its subsystem, the context before its window,
// and video last.
Window::~Window() {
    if (impl_->controller) SDL_GameControllerClose(impl_->controller);
    if (impl_->context) SDL_GL_DeleteContext(impl_->context);
    if (impl_->window) SDL_DestroyWindow(impl_->window);
    if (impl_->controllersReady) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    // Balances the video init in Create, which constructs the Window only after that call has
    // succeeded. SDL counts these calls, so another user of the subsystem keeps it running.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::unique_ptr<Window> Window::Create(const WindowOptions& options, std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<Window> {
        // Evaluated before the half-built Window is destroyed, so SDL_GetError still describes the
        // step that failed rather than the cleanup.
        if (error) *error = why + ": " + SDL_GetError();
        return nullptr;
    };
    // Touch is handled as the pointer below; SDL's own touch-to-mouse copies would double it.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("SDL video init failed");
    // From here on an early return destroys w and with it whatever has been created so far.
    std::unique_ptr<Window> w(new Window());
    // Controllers are optional: a failure is only remembered, so that the destructor does not quit
    // a subsystem that never started.
    w->impl_->controllersReady = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;

#ifdef __EMSCRIPTEN__
    // The browser's WebGL 2 is OpenGL ES 3.0.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
    // SDL reads these attributes when it creates the window and the context, so they have to be
    // set before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | (options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    w->impl_->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        options.width, options.height, flags);
    if (!w->impl_->window) return fail("cannot create the window");
    w->impl_->context = SDL_GL_CreateContext(w->impl_->window);
    if (!w->impl_->context) return fail("cannot create an OpenGL context");
    SDL_GL_MakeCurrent(w->impl_->window, w->impl_->context);
    // The swap interval belongs to the current context, hence after SDL_GL_MakeCurrent.
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
    // Gives the snapshot a valid size before the first PollEvents.
    w->input_.width = w->width();
    w->input_.height = w->height();
    return w;
}

// Measured in pixels of the GL drawable. Pointer and touch positions use the window size instead,
// which can be smaller on a high-density display.
int Window::width() const {
    int wpx = 0, hpx = 0;
    SDL_GL_GetDrawableSize(impl_->window, &wpx, &hpx);
    return wpx;
}

int Window::height() const {
    int wpx = 0, hpx = 0;
    SDL_GL_GetDrawableSize(impl_->window, &wpx, &hpx);
    return hpx;
}

bool Window::fullscreen() const {
    // SDL's desktop fullscreen flag contains the bit of plain fullscreen, so this is true in
    // either mode.
    return (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void Window::SetFullscreen(bool on) { SDL_SetWindowFullscreen(impl_->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0); }

void Window::SetTitle(const std::string& title) { SDL_SetWindowTitle(impl_->window, title.c_str()); }

// SDL keeps cursor visibility, like the relative mouse mode below, for the whole program rather
// than for one window.
void Window::SetCursorVisible(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

void Window::SetRelativeMouse(bool on) { SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE); }

void Window::SwapBuffers() { SDL_GL_SwapWindow(impl_->window); }

bool Window::SaveScreenshot(const std::string& path) const { return Screenshot::Save(path, width(), height()); }

std::string Window::KeyName(int sdlScancode) {
    // Uses find because the shared map is const and must not gain entries; an unknown scancode
    // gives an empty string.
    auto it = KeyNames().find(sdlScancode);
    return it == KeyNames().end() ? std::string() : it->second;
}

// Meant to run once per frame, since each call discards the previous presses and motion. The
// returned reference is to input_ itself, so the next call changes what the caller sees through
// it; copy what must last longer.
const InputEvents& Window::PollEvents() {
    InputEvents& in = input_;
    in.mouseDeltaX = in.mouseDeltaY = in.wheelX = in.wheelY = 0;
    for (int i = 0; i < 3; ++i) in.mouseDown[i] = in.mouseUp[i] = 0;
    in.keysDown.clear();
    in.keysUp.clear();
    in.controller.buttonsDown.clear();
    in.controller.buttonsUp.clear();
    in.quitRequested = false;
    in.resized = false;
    in.textInput.clear();
    // Lifted fingers were reported once; the others start the frame without motion.
    in.touches.erase(std::remove_if(in.touches.begin(), in.touches.end(), [](const TouchPoint& t) { return t.ended; }),
                     in.touches.end());
    for (TouchPoint& t : in.touches) {
        t.deltaX = t.deltaY = 0;
        t.began = false;
    }

    int winW = 0, winH = 0;
    // Mouse events come in these units, and the height is needed to turn y upwards.
    SDL_GetWindowSize(impl_->window, &winW, &winH);
    auto press = [&](int button, bool down) {
        // A button of -1 would index in front of the arrays.
        if (button < 0) return;
        if (down) {
            // Presses and releases are counted, so a click that starts and ends within one call
            // shows as one of each, although mouseHeld is false afterwards.
            ++in.mouseDown[button];
        } else {
            ++in.mouseUp[button];
        }
        in.mouseHeld[button] = down;
    };

    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: in.quitRequested = true; break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    in.resized = true;
                    // Read again so that events later in the same queue are converted with the new
                    // size.
                    SDL_GetWindowSize(impl_->window, &winW, &winH);
                }
                break;
            case SDL_MOUSEMOTION:
                // Skips mouse events that SDL derived from a touch, since the finger cases below
                // move the pointer themselves.
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                in.mouseX = static_cast<float>(e.motion.x);
                // SDL measures y from the top, this snapshot from the bottom: in a window 720
                // high, 20 becomes 700. The vertical motion is subtracted for the same reason.
                in.mouseY = static_cast<float>(winH - e.motion.y);
                // Added up, because several motion events can arrive within one call.
                in.mouseDeltaX += static_cast<float>(e.motion.xrel);
                in.mouseDeltaY -= static_cast<float>(e.motion.yrel);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID) break;
                in.mouseX = static_cast<float>(e.button.x);
                in.mouseY = static_cast<float>(winH - e.button.y);
                press(MouseIndex(e.button.button), e.type == SDL_MOUSEBUTTONDOWN);
                break;
            case SDL_MOUSEWHEEL: {
                // SDL reverses the signs when the system's scrolling is flipped; this turns them
                // back, so the same values mean the same direction everywhere.
                float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
                in.wheelX += flip * static_cast<float>(e.wheel.x);
                in.wheelY += flip * static_cast<float>(e.wheel.y);
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                // A key held down makes the system send further key-down events; without this,
                // each would count as a new press.
                if (e.key.repeat) break;
                std::string name = KeyName(e.key.keysym.scancode);
                // Keys missing from KeyNames leave no trace in the lists.
                if (name.empty()) break;
                if (e.type == SDL_KEYDOWN) {
                    in.keysDown.push_back(name);
                    in.keysHeld.insert(name);
                } else {
                    in.keysUp.push_back(name);
                    in.keysHeld.erase(name);
                }
                break;
            }
            case SDL_TEXTINPUT: in.textInput += e.text.text; break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                {
                    const long long id = static_cast<long long>(e.tfinger.fingerId);
                    // An ended touch no longer matches, so a finger id reused within the same call
                    // gets an entry of its own and the earlier lift stays visible.
                    auto it = std::find_if(in.touches.begin(), in.touches.end(),
                                           [id](const TouchPoint& t) { return t.id == id && !t.ended; });
                    if (e.type == SDL_FINGERDOWN && it == in.touches.end()) {
                        in.touches.push_back(TouchPoint{id, 0, 0, 0, 0, true, false});
                        // push_back can move the vector's storage and invalidate the old iterator,
                        // so it is taken anew.
                        it = in.touches.end() - 1;
                    }
                    // Motion or a lift from a finger that has no entry is ignored.
                    if (it != in.touches.end()) {
                        // Finger positions are fractions of the window: in one of 400 x 800,
                        // (0.25, 0.1) becomes (100, 720), counted from the bottom.
                        it->x = e.tfinger.x * static_cast<float>(winW);
                        it->y = (1.0f - e.tfinger.y) * static_cast<float>(winH);
                        if (e.type == SDL_FINGERMOTION) {
                            it->deltaX += e.tfinger.dx * static_cast<float>(winW);
                            it->deltaY -= e.tfinger.dy * static_cast<float>(winH);
                        }
                        // The entry stays until the next call removes it, so a tap that begins and
                        // ends within one call is still reported.
                        if (e.type == SDL_FINGERUP) it->ended = true;
                    }
                }
                // The touches list above is filled either way; what follows only drives the mouse
                // fields.
                if (!touchAsPointer_) break;
                // The first finger down is the pointer until it lifts; others are ignored.
                if (e.type == SDL_FINGERDOWN && !impl_->fingerActive) {
                    impl_->fingerActive = true;
                    impl_->finger = e.tfinger.fingerId;
                } else if (!impl_->fingerActive || e.tfinger.fingerId != impl_->finger) {
                    // Taken by a second finger, and by motion or a lift while no finger is the
                    // pointer.
                    break;
                }
                float x = e.tfinger.x * static_cast<float>(winW);
                float y = (1.0f - e.tfinger.y) * static_cast<float>(winH);
                if (e.type == SDL_FINGERMOTION) {
                    in.mouseDeltaX += e.tfinger.dx * static_cast<float>(winW);
                    in.mouseDeltaY -= e.tfinger.dy * static_cast<float>(winH);
                }
                in.mouseX = x;
                in.mouseY = y;
                if (e.type == SDL_FINGERDOWN) press(0, true);
                if (e.type == SDL_FINGERUP) {
                    press(0, false);
                    // A finger still resting on the screen does not take over: only a new touch
                    // sets fingerActive again.
                    impl_->fingerActive = false;
                }
                break;
            }
            case SDL_CONTROLLERDEVICEADDED:
                // One controller is used at a time; those added while it is open are left alone.
                if (!impl_->controller) {
                    impl_->controller = SDL_GameControllerOpen(e.cdevice.which);
                    if (impl_->controller)
                        impl_->controllerId = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(impl_->controller));
                }
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                if (impl_->controller && e.cdevice.which == impl_->controllerId) {
                    SDL_GameControllerClose(impl_->controller);
                    impl_->controller = nullptr;
                    impl_->controllerId = -1;
                    // Clears the whole state, so no button stays held and no stick stays tilted
                    // after the controller is gone.
                    in.controller = ControllerState{};
                }
                break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP: {
                // Events from a device other than the opened one are skipped.
                if (e.cbutton.which != impl_->controllerId) break;
                const char* name = ButtonName(e.cbutton.button);
                if (!name) break;
                if (e.type == SDL_CONTROLLERBUTTONDOWN) {
                    // The down and up lists cover this call, while buttonsHeld lasts until the
                    // release.
                    in.controller.buttonsDown.emplace_back(name);
                    in.controller.buttonsHeld.insert(name);
                } else {
                    in.controller.buttonsUp.emplace_back(name);
                    in.controller.buttonsHeld.erase(name);
                }
                break;
            }
            default: break;
        }
    }
    // Axes are read directly instead of through events, after the queue is drained and SDL's
    // values are up to date.
    if (SDL_GameController* c = impl_->controller) {
        ControllerState& s = in.controller;
        s.connected = true;
        s.leftX = Axis(c, SDL_CONTROLLER_AXIS_LEFTX);
        s.leftY = -Axis(c, SDL_CONTROLLER_AXIS_LEFTY);  // SDL's y grows downwards
        s.rightX = Axis(c, SDL_CONTROLLER_AXIS_RIGHTX);
        s.rightY = -Axis(c, SDL_CONTROLLER_AXIS_RIGHTY);
        // Triggers rest at 0 and run to 1; the limit removes a negative reading.
        s.leftTrigger = std::max(0.0f, Axis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
        s.rightTrigger = std::max(0.0f, Axis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
        // Comes after the button events, so it reflects the presses and releases of this call.
        s.fire = s.buttonsHeld.count("A") > 0;
    }
    // Read on each call, so the size is current even without a resize event.
    in.width = width();
    in.height = height();
    return in;
}

}  // namespace kx
