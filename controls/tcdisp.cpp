#include "controls/tcdisp.h"

#include <algorithm>
#include <cmath>

#include "common/config.h"
#include "common/dkutil.h"
#include "common/textcase.h"
#include "platform/graphics.h"

namespace vidrex {

void tcdisp::Event_Paint()
{
    redraw();
}

// The click rule assumes every character is 9/16 of the text size wide and
// the text centred: 21/4 characters take it from the middle to the left end.
bool tcdisp::Event_MouseDown(int x, int)
{
    if (!highlight)
        return false;
    const int32_t cw = textsize * 9 / 16;
    const auto p = static_cast<int32_t>(std::trunc((x - width() / 2.0) + 21.0 * cw / 4));
    int32_t k = cw == 0 ? 0 : p / cw;
    if (k == 2 || k == 5 || k == 8)
        k += 1;
    if (k == 11)
        k = 10;
    setkursor(k);
    return false;
}

void tcdisp::Event_Open()
{
    Textfont = config::getfont("basefont");
    setheight(height());
}

void tcdisp::redraw()
{
    paint([this](graphics& g, int w, int h) {
        g.settextfont(Textfont);
        g.settextsize(textsize);
        g.setbold(Bold);
        const auto m = static_cast<int>(std::trunc(g.stringwidth(tcstr)));
        const int n = (w - m) / 2;

        g.setforecolor(offcolor);
        g.fillroundrect(1, 1, w - 2, h - 2, rad, rad);
        if (highlight) {
            // One eleventh of the text per character step, a tenth wide.
            g.setforecolor(litcolor);
            g.fillroundrect(static_cast<int>(std::trunc(n + kursor * m / 11.0)), 1,
                            static_cast<int>(std::trunc(m / 10.0)), h - 2, rad, rad);
        }
        g.setforecolor(textoffcolor);
        g.drawstring(tcstr, n, centerY);
        g.setforecolor(0x000000);
        g.drawroundrect(0, 0, w, h, rad, rad);
    });
}

void tcdisp::settc(const std::string& s)
{
    if (sametext(s, tcstr))
        return;
    tcstr = s;
    redraw();
}

void tcdisp::setkursor(int32_t n)
{
    if (n == kursor)
        return;
    kursor = n;
    redraw();
}

void tcdisp::setheight(int32_t h)
{
    if (surface)
        surface->setheight(h);
    settextsize(height() * 5 / 7);
}

// The colons stand at 2, 5 and 8; the cursor steps over them.
void tcdisp::inckursor()
{
    kursor += 1;
    if (kursor == 2 || kursor == 5 || kursor == 8)
        kursor += 1;
    if (kursor == 11)
        kursor = 10;
    redraw();
}

void tcdisp::deckursor()
{
    kursor -= 1;
    if (kursor == -1)
        kursor = 0;
    if (kursor == 2 || kursor == 5 || kursor == 8)
        kursor -= 1;
    redraw();
}

void tcdisp::dectc()
{
    settc(dkutil::dectcstr(tcstr));
}

void tcdisp::inctc()
{
    settc(dkutil::inctcstr(tcstr));
}

void tcdisp::addkey(const std::string& key)
{
    const auto c = static_cast<uint8_t>(key.empty() ? 0 : key[0]);
    switch (c) {
    case 28:
        deckursor();
        return;
    case 29:
        inckursor();
        return;
    case 30:
        inctc();
        return;
    case 31:
        dectc();
        return;
    default:
        break;
    }
    if (c >= '0' && c <= '9') {
        // The key replaces the one character at the cursor; past the end it
        // is appended, before the start it is put in front.
        const auto len = static_cast<int32_t>(tcstr.size());
        const int32_t head = std::clamp(kursor, 0, len);
        const int32_t rest = std::clamp(kursor + 1, 0, len);
        tcstr = tcstr.substr(0, head) + key + tcstr.substr(rest, 11);
        inckursor();
        return;
    }
    if (keyout)
        keyout(c);
}

void tcdisp::settextsize(int32_t v)
{
    textsize = v;
    centerY = (height() * 3 + v * 4) / 8;
    redraw();
}

}  // namespace vidrex
