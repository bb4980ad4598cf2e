// The 2D draw records of one frame's UI pass, in window pixels with the origin at the top-left:
// coloured or textured quads (optionally filled part-way) and text. Drawn in list order.
#pragma once
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/math/Color.h"
#include "platform/render/TextureData.h"
#include "platform/ui/FillMethod.h"
#include "platform/ui/TextLayout.h"

namespace kx {


struct UiQuad {
    UiRect rect;
    Color color = Color::white();
    std::shared_ptr<const TextureData> texture;  // none: a flat colour
    UiRect uv{0, 0, 1, 1};                   // part of the texture, v = 0 at its top row
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1;
    int fillOrigin = 0;
    bool fillClockwise = true;
};

struct UiText {
    UiRect rect;
    std::string text;
    TextStyle style;
    Color color = Color::white();
};

using UiCommand = std::variant<UiQuad, UiText>;

class UiDrawList {
public:
    std::vector<UiCommand> commands;

    void AddQuad(const UiRect& rect, const Color& color) {
        UiQuad q;
        q.rect = rect;
        q.color = color;
        commands.emplace_back(std::move(q));
    }
    void AddImage(const UiRect& rect, std::shared_ptr<const TextureData> texture, const Color& tint = Color::white()) {
        UiQuad q;
        q.rect = rect;
        q.color = tint;
        q.texture = std::move(texture);
        commands.emplace_back(std::move(q));
    }
    void AddQuad(UiQuad quad) { commands.emplace_back(std::move(quad)); }
    void AddText(const UiRect& rect, std::string text, const TextStyle& style, const Color& color) {
        UiText t;
        t.rect = rect;
        t.text = std::move(text);
        t.style = style;
        t.color = color;
        commands.emplace_back(std::move(t));
    }
    void Clear() { commands.clear(); }
    bool empty() const { return commands.empty(); }
};

}  // namespace kx
