// How numbers and vectors read as text in the UI and the log. Locale-independent.
#pragma once
#include <string>

#include "platform/math/Color.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

namespace kx {

// Shortest text that reads back as the same float: 25 -> "25", 0.5 -> "0.5",
// 0.9999993f -> "0.9999993". Plain decimal for magnitudes from 1e-5 up to below 1e15, otherwise
// scientific as "1E+15" / "1E-06". Negative zero prints "0"; "NaN", "Infinity", "-Infinity".
std::string FormatFloat(float v);
// "True" / "False".
std::string FormatBool(bool v);
std::string FormatInt(int v);
// The "00" format: at least `digits` digits after the sign (-1, 2 -> "-01"; 5 -> "05"; 123 -> "123").
std::string FormatPadded(int value, int digits);
// The "F<n>" format: exactly `decimals` decimals. Rounds the value as it reads in its shortest form,
// half away from zero, so 9.95f -> "10.0" and 2.5f with 0 decimals -> "3". A result that rounds to
// zero has no minus sign. Negative `decimals` counts as 0.
std::string FormatFixed(float v, int decimals);
// "(x, y)" / "(x, y, z)" with 2 decimals each.
std::string FormatVector2(Vector2 v);
std::string FormatVector3(Vector3 v);
// "(x, y, z, w)" with 5 decimals each.
std::string FormatQuaternion(Quaternion q);
// "RGBA(r, g, b, a)" with 3 decimals each.
std::string FormatColor(Color c);

}  // namespace kx
