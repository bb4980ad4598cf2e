// Text forms of numbers: shortest round-trip floats (std::to_chars), fixed decimals, padding.
#include "platform/math/TextForms.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace kx {

namespace {

// Shortest round-trip digits of a finite non-zero |v| and the decimal exponent of the first digit:
// v = 0.d1d2d3... * 10^(exponent + 1).
void ShortestDigits(float v, std::string& digits, int& exponent) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific);
    std::string s(buf, res.ptr);
    size_t e = s.find('e');
    exponent = std::atoi(s.c_str() + e + 1);
    digits.clear();
    for (size_t i = 0; i < e; ++i)
        if (s[i] != '.') digits += s[i];
}

bool NonFinite(float v, std::string& out) {
    if (std::isnan(v)) {
        out = "NaN";
        return true;
    }
    if (std::isinf(v)) {
        out = v > 0 ? "Infinity" : "-Infinity";
        return true;
    }
    return false;
}

}  // namespace

std::string FormatFloat(float v) {
    std::string out;
    if (NonFinite(v, out)) return out;
    if (v == 0.0f) return "0";  // also for -0: a UI never wants to show "-0"
    std::string digits;
    int exponent;
    ShortestDigits(v, digits, exponent);
    out = v < 0 ? "-" : "";
    if (exponent >= -5 && exponent < 15) {
        // Plain decimal from the shortest digits (to_chars' fixed form would print every digit of
        // the binary value, 1e14f as 100000000376832).
        if (exponent < 0) return out + "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
        size_t intDigits = static_cast<size_t>(exponent) + 1;
        if (digits.size() <= intDigits) return out + digits + std::string(intDigits - digits.size(), '0');
        return out + digits.substr(0, intDigits) + "." + digits.substr(intDigits);
    }
    out += digits[0];
    if (digits.size() > 1) out += "." + digits.substr(1);
    out += exponent < 0 ? "E-" : "E+";
    std::string exp = std::to_string(std::abs(exponent));
    if (exp.size() < 2) exp = "0" + exp;
    return out + exp;
}

std::string FormatBool(bool v) { return v ? "True" : "False"; }

std::string FormatInt(int v) { return std::to_string(v); }

std::string FormatPadded(int value, int digits) {
    long long magnitude = std::llabs(static_cast<long long>(value));  // safe for INT_MIN
    std::string body = std::to_string(magnitude);
    if (static_cast<int>(body.size()) < digits) body.insert(0, static_cast<size_t>(digits) - body.size(), '0');
    return value < 0 ? "-" + body : body;
}

std::string FormatFixed(float v, int decimals) {
    std::string out;
    if (NonFinite(v, out)) return out;
    if (decimals < 0) decimals = 0;
    std::string digits = "0";
    int point = 1;  // digits before the decimal point
    if (v != 0.0f) {
        int exponent;
        ShortestDigits(v, digits, exponent);
        point = exponent + 1;
    }
    // Make at least one integer digit and enough digits for the decimals plus the rounding digit.
    while (point < 1) {
        digits.insert(0, 1, '0');
        ++point;
    }
    size_t keep = static_cast<size_t>(point + decimals);
    if (digits.size() < keep + 1) digits.append(keep + 1 - digits.size(), '0');
    bool roundUp = digits[keep] >= '5';
    digits.resize(keep);
    if (roundUp) {
        int i = static_cast<int>(keep) - 1;
        for (; i >= 0; --i) {
            if (digits[i] == '9') {
                digits[i] = '0';
            } else {
                ++digits[i];
                break;
            }
        }
        if (i < 0) {
            digits.insert(0, 1, '1');
            ++point;
        }
    }
    std::string intPart = digits.substr(0, static_cast<size_t>(point));
    size_t firstNonZero = intPart.find_first_not_of('0');
    intPart = firstNonZero == std::string::npos ? "0" : intPart.substr(firstNonZero);
    bool anyNonZero = digits.find_first_not_of('0') != std::string::npos;
    out = (v < 0 && anyNonZero) ? "-" : "";
    out += intPart;
    if (decimals > 0) out += "." + digits.substr(static_cast<size_t>(point));
    return out;
}

std::string FormatVector2(Vector2 v) { return "(" + FormatFixed(v.x, 2) + ", " + FormatFixed(v.y, 2) + ")"; }

std::string FormatVector3(Vector3 v) {
    return "(" + FormatFixed(v.x, 2) + ", " + FormatFixed(v.y, 2) + ", " + FormatFixed(v.z, 2) + ")";
}

std::string FormatQuaternion(Quaternion q) {
    return "(" + FormatFixed(q.x, 5) + ", " + FormatFixed(q.y, 5) + ", " + FormatFixed(q.z, 5) + ", " +
           FormatFixed(q.w, 5) + ")";
}

std::string FormatColor(Color c) {
    return "RGBA(" + FormatFixed(c.r, 3) + ", " + FormatFixed(c.g, 3) + ", " + FormatFixed(c.b, 3) + ", " +
           FormatFixed(c.a, 3) + ")";
}

}  // namespace kx
