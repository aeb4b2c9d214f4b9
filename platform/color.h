#pragma once
#include <QColor>
#include <cstdint>

namespace vidrex {

// Colours are 24-bit RGB values, written 0xRRGGBB.
using color = uint32_t;

inline QColor qcolor(color c)
{
    return QColor::fromRgb(static_cast<QRgb>(c));
}

}  // namespace vidrex
