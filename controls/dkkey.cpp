#include "controls/dkkey.h"

#include "common/dkutil.h"
#include "common/textcase.h"
#include "controls/keycaption.h"
#include "platform/graphics.h"

namespace vidrex {

void dkkey::applylayoutvalues()
{
    textsize = 0;
    litcolor = 0x80FF80;
    caption = "Caption";
    Textfont = "System";
    Bold = true;
    deltay = -5;
}

void dkkey::Event_Paint()
{
    redraw();
}

void dkkey::Event_Open()
{
    if (surface)
        textsize = height() * 4 / 7;
}

bool dkkey::Event_MouseDown(int x, int y)
{
    return MouseDown ? MouseDown(x, y) : false;
}

void dkkey::redraw()
{
    if (!surface)
        return;
    const int w = width();
    const int h = height();
    deltay = -(h / 8);

    QImage picture = newpicture(w, h);
    {
        graphics g(picture);
        // Face and outline span w - 1 by h - 1 pixels, leaving the last
        // column and row to whatever lies behind the key.
        g.setforecolor(lit ? litcolor : offcolor);
        g.fillroundrect(0, 0, w - 1, h - 1, 6, 6);

        if (!caption.empty()) {
            g.setforecolor(lit ? TextLitcolor : TextOffColor);
            g.settextfont(Textfont);
            g.settextsize(textsize);
            g.setbold(Bold);
            g.setunderline(underline);
            g.setitalic(Italic);
            drawkeycaption(g, caption, w, h, deltay);
        }

        g.setforecolor(0x000000);
        g.drawroundrect(0, 0, w - 1, h - 1, 6, 6);
    }
    surface->present(picture);
}

void dkkey::setcaption(const std::string& s)
{
    if (sametext(s, caption))
        return;
    caption = s;
    redraw();
}

void dkkey::setlit(bool b)
{
    if (b == lit)
        return;
    lit = b;
    redraw();
}

void dkkey::setcolor(const std::string& name)
{
    if (sametext(name, "red")) {
        litcolor = 0xFF0000;
        TextLitcolor = 0xFFFFFF;
    }
    redraw();
}

void dkkey::setheight(int32_t h)
{
    if (!surface)
        return;
    surface->setheight(h);
    textsize = height() * 4 / 7;
}

void dkkey::tag2caption()
{
    setcaption(dkutil::cmd2caption(Tag));
    if (Tag == 1 || Tag == 19)
        setlit(true);
    else if (Tag == 18 || Tag == 21 || Tag == 22)
        setcolor("Red");
}

}  // namespace vidrex
