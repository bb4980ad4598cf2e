// Routes the pointer to the user interface: a press and release over a button clicks it, a press
// on a slider drags it. It runs right after input sampling, headless and windowed alike, so the
// autoplay and a person press buttons the same way.
#pragma once
#include "platform/ui/Widgets.h"

namespace kx {

class EventSystem {
public:
    // Reference canvas (1280 x 720) to screen pixels: uniform scale, centred.
    static float CanvasScale();
    static Rect ToScreen(const Rect& reference);
    static Rect ScreenRect(const RectTransform& rt);
    // Screen pixel (origin bottom-left) over a widget's rectangle.
    static bool Contains(const RectTransform& rt, Vector2 screenPoint);
    // The topmost interactable selectable under the pointer, if any.
    static Selectable* Hit(Vector2 screenPoint);
    // Whether any raycast target of the interface lies under a screen point (interactable or not).
    static bool OverUi(Vector2 screenPoint);
    static void Process();
    static void Reset();
    static Selectable* hovered();
    static Selectable* pressed();
    // True when the last press of this frame landed on the interface (game code can ignore it,
    // so a click on a button does not also fire the weapon).
    static bool pointerOverUi();
};

}  // namespace kx
