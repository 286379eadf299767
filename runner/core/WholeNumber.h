// A real as a 32-bit whole number without undefined behaviour, for reals that come from outside
// (data files, skeleton texts) and may be NaN, infinite or beyond the range.
#pragma once
#include <cmath>
#include <cstdint>

// Truncated toward zero, NaN as 0, and beyond the range its nearer end.
inline int32_t WholeNumber(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(value);
}
