// Input state with per-frame edges.
#include "platform/input/Input.h"

namespace kx {

// Holds all input in one process-wide state, built on first use. Key and button edges and SetAxis
// values wait in pending fields until Sample publishes them, and EndFrame clears them, so getters
// see them only between those two calls. Held keys and buttons, pointer position, held axes and
// touches change at once.
Input::State& Input::S() {
    static State s;
    return s;
}

bool Input::GetKey(const std::string& key) { return S().keys.count(key) > 0; }
bool Input::GetKeyDown(const std::string& key) { return S().keysDown.count(key) > 0; }
bool Input::GetKeyUp(const std::string& key) { return S().keysUp.count(key) > 0; }
bool Input::anyKeyDown() {
    auto& s = S();
    return !s.keysDown.empty() || s.buttonsDown[0] || s.buttonsDown[1] || s.buttonsDown[2];
}
// The range test runs first, so -1 or 3 reads as not pressed instead of indexing past the array.
bool Input::GetMouseButton(int b) { return b >= 0 && b < 3 && S().buttons[b]; }
bool Input::GetMouseButtonDown(int b) { return b >= 0 && b < 3 && S().buttonsDown[b]; }
bool Input::GetMouseButtonUp(int b) { return b >= 0 && b < 3 && S().buttonsUp[b]; }
Vector3 Input::mousePosition() { return S().mouse; }
int Input::touchCount() { return S().touches; }

// Sums both sources: 0.2 sampled plus 0.5 held gives 0.7.
float Input::GetAxis(const std::string& name) {
    auto& s = S();
    float v = 0;
    if (auto it = s.axes.find(name); it != s.axes.end()) v += it->second;
    if (auto it = s.heldAxes.find(name); it != s.heldAxes.end()) v += it->second;
    return v;
}

void Input::SetKey(const std::string& key, bool down) {
    auto& s = S();
    bool was = s.keys.count(key) > 0;
    // Repeated reports add no edge; a press and release before one Sample leave both edges
    // pending.
    if (down == was) return;
    if (down) {
        s.keys.insert(key);
        s.pendingDown.insert(key);
    } else {
        s.keys.erase(key);
        s.pendingUp.insert(key);
    }
}

void Input::SetMouseButton(int b, bool down) {
    if (b < 0 || b >= 3) return;
    auto& s = S();
    if (s.buttons[b] == down) return;
    s.buttons[b] = down;
    (down ? s.pendingButtonDown : s.pendingButtonUp)[b] = true;
}

void Input::SetMousePosition(Vector3 p) { S().mouse = p; }
// Overwrites: 0.2 then 0.3 before a Sample gives 0.3.
void Input::SetAxis(const std::string& name, float v) { S().pendingAxes[name] = v; }
void Input::SetHeldAxis(const std::string& name, float v) { S().heldAxes[name] = v; }
void Input::SetTouchCount(int n) { S().touches = n; }

void Input::Sample() {
    auto& s = S();
    s.keysDown.swap(s.pendingDown);
    // Drops the old edges the swap brought back, which would otherwise reappear next Sample.
    s.pendingDown.clear();
    s.keysUp.swap(s.pendingUp);
    s.pendingUp.clear();
    for (int b = 0; b < 3; ++b) {
        s.buttonsDown[b] = s.pendingButtonDown[b];
        s.buttonsUp[b] = s.pendingButtonUp[b];
        s.pendingButtonDown[b] = s.pendingButtonUp[b] = false;
    }
    s.axes.swap(s.pendingAxes);
    s.pendingAxes.clear();
}

// Pending input survives for the next Sample.
void Input::EndFrame() {
    auto& s = S();
    s.keysDown.clear();
    s.keysUp.clear();
    for (int b = 0; b < 3; ++b) s.buttonsDown[b] = s.buttonsUp[b] = false;
    s.axes.clear();
}

void Input::Reset() { S() = State{}; }

}  // namespace kx
