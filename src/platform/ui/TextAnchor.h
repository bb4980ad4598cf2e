// Where text sits inside its rectangle; shared by the widgets, the immediate GUI and text layout.
#pragma once

namespace kx {

enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight
};

}  // namespace kx
