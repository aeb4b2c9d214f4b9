/*
 * Gives the drawn key its layout defaults and painting through keyface's paint. A key is repainted
 * only when its lit state changes, and its caption and colour come from its command code.
 */
#include "controls/dkkey.h"

#include "common/commandcodes.h"
#include "common/dkutil.h"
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

void dkkey::Event_Open()
{
    sizetext();
}

bool dkkey::Event_MouseDown(int x, int y)
{
    return MouseDown ? MouseDown(x, y) : false;
}

void dkkey::redraw()
{
    paint([this](graphics& g, int w, int h) {
        // The caption shift follows the height on every paint, overriding the -5 of
        // applylayoutvalues: a 40-pixel key gets -(40 / 8) = -5.
        deltay = -(h / 8);
        // Face and outline span w - 1 by h - 1 pixels, leaving the last
        // column and row to whatever lies behind the key.
        g.setforecolor(facecolor());
        g.fillroundrect(0, 0, w - 1, h - 1, 6, 6);
        drawcaption(g, deltay);
        g.setforecolor(0x000000);
        g.drawroundrect(0, 0, w - 1, h - 1, 6, 6);
    });
}

void dkkey::setlit(bool b)
{
    // An unchanged state skips the repaint.
    if (b == lit)
        return;
    lit = b;
    redraw();
}

void dkkey::setheight(int32_t h)
{
    // Without a surface the height is not kept.
    if (!surface)
        return;
    surface->setheight(h);
    sizetext();
}

void dkkey::tag2caption()
{
    // Stop and Off keys start lit; On, Auto and Manual keys turn red; any other key keeps its
    // face.
    setcaption(dkutil::cmd2caption(Tag));
    if (Tag == cmd::stop || Tag == cmd::off)
        setlit(true);
    else if (Tag == cmd::on || Tag == cmd::autoedit || Tag == cmd::manual)
        setcolor("Red");
}

}  // namespace vidrex
