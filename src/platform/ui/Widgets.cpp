// Widget behaviour and registration.
#include "platform/ui/Widgets.h"

#include <cmath>

namespace kx {

namespace {
// Resolves widget rectangles from their anchors, gates clicks and slider changes, and describes
// the widgets' fields to the type registry. A rectangle is worked out on demand by walking up the
// parents, so no layout is cached here. Both slider setters pass through Clamp before value_
// changes, and only SetValue raises the event.
[[maybe_unused]] const bool kFill =
    RegisterEnum<FillMethod>("FillMethod", {{"Horizontal", 0}, {"Vertical", 1}, {"Radial360", 2}});
}

Rect RectTransform::ReferenceRect() const {
    Rect parentRect(0, 0, kReferenceWidth, kReferenceHeight);
    SceneObject* p = gameObject() ? gameObject()->parent() : nullptr;
    // The parent's own rectangle counts only when the parent has a RectTransform and no Canvas.
    // Otherwise the full 1280 x 720 reference stays in place, which also ends the recursion.
    if (p && !p->GetComponent<Canvas>())
        if (auto* prt = p->GetComponent<RectTransform>()) parentRect = prt->ReferenceRect();
    float minX = parentRect.x + anchorMin.x * parentRect.width;
    float maxX = parentRect.x + anchorMax.x * parentRect.width;
    float minY = parentRect.y + anchorMin.y * parentRect.height;
    float maxY = parentRect.y + anchorMax.y * parentRect.height;
    // sizeDelta adds to the anchor span. With both anchors at 0.5 the span is 0 and sizeDelta is
    // the size itself; anchors 0 and 1 under the canvas with sizeDelta.x -40 give 1280 - 40 =
    // 1240.
    float w = (maxX - minX) + sizeDelta.x;
    float h = (maxY - minY) + sizeDelta.y;
    // The pivot selects a point in the anchor span and the same fraction of the widget is laid on
    // it. With the default fields under the canvas, px is 640 and w is 100, so the left edge is
    // 640 - 50 = 590.
    float px = minX + (maxX - minX) * pivot.x + anchoredPosition.x;
    float py = minY + (maxY - minY) * pivot.y + anchoredPosition.y;
    return Rect(px - pivot.x * w, py - pivot.y * h, w, h);
}

void RectTransform::Reflect(TypeBuilder<RectTransform>& t) {
    t.field("anchorMin", &RectTransform::anchorMin)
        .field("anchorMax", &RectTransform::anchorMax)
        .field("anchoredPosition", &RectTransform::anchoredPosition)
        .field("sizeDelta", &RectTransform::sizeDelta)
        .field("pivot", &RectTransform::pivot);
}

void Text::Reflect(TypeBuilder<Text>& t) {
    t.field("text", &Text::text)
        .field("fontSize", &Text::fontSize)
        .field("alignment", &Text::alignment)
        .field("bold", &Text::bold)
        .field("outline", &Text::outline)
        .field("outlineColor", &Text::outlineColor);
}

void Image::Reflect(TypeBuilder<Image>& t) {
    // Writes go through SetFillAmount, so a value of 1.5 read from data is held as 1.
    t.property("fillAmount", [](Image& i) { return i.fillAmount; }, [](Image& i, float v) { i.SetFillAmount(v); })
        .field("filled", &Image::filled)
        .field("fillMethod", &Image::fillMethod)
        .field("sprite", &Image::sprite);
}

void RawImage::Reflect(TypeBuilder<RawImage>& t) { t.field("texture", &RawImage::texture); }

bool Button::Click() {
    if (!IsInteractable()) return false;
    onClick.Invoke();
    return true;
}

void Button::Reflect(TypeBuilder<Button>& t) { t.field("onClick", &Button::onClick).method("Click", &Button::Click); }

float Slider::Clamp(float v) const {
    // Ordering the bounds first keeps a reversed range usable: minValue 10 and maxValue 0 still
    // accept 0 to 10.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = v < lo ? lo : (v > hi ? hi : v);
    return wholeNumbers ? std::round(v) : v;
}

void Slider::SetValue(float v) {
    float c = Clamp(v);
    // The comparison uses the clamped value, so pushing a 0 to 1 slider that stands at 1 up to 5
    // raises nothing.
    if (c == value_) return;
    // Stored before the event, so a handler that reads value() sees the new number, and one that
    // sets the same number again stops at the check above.
    value_ = c;
    onValueChanged.Invoke(json(value_));
}

void Slider::SetValueWithoutNotify(float v) { value_ = Clamp(v); }

void Slider::Reflect(TypeBuilder<Slider>& t) {
    // The value setter clamps against the range and wholeNumbers as they stand at that moment, so
    // those have to be set before value.
    t.field("minValue", &Slider::minValue)
        .field("maxValue", &Slider::maxValue)
        .field("wholeNumbers", &Slider::wholeNumbers)
        .field("onValueChanged", &Slider::onValueChanged)
        .property("value", [](Slider& s) { return s.value(); },
                  [](Slider& s, float v) {
                      // Reading a scene file sets the value quietly; a live slider notifies.
                      if (s.gameObject() && s.gameObject()->inWorld())
                          s.SetValue(v);
                      else
                          s.SetValueWithoutNotify(v);
                  });
}

}  // namespace kx

KX_REGISTER(kx::Canvas, kx::Component)
KX_REGISTER(kx::RectTransform, kx::Component)
KX_REGISTER(kx::Graphic, kx::Component)
KX_REGISTER(kx::Text, kx::Graphic)
KX_REGISTER(kx::Image, kx::Graphic)
KX_REGISTER(kx::RawImage, kx::Graphic)
KX_REGISTER(kx::Selectable, kx::Component)
KX_REGISTER(kx::Button, kx::Selectable)
KX_REGISTER(kx::Slider, kx::Selectable)
