// Recording surface of the immediate-mode GUI.
#include "platform/ui/Gui.h"

#include "platform/scene/Reflection.h"

namespace kx {

namespace {
struct GuiState {
    GUISkin skin;
    Color color = Color::white();
    std::vector<GuiLabel> labels;
    int width = 1280, height = 720;
};
GuiState& G() {
    static GuiState g;
    return g;
}
// The numbers run row by row as row * 3 + column: MiddleRight is 1 * 3 + 2 = 5.
[[maybe_unused]] const bool kAnchors = RegisterEnum<TextAnchor>(
    "TextAnchor", {{"UpperLeft", 0}, {"UpperCenter", 1}, {"UpperRight", 2}, {"MiddleLeft", 3}, {"MiddleCenter", 4},
                   {"MiddleRight", 5}, {"LowerLeft", 6}, {"LowerCenter", 7}, {"LowerRight", 8}});
}  // namespace

void GUI::Label(Rect r, const std::string& text) { Label(r, text, G().skin.label); }

void GUI::Label(Rect r, const std::string& text, const GUIStyle& style) {
    GuiLabel l{r, text, style};
    // The tint is multiplied in when the label is recorded, so later changes to color() leave it
    // alone: text alpha 0.5 under a tint alpha of 0.5 is stored as 0.25. The background is not
    // tinted.
    l.style.normal.textColor = Color(style.normal.textColor.r * G().color.r, style.normal.textColor.g * G().color.g,
                                     style.normal.textColor.b * G().color.b, style.normal.textColor.a * G().color.a);
    G().labels.push_back(std::move(l));
}

GUISkin& GUI::skin() { return G().skin; }
Color& GUI::color() { return G().color; }
// Clears only the labels; skin and tint carry over into the next pass.
void GUI::BeginPass() { G().labels.clear(); }
const std::vector<GuiLabel>& GUI::Labels() { return G().labels; }

int Screen::width() { return G().width; }
int Screen::height() { return G().height; }
void Screen::SetSize(int w, int h) {
    G().width = w;
    G().height = h;
}

}  // namespace kx
