// Conversions of numbers read from files to int, which a plain cast leaves undefined for NaN and
// for values outside the int range: toward zero, saturated at the range, NaN as 0.
#pragma once

#include <climits>

namespace eng {

constexpr int saturatedInt(double d) {
    if (!(d == d)) return 0;
    if (d >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (d <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(d);
}

constexpr int saturatedInt(long long v) { return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v); }

} // namespace eng
