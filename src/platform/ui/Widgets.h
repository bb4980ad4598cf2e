// User-interface widgets on canvases laid out on the reference 1280 x 720 canvas: rect transforms,
// text labels, images with fill amount, raw images, sliders and buttons. Headless they are models
// that scripts read and click; the window draws them and feeds them the pointer.
#pragma once
#include <memory>
#include <string>

#include "platform/scene/Scene.h"
#include "platform/ui/FillMethod.h"
#include "platform/ui/Gui.h"

namespace kx {

inline constexpr float kReferenceWidth = 1280, kReferenceHeight = 720;

class Canvas : public Component {
public:
    int sortingOrder = 0;
    static void Reflect(TypeBuilder<Canvas>& t) { t.field("sortingOrder", &Canvas::sortingOrder); }
};

// Placement inside the parent's rectangle (the canvas is the whole reference screen).
class RectTransform : public Component {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 anchoredPosition{0, 0};
    Vector2 sizeDelta{100, 100};
    Vector2 pivot{0.5f, 0.5f};
    // The rectangle in reference-canvas pixels, origin bottom-left.
    Rect ReferenceRect() const;
    static void Reflect(TypeBuilder<RectTransform>& t);
};

class Graphic : public Component {
public:
    Color color = Color::white();
    bool raycastTarget = true;
    static void Reflect(TypeBuilder<Graphic>& t) {
        t.field("color", &Graphic::color).field("raycastTarget", &Graphic::raycastTarget);
    }
};

class Text : public Graphic {
public:
    std::string text;
    int fontSize = 24;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool bold = false;
    // A dark rim around the glyphs, so the text reads on snow and sky alike.
    bool outline = false;
    Color outlineColor{0, 0, 0, 0.85f};
    static void Reflect(TypeBuilder<Text>& t);
};


class Image : public Graphic {
public:
    float fillAmount = 1;
    bool filled = false;  // only a filled image draws a part of itself
    FillMethod fillMethod = FillMethod::Horizontal;
    std::shared_ptr<Texture> sprite;
    void SetFillAmount(float f) { fillAmount = f < 0 ? 0 : (f > 1 ? 1 : f); }
    static void Reflect(TypeBuilder<Image>& t);
};

class RawImage : public Graphic {
public:
    std::shared_ptr<Texture> texture;
    static void Reflect(TypeBuilder<RawImage>& t);
};

class Selectable : public Component {
public:
    bool interactable = true;
    bool IsInteractable() const { return interactable && isActiveAndEnabled(); }
    static void Reflect(TypeBuilder<Selectable>& t) { t.field("interactable", &Selectable::interactable); }
};

class Button : public Selectable {
public:
    EventList onClick;
    // A user's click: runs onClick when the button is active in the hierarchy and interactable.
    bool Click();
    static void Reflect(TypeBuilder<Button>& t);
};

class Slider : public Selectable {
public:
    float minValue = 0, maxValue = 1;
    bool wholeNumbers = false;
    EventList onValueChanged;
    float value() const { return value_; }
    // Clamps into the range; raises onValueChanged with the new value when it changed.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const { return maxValue > minValue ? (value_ - minValue) / (maxValue - minValue) : 0; }
    static void Reflect(TypeBuilder<Slider>& t);

private:
    float Clamp(float v) const;
    float value_ = 0;
};

}  // namespace kx
