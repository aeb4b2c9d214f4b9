/*
 * Scans a text by hand, without locale or exceptions, for the number it starts with, and brings a
 * double into the int32 range.
 */
#include "common/leadingnumber.h"

#include <cmath>
#include <limits>

namespace vidrex {

double leadingnumber(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    double value = 0;
    // Digits gather in a double, so a long run grows large rather than overflowing; a fraction
    // needs no digits before the dot: ".5" reads 0.5.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10 + (text[i] - '0');
    if (i < text.size() && text[i] == '.') {
        double scale = 0.1;
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, scale /= 10)
            value += (text[i] - '0') * scale;
    }
    return negative ? -value : value;
}

int32_t wholepart(double x)
{
    if (std::isnan(x))
        return 0;
    x = std::trunc(x);
    // NaN reads 0, and values beyond the range take its nearest end: 3e9 gives 2147483647, while
    // -2.7 truncates to -2.
    if (x >= std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (x <= std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(x);
}

}  // namespace vidrex
