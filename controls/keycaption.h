#pragma once
// The centred caption of the drawn keys: its left end at half the width
// less half the caption's measured width, its baseline at half the height
// plus half the text size, then moved by `shift` pixels; each truncated.
#include <cmath>
#include <string>

#include "platform/graphics.h"

namespace vidrex {

inline void drawkeycaption(graphics& g, const std::string& caption, int w, int h, int shift)
{
    const int x = static_cast<int>(std::trunc(w / 2.0 - g.stringwidth(caption) / 2));
    const int y = static_cast<int>(std::trunc(h / 2.0 + g.textsize() / 2.0));
    g.drawstring(caption, x, y + shift);
}

}  // namespace vidrex
