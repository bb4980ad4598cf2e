// Several fingers on a touch screen as the game's pointer and its look, so one thumb turns the
// view while the other presses FIRE. A finger that lands on the interface is the pointer (button 0
// at its position) until it lifts; a finger that lands on the view only looks around (the oldest
// such finger turns the view) and never presses, so touching to aim does not also shoot.
#pragma once
#include <functional>
#include <vector>

#include "platform/render/Window.h"

namespace kx {

class TouchRouter {
public:
    // Whether a screen point (pixels, origin bottom-left) lies on the interface.
    using OverUi = std::function<bool(float x, float y)>;

    // Adds the fingers of events.touches to its pointer fields (position, button 0 edges and
    // held state, motion deltas); mouse input already there is kept.
    void Route(InputEvents& events, const OverUi& overUi);

    // Fingers down after the last Route.
    int fingerCount() const { return static_cast<int>(fingers_.size()); }
    bool pointerHeld() const { return hasPointer_; }

private:
    struct Finger {
        long long id;
        bool onUi;
    };
    std::vector<Finger> fingers_;  // in the order they touched
    bool hasPointer_ = false;
    long long pointer_ = 0;  // id of the finger that holds the pointer, when hasPointer_
};

}  // namespace kx
