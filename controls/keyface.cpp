/*
 * Implements the keyface setters and caption drawing. The setters change state and then repaint
 * through the subclass's redraw. drawcaption sets every text attribute before it measures, so the
 * width used for centring is the width that gets drawn.
 */
#include "controls/keyface.h"

#include <cmath>

#include "common/textcase.h"
#include "platform/graphics.h"

namespace vidrex {

void keyface::setcaption(const std::string& s)
{
    if (sametext(s, caption))
        return;
    caption = s;
    redraw();
}

void keyface::setcolor(const std::string& name)
{
    if (sametext(name, "red")) {
        litcolor = 0xFF0000;
        TextLitcolor = 0xFFFFFF;
    }
    redraw();
}

void keyface::sizetext()
{
    // Without a surface textsize keeps its value; with one, a 28-pixel key gets 28*4/7 = 16.
    if (getsurface())
        textsize = height() * 4 / 7;
}

void keyface::drawcaption(graphics& g, int shift) const
{
    if (caption.empty())
        return;
    g.setforecolor(lit ? TextLitcolor : TextOffColor);
    g.settextfont(Textfont);
    g.settextsize(textsize);
    g.setbold(Bold);
    g.setunderline(underline);
    g.setitalic(Italic);
    const int w = width();
    const int h = height();
    const int x = static_cast<int>(std::trunc(w / 2.0 - g.stringwidth(caption) / 2));
    const int y = static_cast<int>(std::trunc(h / 2.0 + g.textsize() / 2.0));
    g.drawstring(caption, x, y + shift);
}

}  // namespace vidrex
