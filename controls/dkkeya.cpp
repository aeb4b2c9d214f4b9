#include "controls/dkkeya.h"

#include "common/config.h"
#include "common/textcase.h"
#include "controls/keycaption.h"
#include "platform/graphics.h"

namespace vidrex {

void dkkeya::Event_Paint()
{
    redraw();
}

void dkkeya::Event_Open()
{
    Textfont = config::getfont("basefont");
    if (surface)
        textsize = height() * 4 / 7;
}

bool dkkeya::Event_MouseDown(int, int)
{
    if (action)
        action();
    return false;
}

void dkkeya::redraw()
{
    if (!surface)
        return;
    const int w = width();
    const int h = height();

    QImage picture = newpicture(w, h);
    {
        graphics g(picture);
        // The face starts one pixel in and reaches the last column and row;
        // the outline covers the whole key.
        g.setforecolor(lit ? litcolor : offcolor);
        g.fillroundrect(1, 1, w - 1, h - 1, rad, rad);

        if (!caption.empty()) {
            g.setforecolor(lit ? TextLitcolor : TextOffColor);
            g.settextfont(Textfont);
            g.settextsize(textsize);
            g.setbold(Bold);
            g.setunderline(underline);
            g.setitalic(Italic);
            drawkeycaption(g, caption, w, h, -(h / 8));
        }

        g.setforecolor(0x000000);
        if (h > 12)
            g.drawroundrect(0, 0, w, h, 6, 6);
        else
            g.drawrect(0, 0, w, h);
    }
    surface->present(picture);
}

void dkkeya::setcaption(const std::string& s)
{
    if (sametext(s, caption))
        return;
    caption = s;
    redraw();
}

void dkkeya::setcolor(const std::string& name)
{
    if (sametext(name, "red")) {
        litcolor = 0xFF0000;
        TextLitcolor = 0xFFFFFF;
    }
    redraw();
}

}  // namespace vidrex
