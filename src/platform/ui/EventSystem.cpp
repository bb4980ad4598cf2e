// Pointer routing over canvases, topmost first (canvas sorting order, then hierarchy order).
#include "platform/ui/EventSystem.h"

#include <algorithm>

#include "platform/input/Input.h"

namespace kx {

namespace {
struct EventState {
    Ref<Selectable> hovered, pressed;
    bool overUi = false;
};
EventState& E() {
    static EventState e;
    return e;
}

struct Candidate {
    RectTransform* rt;
    int order;
    int index;
};

// Appends raycast targets parent first, so a child gets a higher index than its parent and lies
// above it. canvasOrder is passed by value, so a nested enabled canvas changes the order for its
// own subtree only.
void Collect(SceneObject* o, int canvasOrder, std::vector<Candidate>& out, int& counter) {
    if (!o->activeInHierarchy()) return;
    if (auto* c = o->GetComponent<Canvas>(); c && c->enabled()) canvasOrder = c->sortingOrder;
    if (auto* rt = o->GetComponent<RectTransform>()) {
        auto* g = o->GetComponent<Graphic>();
        auto* s = o->GetComponent<Selectable>();
        if ((g && g->enabled() && g->raycastTarget) || (s && s->enabled())) out.push_back({rt, canvasOrder, counter++});
    }
    for (auto& ch : o->children()) Collect(ch.get(), canvasOrder, out, counter);
}

bool UnderCanvas(SceneObject* o) {
    for (SceneObject* p = o; p; p = p->parent())
        if (p->GetComponent<Canvas>()) return true;
    return false;
}
}  // namespace

float EventSystem::CanvasScale() {
    return std::min(Screen::width() / kReferenceWidth, Screen::height() / kReferenceHeight);
}

// The spare space is split evenly: a 1600 x 720 screen has scale min(1.25, 1) = 1, and the 320
// pixels left over give ox = 160.
Rect EventSystem::ToScreen(const Rect& r) {
    float s = CanvasScale();
    float ox = (Screen::width() - kReferenceWidth * s) * 0.5f;
    float oy = (Screen::height() - kReferenceHeight * s) * 0.5f;
    return Rect(ox + r.x * s, oy + r.y * s, r.width * s, r.height * s);
}

Rect EventSystem::ScreenRect(const RectTransform& rt) { return ToScreen(rt.ReferenceRect()); }

bool EventSystem::Contains(const RectTransform& rt, Vector2 p) {
    Rect r = ScreenRect(rt);
    return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
}

// Raises overUi on a hit but never lowers it, so a caller that reads the flag clears it first.
Selectable* EventSystem::Hit(Vector2 p) {
    std::vector<Candidate> all;
    int counter = 0;
    for (auto& root : World::Current().roots()) Collect(root.get(), 0, all, counter);
    std::stable_sort(all.begin(), all.end(), [](const Candidate& a, const Candidate& b) {
        return a.order != b.order ? a.order < b.order : a.index < b.index;
    });
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if (!UnderCanvas(it->rt->gameObject()) || !Contains(*it->rt, p)) continue;
        // The topmost target takes the press; it goes to the selectable it belongs to, if any.
        E().overUi = true;
        auto* s = it->rt->gameObject()->GetComponentInParent<Selectable>();
        // A plain graphic or a non-interactable selectable yields null, yet still blocks what lies
        // beneath it.
        return s && s->IsInteractable() ? s : nullptr;
    }
    return nullptr;
}

// Borrows overUi for the query and puts it back, so asking about another point leaves
// pointerOverUi() unchanged.
bool EventSystem::OverUi(Vector2 p) {
    auto& e = E();
    const bool before = e.overUi;
    e.overUi = false;
    Hit(p);
    const bool over = e.overUi;
    e.overUi = before;
    return over;
}

void EventSystem::Process() {
    auto& e = E();
    Vector3 m = Input::mousePosition();
    Vector2 p(m.x, m.y);
    e.overUi = false;
    e.hovered = Hit(p);
    bool overUi = e.overUi;
    if (Input::GetMouseButtonDown(0)) e.pressed = e.hovered;
    // The drag follows the pressed slider, not the hovered one, so it continues when the pointer
    // leaves the rectangle, with t held within 0 to 1. With r.x 400, width 200 and p.x 450, t is
    // 0.25, which sets a 0 to 10 slider to 2.5.
    if (auto* slider = dynamic_cast<Slider*>(e.pressed.get()); slider && Input::GetMouseButton(0)) {
        if (auto* rt = slider->GetComponent<RectTransform>()) {
            Rect r = ScreenRect(*rt);
            float t = r.width > 0 ? Mathf::Clamp01((p.x - r.x) / r.width) : 0;
            slider->SetValue(slider->minValue + t * (slider->maxValue - slider->minValue));
        }
    }
    if (Input::GetMouseButtonUp(0)) {
        Selectable* pressedNow = e.pressed.get();
        // Cleared before Click, so a handler already sees no pressed widget. Releasing anywhere
        // but over the pressed button clicks nothing.
        e.pressed = nullptr;
        if (auto* b = dynamic_cast<Button*>(pressedNow); b && b == e.hovered.get()) b->Click();
    }
    // A press that began on a widget keeps the flag up after the pointer slides off; on release
    // pressed is already null and only the hit test counts.
    e.overUi = overUi || e.pressed;
}

void EventSystem::Reset() { E() = EventState{}; }
Selectable* EventSystem::hovered() { return E().hovered.get(); }
Selectable* EventSystem::pressed() { return E().pressed.get(); }
bool EventSystem::pointerOverUi() { return E().overUi; }

}  // namespace kx
