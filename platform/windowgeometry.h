#pragma once
// What the settings store needs of a window: its place and size in screen
// coordinates, and the screens it may lie on. Qt windows implement it; tests
// use plain values.
#include <vector>

#include "platform/screens.h"

namespace vidrex {

// Every window of the program is at least this small and at most this large,
// in width and in height, and lies no further than the largest size from
// the origin. Held to these bounds, no sum of a place, a size and a menu
// bar leaves the int range.
inline constexpr int windowsmallest = 64;
inline constexpr int windowlargest = 32000;

class windowgeometry {
public:
    virtual ~windowgeometry() = default;
    virtual int left() const = 0;
    virtual int top() const = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual void setleft(int x) = 0;
    virtual void settop(int y) = 0;
    virtual void setwidth(int w) = 0;
    virtual void setheight(int h) = 0;
    // The available areas of the screens, as the window's geometry covers
    // them: a window whose height leaves its menu bar out sees each area
    // that much shorter. None, or only empty ones: nothing bounds the
    // window.
    virtual std::vector<screenrect> screenareas() const { return {}; }
};

}  // namespace vidrex
