// Feeds one frame of window events into the input layer: keys by name, the pointer and its
// buttons (touch arrives as the pointer), the mouse motion and wheel axes, and a game controller
// (right stick looks like the mouse, left stick moves, A or the right trigger fires, the left
// trigger scopes, a shoulder button steadies the aim).
#pragma once
#include <set>
#include <string>

#include "platform/render/Window.h"

namespace kx {

class WindowInput {
public:
    // Axis units per pixel of mouse motion and per wheel notch, as the usual engines scale them.
    static constexpr float kMouseAxisPerPixel = 0.1f;
    static constexpr float kWheelAxisPerNotch = 0.1f;
    // A fully deflected right stick turns like this many mouse-axis units per second.
    static constexpr float kStickLookPerSecond = 30.0f;
    static constexpr float kStickDeadZone = 0.15f;
    static constexpr float kTriggerFires = 0.5f;

    // Applies the events; dt (real seconds) scales the stick look. takePointerPresses false
    // leaves the mouse buttons as they are (a full-screen ad holds the pointer).
    void Apply(const InputEvents& events, float dt, bool takePointerPresses = true);

private:
    std::set<std::string> held_;  // keys held after the last Apply
    bool padFire_ = false;
    bool padBack_ = false;
    bool keyboardEscape_ = false;
};

}  // namespace kx
