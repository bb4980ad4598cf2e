// Touch routing: fingers classified where they land, the pointer held by one interface finger.
#include "platform/input/TouchRouter.h"

#include <algorithm>

namespace kx {

void TouchRouter::Route(InputEvents& e, const OverUi& overUi) {
    for (const TouchPoint& t : e.touches) {
        auto it = std::find_if(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.id == t.id; });
        if (it == fingers_.end()) {
            if (!t.began && t.ended) continue;  // lifted before we ever saw it land
            const bool onUi = overUi && overUi(t.x, t.y);
            fingers_.push_back(Finger{t.id, onUi});
            it = fingers_.end() - 1;
            // A second interface finger while one holds the pointer waits: one press at a time.
            if (onUi && !hasPointer_) {
                hasPointer_ = true;
                pointer_ = t.id;
                e.mouseX = t.x;
                e.mouseY = t.y;
                ++e.mouseDown[0];
                e.mouseHeld[0] = true;
            }
        }
        if (hasPointer_ && t.id == pointer_) {
            e.mouseX = t.x;
            e.mouseY = t.y;
        }
    }
    // The oldest finger on the view turns it; the others rest (a thumb on FIRE jitters).
    auto look = std::find_if(fingers_.begin(), fingers_.end(), [](const Finger& f) { return !f.onUi; });
    if (look != fingers_.end()) {
        for (const TouchPoint& t : e.touches)
            if (t.id == look->id) {
                e.mouseDeltaX += t.deltaX;
                e.mouseDeltaY += t.deltaY;
            }
    }
    for (const TouchPoint& t : e.touches) {
        if (!t.ended) continue;
        if (hasPointer_ && t.id == pointer_) {
            hasPointer_ = false;
            ++e.mouseUp[0];
            e.mouseHeld[0] = false;
        }
        fingers_.erase(std::remove_if(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.id == t.id; }),
                       fingers_.end());
    }
    if (hasPointer_) e.mouseHeld[0] = true;
}

}  // namespace kx
