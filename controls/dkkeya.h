#pragma once
// dkkeya: a drawn key that acts by itself. It looks like dkkey, but raises
// its own `action` the moment the mouse button goes down on it, takes its
// font from the setting "basefont", and rounds its face by `rad`. The
// keypad's "Abort" and "OK" are two of them.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/color.h"
#include "platform/drawsurface.h"

namespace vidrex {

class dkkeya : public drawncontrol {
public:
    color litcolor = 0x00FF40;
    color offcolor = 0xD0D0D0;
    bool lit = false;
    std::string caption;
    std::string Textfont = "tahoma";
    color TextLitcolor = 0x000000;
    color TextOffColor = 0x000000;
    int32_t textsize = 12;
    bool Bold = true;
    bool underline = false;
    bool Italic = false;
    int32_t rad = 6;  // width and height of the face's corner arcs

    // Raised on mouse-down; none makes the key inert.
    std::function<void()> action;

    void Event_Paint() override;
    void Event_Open() override;
    bool Event_MouseDown(int x, int y) override;
    void redraw();
    void setcaption(const std::string& s);
    void setcolor(const std::string& name);
};

}  // namespace vidrex
