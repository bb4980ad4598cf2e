// Window events to input state; the edges of a press and release inside one frame both survive.
#include "platform/input/WindowInput.h"

#include <algorithm>
#include <cmath>

#include "platform/input/Input.h"

namespace kx {

namespace {

float DeadZone(float v) { return std::fabs(v) < WindowInput::kStickDeadZone ? 0.0f : v; }

float KeyAxis(const InputEvents& e, const char* negA, const char* negB, const char* posA, const char* posB) {
    float v = 0;
    if (e.keysHeld.count(negA) || e.keysHeld.count(negB)) v -= 1;
    if (e.keysHeld.count(posA) || e.keysHeld.count(posB)) v += 1;
    return v;
}

}  // namespace

void WindowInput::Apply(const InputEvents& e, float dt, bool takePointerPresses) {
    // Keys: a key pressed and released within the frame still shows both edges.
    for (const std::string& k : e.keysDown) {
        if (k == "Escape") keyboardEscape_ = true;
        Input::SetKey(k, true);
    }
    for (const std::string& k : e.keysUp) {
        if (k == "Escape") keyboardEscape_ = false;
        if (k != "Escape" || !padBack_) Input::SetKey(k, false);
    }
    for (const std::string& k : e.keysHeld) Input::SetKey(k, true);
    // A key that stopped being held without its release (focus lost) is released too.
    for (const std::string& k : held_)
        if (!e.keysHeld.count(k) && (k != "Escape" || !padBack_)) Input::SetKey(k, false);
    held_ = e.keysHeld;

    // The controller's Back button is the back key too.
    const bool padBack = e.controller.connected && e.controller.buttonsHeld.count("Back") > 0;
    if (padBack != padBack_) {
        padBack_ = padBack;
        if (padBack) Input::SetKey("Escape", true);
        else if (!keyboardEscape_ && !e.keysHeld.count("Escape")) Input::SetKey("Escape", false);
    }

    Input::SetMousePosition(Vector3(e.mouseX, e.mouseY, 0));
    const bool padFire = e.controller.connected &&
                         (e.controller.fire || e.controller.rightTrigger >= kTriggerFires);
    if (takePointerPresses) {
        for (int b = 0; b < 3; ++b) {
            const bool held = e.mouseHeld[b];
            if (held) {
                if (e.mouseUp[b] > 0) Input::SetMouseButton(b, false);  // released, then pressed again
                Input::SetMouseButton(b, true);
            } else {
                if (e.mouseDown[b] > 0) Input::SetMouseButton(b, true);  // a click inside one frame
                if (b != 0 || !padFire) Input::SetMouseButton(b, false);
            }
        }
        if (padFire != padFire_ && !e.mouseHeld[0]) Input::SetMouseButton(0, padFire);
    } else {
        for (int b = 0; b < 3; ++b) Input::SetMouseButton(b, false);
    }
    padFire_ = padFire;

    float lookX = e.mouseDeltaX * kMouseAxisPerPixel, lookY = e.mouseDeltaY * kMouseAxisPerPixel;
    float moveX = KeyAxis(e, "A", "LeftArrow", "D", "RightArrow");
    float moveY = KeyAxis(e, "S", "DownArrow", "W", "UpArrow");
    float fire = 0;
    if (e.controller.connected) {
        lookX += DeadZone(e.controller.rightX) * kStickLookPerSecond * dt;
        lookY += DeadZone(e.controller.rightY) * kStickLookPerSecond * dt;
        moveX += DeadZone(e.controller.leftX);
        moveY += DeadZone(e.controller.leftY);
        fire = std::max(e.controller.fire ? 1.0f : 0.0f, e.controller.rightTrigger);
    }
    Input::SetAxis("Mouse X", lookX);
    Input::SetAxis("Mouse Y", lookY);
    Input::SetAxis("Mouse ScrollWheel", e.wheelY * kWheelAxisPerNotch);
    Input::SetHeldAxis("Horizontal", std::clamp(moveX, -1.0f, 1.0f));
    Input::SetHeldAxis("Vertical", std::clamp(moveY, -1.0f, 1.0f));
    Input::SetHeldAxis("Fire1", fire);
    // The left trigger looks through the scope; a shoulder button holds the breath.
    const bool pad = e.controller.connected;
    Input::SetHeldAxis("Fire2", pad ? e.controller.leftTrigger : 0.0f);
    Input::SetHeldAxis("Steady", pad && (e.controller.buttonsHeld.count("LeftShoulder") ||
                                         e.controller.buttonsHeld.count("RightShoulder"))
                                     ? 1.0f
                                     : 0.0f);
}

}  // namespace kx
