// The immediate-mode GUI of the GUI pass: labels drawn during OnGUI. Headless runs record them
// into a surface that scripts inspect; the window draws them. Rectangles have a top-left origin.
#pragma once
#include <string>
#include <vector>

#include "platform/math/Math.h"
#include "platform/ui/TextAnchor.h"

namespace kx {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    Rect() = default;
    Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
    bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    bool operator==(const Rect& o) const = default;
};


struct GUIStyleState {
    Color textColor = Color::white();
};
struct GUIStyle {
    int fontSize = 0;  // 0: the default size
    GUIStyleState normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool bold = false;
    Color background = Color(0, 0, 0, 0);  // filled behind the text when not transparent
};
struct GUISkin {
    GUIStyle label;
};

struct GuiLabel {
    Rect rect;
    std::string text;
    GUIStyle style;
};

class GUI {
public:
    static void Label(Rect r, const std::string& text);
    static void Label(Rect r, const std::string& text, const GUIStyle& style);
    static GUISkin& skin();
    static Color& color();  // tint of what follows

    // The surface: cleared at the start of each GUI pass, kept until the next one.
    static void BeginPass();
    static const std::vector<GuiLabel>& Labels();
};

// The screen in pixels (headless: 1280 x 720).
struct Screen {
    static int width();
    static int height();
    static void SetSize(int w, int h);
};

}  // namespace kx
