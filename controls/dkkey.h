#pragma once
// dkkey: the drawn key. A rounded face, lit or off, with a centred caption.
// It does nothing of its own when clicked: the owner's mouse-down handler
// decides what the key means and lights it or changes its caption.
//
// The key paints on a drawsurface (a canvas on screen). Without one, as the
// protocol engine runs in tests and tools, it keeps its state and draws
// nothing.
#include <cstdint>
#include <functional>
#include <string>

#include "controls/keyface.h"

namespace vidrex {

class dkkey : public keyface {
public:
    dkkey() { caption = "Caption"; }

    // Vertical shift of the caption's baseline; every redraw sets it from
    // the height.
    int32_t deltay = -5;
    int32_t Tag = 0;  // the command code the key stands for

    // The owner's handler of a mouse-down on the key; none does nothing.
    std::function<bool(int x, int y)> MouseDown;

    // The values every window layout gives its drawn keys.
    void applylayoutvalues();

    void Event_Open() override;
    bool Event_MouseDown(int x, int y) override;
    void redraw() override;
    void setlit(bool b);
    void setheight(int32_t h);
    void tag2caption();
};

}  // namespace vidrex
