#pragma once
// Truncation of computed doubles to integers without undefined behaviour: a range typed by the user
// or a raw 32-bit value on a tiny range can put a value far outside what an int holds.

#include <cmath>
#include <cstdint>
#include <limits>

// Truncates toward zero; NaN gives 0, values beyond the int32 range saturate.
inline int32_t TruncToInt32(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= 2147483647.0) {
        return std::numeric_limits<int32_t>::max();
    }
    if (value <= -2147483648.0) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(value);
}

// Pixel coordinates are kept within +-kPixelLimit: far enough beyond any control that a line to a
// clamped point leaves the visible area at the same place, small enough for the rasteriser.
inline constexpr double kPixelLimit = 1000000.0;

inline int32_t TruncToPixel(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    if (value > kPixelLimit) {
        return static_cast<int32_t>(kPixelLimit);
    }
    if (value < -kPixelLimit) {
        return -static_cast<int32_t>(kPixelLimit);
    }
    return static_cast<int32_t>(value);
}
