#include "app/screenlayout.h"

#include <optional>
#include <vector>

#include "app/mainwindow.h"
#include "common/config.h"
#include "cuestrip/cuestrip.h"
#include "deck/transport.h"
#include "platform/messages.h"
#include "platform/screens.h"

namespace vidrex {

namespace {

// Left free below the main window on the main screen, and the strip's drop
// below the top of its row, as the layout has always had them.
constexpr int mainbottomroom = 30;
constexpr int stripdrop = 18;

screeninfo mainscreen(const std::vector<screeninfo>& list)
{
    return list.empty() ? screeninfo{} : list.front();
}

// Where the main window goes (its own left, top, width and height), and
// the cue strip when it moves with it (its height kept).
struct placement {
    screenrect main;
    std::optional<screenrect> strip;
};

bool alongbottom(int32_t shape)
{
    return shape == 1 || shape == 2;
}

// A strip along the bottom, moved under the main window.
screenrect stripunder(const screeninfo& s, const screenrect& strip)
{
    return {s.full.left, s.full.top + s.available.height - strip.height + stripdrop, s.full.width, strip.height};
}

placement besidestrip(const screeninfo& s, int32_t shape, const screenrect& strip)
{
    const int available = s.available.height;
    placement p;
    p.main.top = s.full.top + s.full.height - available;
    p.main.left = s.full.left;
    if (shape == 0) {
        p.main.width = s.full.width;
        p.main.height = available - mainbottomroom;
    } else if (alongbottom(shape)) {
        p.main.width = s.full.width;
        p.main.height = available - strip.height - mainbottomroom;
        p.strip = stripunder(s, strip);
    } else {
        p.main.width = strip.left - s.full.left;
        p.main.height = available - mainbottomroom;
    }
    return p;
}

// The whole of screen n, its bottom edge the screen's: the bar counts.
std::optional<placement> coveringscreen(const std::vector<screeninfo>& list, int32_t n, int32_t shape,
                                        const screenrect& strip, int menubarheight)
{
    if (n < 1 || static_cast<size_t>(n) >= list.size())
        return std::nullopt;
    const screenrect& t = list[static_cast<size_t>(n)].full;
    placement p;
    p.main = {t.left, t.top, t.width, t.height - menubarheight};
    if (alongbottom(shape))
        p.strip = stripunder(mainscreen(list), strip);
    return p;
}

screenrect rectof(const window& w)
{
    return {w.left(), w.top(), w.width(), w.height()};
}

void place(main& w, cuestrip& strip, const placement& p)
{
    w.settop(p.main.top);
    w.setleft(p.main.left);
    w.setwidth(p.main.width);
    w.setheight(p.main.height);
    if (p.strip) {
        strip.setleft(p.strip->left);
        strip.setwidth(p.strip->width);
        strip.settop(p.strip->top);
    }
    w.dkplayer.fitwindow();
}

// The main window on the main screen, beside the strip.
void window0(main& w, cuestrip& strip)
{
    place(w, strip, besidestrip(mainscreen(screens()), strip.shape, rectof(strip)));
}

// The main window covering screen n.
void windowa(main& w, cuestrip& strip, int32_t n)
{
    const auto p = coveringscreen(screens(), n, strip.shape, rectof(strip), w.menubarheight());
    if (!p) {
        showmessage("Screen Not Found");
        return;
    }
    place(w, strip, *p);
}

}  // namespace

// The screen is noted before the window is placed: a screen not found is
// not tried again until another is chosen or "Default" is pressed.
void updlayout()
{
    auto strip = cuestrip::touch();
    strip->updshape();
    auto w = main::touch();
    const int32_t screen = config::getint("mainscreen");
    if (screen != w->mainwindow) {
        w->mainwindow = screen;
        if (screen == 0)
            window0(*w, *strip);
        else
            windowa(*w, *strip, screen);
    }
    w->dkplayer.updsize();
    if (config::getint("cuetrip_shape") == 0)
        strip->hide();
    Transport::touch()->updtportsize();
}

// The Transport window's bottom edge on the main screen's: the bar counts.
void defaultlayout()
{
    main::touch()->mainwindow = -1;
    updlayout();
    auto t = Transport::touch();
    const screenrect home = mainscreen(screens()).full;
    t->setleft(home.left);
    t->settop(home.top + home.height - t->height() - t->menubarheight());
}

}  // namespace vidrex
