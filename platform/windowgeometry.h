#pragma once
// What the settings store needs of a window: its place and size in screen
// coordinates. Qt windows implement it; tests use plain values.

namespace vidrex {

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
};

}  // namespace vidrex
