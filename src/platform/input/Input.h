// Input state as behaviours read it: keys, pointer buttons and position, named axes, touches.
// Front ends (the window, the scenario runner, autoplay) write it; the frame samples it.
#pragma once
#include <map>
#include <set>
#include <string>

#include "platform/math/Math.h"

namespace kx {

class Input {
public:
    // --- read by game code ---
    static bool GetKey(const std::string& key);
    static bool GetKeyDown(const std::string& key);  // pressed since the previous frame
    static bool GetKeyUp(const std::string& key);
    static bool anyKeyDown();  // any key or pointer button pressed since the previous frame
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    // Pixels, origin bottom-left.
    static Vector3 mousePosition();
    // "Mouse X", "Mouse Y", "Mouse ScrollWheel", "Horizontal", "Vertical", "Fire1"...; 0 when unset.
    static float GetAxis(const std::string& name);
    static int touchCount();

    // --- written by front ends ---
    static void SetKey(const std::string& key, bool down);
    static void SetMouseButton(int button, bool down);
    static void SetMousePosition(Vector3 pixels);
    // Holds until the end of the next frame, then resets to 0 (as a mouse delta does).
    static void SetAxis(const std::string& name, float value);
    // Kept until changed (stick positions).
    static void SetHeldAxis(const std::string& name, float value);
    static void SetTouchCount(int n);

    // The frame calls these: edges become visible at sampling and are cleared at the frame's end.
    static void Sample();
    static void EndFrame();
    static void Reset();

private:
    struct State {
        std::set<std::string> keys, keysDown, keysUp, pendingDown, pendingUp;
        bool buttons[3] = {false, false, false};
        bool buttonsDown[3] = {false, false, false}, buttonsUp[3] = {false, false, false};
        bool pendingButtonDown[3] = {false, false, false}, pendingButtonUp[3] = {false, false, false};
        Vector3 mouse{0, 0, 0};
        std::map<std::string, float> axes, pendingAxes, heldAxes;
        int touches = 0;
    };
    static State& S();
};

}  // namespace kx
