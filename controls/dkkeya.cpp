#include "controls/dkkeya.h"

#include "common/config.h"
#include "platform/graphics.h"

namespace vidrex {

void dkkeya::Event_Open()
{
    Textfont = config::getfont("basefont");
    sizetext();
}

bool dkkeya::Event_MouseDown(int, int)
{
    if (action)
        action();
    return false;
}

void dkkeya::redraw()
{
    paint([this](graphics& g, int w, int h) {
        // The face starts one pixel in and reaches the last column and row;
        // the outline covers the whole key.
        g.setforecolor(facecolor());
        g.fillroundrect(1, 1, w - 1, h - 1, rad, rad);
        drawcaption(g, -(h / 8));
        g.setforecolor(0x000000);
        if (h > 12)
            g.drawroundrect(0, 0, w, h, 6, 6);
        else
            g.drawrect(0, 0, w, h);
    });
}

}  // namespace vidrex
