#pragma once
// Numbers are read from texts the forgiving way the settings file and typed
// timecodes need: whatever number the text begins with, 0 when it begins
// with none.
#include <cstdint>
#include <string_view>

namespace vidrex {

// Leading blanks, an optional sign, digits and an optional fraction:
// "12ab" reads 12, "1:" reads 1, "-5" reads -5, " 7" reads 7, "--" and "ab" read 0.
double leadingnumber(std::string_view text);

// The whole part of a number, held inside the Int32 range.
int32_t wholepart(double x);

}  // namespace vidrex
