// Out-of-line parts of Vector2.
#include "platform/math/Vector2.h"

#include <stdexcept>

namespace kx {

// Maps index 0 to x and 1 to y, throwing otherwise; the const overload reads through this one.
float& Vector2::operator[](int i) {
    switch (i) {
        case 0: return x;
        case 1: return y;
        default: throw std::out_of_range("Vector2 index out of range");
    }
}
float Vector2::operator[](int i) const { return const_cast<Vector2&>(*this)[i]; }

}  // namespace kx
