#pragma once
// dkkeya: a drawn key that acts by itself. It looks like dkkey, but raises
// its own `action` the moment the mouse button goes down on it, takes its
// font from the setting "basefont", and rounds its face by `rad`. The
// keypad's "Abort" and "OK" are two of them.
#include <cstdint>
#include <functional>
#include <string>

#include "controls/keyface.h"

namespace vidrex {

class dkkeya : public keyface {
public:
    int32_t rad = 6;  // width and height of the face's corner arcs

    // Raised on mouse-down; none makes the key inert.
    std::function<void()> action;

    void Event_Open() override;
    bool Event_MouseDown(int x, int y) override;
    void redraw() override;
};

}  // namespace vidrex
