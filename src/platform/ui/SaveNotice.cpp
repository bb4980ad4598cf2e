// The not-saving notice: a dark red band across the top of the screen.
#include "platform/ui/SaveNotice.h"

#include <algorithm>

#include "platform/store/KeyValueStore.h"
#include "platform/ui/Gui.h"

namespace kx {

std::string SaveNotice::Text() {
    const KeyValueStore& store = KeyValueStore::Current();
    if (store.saving()) return "";
    return "Progress is not being saved: " + store.notSavingReason() + ".";
}

void SaveNotice::Draw() {
    std::string text = Text();
    if (text.empty()) return;
    // Sized from the reference canvas of 1280 x 720, like the rest of the interface.
    const float scale = std::min(static_cast<float>(Screen::width()) / 1280.f, static_cast<float>(Screen::height()) / 720.f);
    const float w = std::min(static_cast<float>(Screen::width()) - 16.f, 820.f * scale);
    const float h = 44.f * scale;
    GUIStyle style;
    style.fontSize = std::max(12, static_cast<int>(22.f * scale));
    style.bold = true;
    style.alignment = TextAnchor::MiddleCenter;
    style.normal.textColor = Color(1, 1, 1, 1);
    style.background = Color(0.62f, 0.06f, 0.04f, 0.92f);
    GUI::Label(Rect((static_cast<float>(Screen::width()) - w) * 0.5f, 8.f * scale, w, h), text, style);
}

}  // namespace kx
