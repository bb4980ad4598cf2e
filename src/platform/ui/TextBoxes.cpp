// Text boxes: walks the interface the way the renderer draws it (canvas order, then hierarchy
// order; buttons that cannot be pressed draw at half opacity) and lays every text out with the
// same rules, so a box is where the glyphs really are.
#include "platform/ui/TextBoxes.h"

#include <algorithm>

#include "platform/scene/Scene.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Gui.h"
#include "platform/ui/TrueTypeFont.h"

namespace kx {

namespace {

constexpr float kDisabledAlpha = 0.5f;  // as the renderer dims a button that cannot be pressed
constexpr float kOpaque = 0.9f;         // a cover at least this opaque hides what is under it
constexpr float kGuiFontSize = 16;

struct Item {
    SceneObject* object;
    RectTransform* rect;
    int canvasOrder;
    int index;
    float alpha;
};

void Collect(SceneObject* o, int canvasOrder, bool underCanvas, float alpha, int& counter,
             std::vector<Item>& out) {
    if (!o->activeInHierarchy()) return;
    if (auto* canvas = o->GetComponent<Canvas>(); canvas && canvas->enabled()) {
        canvasOrder = canvas->sortingOrder;
        underCanvas = true;
    }
    if (auto* b = o->GetComponent<Button>(); b && b->enabled() && !b->interactable) alpha *= kDisabledAlpha;
    if (underCanvas)
        if (auto* rt = o->GetComponent<RectTransform>())
            out.push_back({o, rt, canvasOrder, counter++, alpha});
    for (auto& child : o->children()) Collect(child.get(), canvasOrder, underCanvas, alpha, counter, out);
}

std::vector<Item> DrawOrder() {
    std::vector<Item> items;
    int counter = 0;
    for (auto& root : World::Current().roots()) Collect(root.get(), 0, false, 1, counter, items);
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        return a.canvasOrder != b.canvasOrder ? a.canvasOrder < b.canvasOrder : a.index < b.index;
    });
    return items;
}

std::string PathOf(SceneObject* o) {
    std::string path;
    for (; o; o = o->parent()) path = "/" + o->name() + path;
    return path;
}

UiRect DrawRect(const Rect& screen) {
    return UiRect{screen.x, static_cast<float>(Screen::height()) - screen.y - screen.height, screen.width,
                  screen.height};
}

// The glyphs' bounding box; false when nothing is drawn.
bool Ink(const std::string& text, TextStyle style, const UiRect& rect, UiRect* ink) {
    TrueTypeFont* font = TrueTypeFont::Default(style.font);
    if (!font || text.empty()) return false;
    style.wrap = TextLayout::Wraps(text, style, rect);
    TextLayout layout = TextLayout::Build(font, text, style, rect);
    if (layout.glyphs.empty()) return false;
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (const auto& g : layout.glyphs) {
        x0 = std::min(x0, g.x0);
        y0 = std::min(y0, g.y0);
        x1 = std::max(x1, g.x1);
        y1 = std::max(y1, g.y1);
    }
    *ink = UiRect{x0, y0, x1 - x0, y1 - y0};
    return true;
}

bool Intersect(const UiRect& a, const UiRect& b, UiRect* out) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    if (x1 <= x0 || y1 <= y0) return false;
    if (out) *out = UiRect{x0, y0, x1 - x0, y1 - y0};
    return true;
}

bool Covers(const UiRect& cover, const UiRect& r) {
    return cover.x <= r.x && cover.y <= r.y && cover.x + cover.width >= r.x + r.width &&
           cover.y + cover.height >= r.y + r.height;
}

// An opaque picture or panel: its drawing order and screen rectangle.
struct Cover {
    int order;
    UiRect rect;
};

}  // namespace

namespace {
void Gather(std::vector<TextBox>* texts, std::vector<Cover>* covers) {
    const float scale = EventSystem::CanvasScale();
    int order = 0;
    for (const Item& item : DrawOrder()) {
        const UiRect rect = DrawRect(EventSystem::ScreenRect(*item.rect));
        for (auto& owned : item.object->components()) {
            Component* c = owned.get();
            if (!c->enabled()) continue;
            auto* g = dynamic_cast<Graphic*>(c);
            if (!g) continue;
            const float alpha = g->color.a * item.alpha;
            if (alpha <= 0) continue;
            if (auto* t = dynamic_cast<Text*>(g)) {
                TextStyle style;
                style.font = t->bold ? FontStyle::Bold : FontStyle::Regular;
                style.size = static_cast<float>(t->fontSize) * scale;
                style.alignment = t->alignment;
                UiRect ink;
                if (texts && Ink(t->text, style, rect, &ink))
                    texts->push_back({PathOf(item.object), t->text, ink, order});
            } else if (covers && alpha >= kOpaque) {
                auto* raw = dynamic_cast<RawImage*>(g);
                auto* image = dynamic_cast<Image*>(g);
                // A filled image covers only part of itself; a picture without a texture still draws.
                if (raw || (image && (!image->filled || image->fillAmount >= 1)))
                    covers->push_back({order, rect});
            }
            ++order;
        }
    }
    for (const GuiLabel& label : GUI::Labels()) {
        TextStyle style;
        style.font = label.style.bold ? FontStyle::Bold : FontStyle::Regular;
        style.size = label.style.fontSize > 0 ? static_cast<float>(label.style.fontSize) : kGuiFontSize;
        style.alignment = label.style.alignment;
        UiRect ink;
        if (texts && Ink(label.text, style,
                         UiRect{label.rect.x, label.rect.y, label.rect.width, label.rect.height}, &ink))
            texts->push_back({"GUI", label.text, ink, order});
        ++order;
    }
}
}  // namespace

std::vector<TextBox> VisibleTextBoxes() {
    std::vector<TextBox> texts;
    Gather(&texts, nullptr);
    return texts;
}

std::vector<TextOverlap> OverlappingTextBoxes() {
    std::vector<TextBox> texts;
    std::vector<Cover> covers;
    Gather(&texts, &covers);
    std::vector<TextOverlap> found;
    for (size_t i = 0; i < texts.size(); ++i)
        for (size_t j = i + 1; j < texts.size(); ++j) {
            UiRect both;
            if (!Intersect(texts[i].ink, texts[j].ink, &both)) continue;
            // Drawn after the lower text (between the two, or over both), a cover hides the collision.
            bool hidden = std::any_of(covers.begin(), covers.end(), [&](const Cover& c) {
                return c.order > texts[i].order && Covers(c.rect, both);
            });
            if (!hidden) found.push_back({texts[i], texts[j]});
        }
    return found;
}

}  // namespace kx
