#include "cuestrip/striplayout.h"

namespace vidrex {

namespace {

// The column left of the marks on a row, which holds the paging controls.
constexpr int controlcolumn = 60;
// A column's top lies this far below the part of the screen that is not
// available to windows, and its bottom this much higher up.
constexpr int columntopgap = 18;
constexpr int columnshortening = 10;
// What lies below the step buttons starts here: the slider on a row, the
// marks in a column.
constexpr int belowbuttons = 24;
// The room a column leaves between its step buttons and the slider.
constexpr int slidergaps = 10;
constexpr int nextoonrow = 40;

}  // namespace

marksize unitsize(const screeninfo& screen)
{
    // Computed in floating point, the fraction dropped.
    return {static_cast<int>((screen.full.width - controlcolumn) / 6.0),
            static_cast<int>(screen.available.height / 10.0)};
}

std::optional<screenrect> striprect(int mode, const screeninfo& screen)
{
    const marksize unit = unitsize(screen);
    const screenrect& s = screen.full;
    const int columntop = s.top + s.height - screen.available.height + columntopgap;
    const int columnheight = screen.available.height - columnshortening;
    switch (mode) {
    case 1:
    case 2: {
        const int height = mode * unit.height;
        return screenrect{s.left, s.top + s.height - height, s.width, height};
    }
    case 3:
    case 4: {
        const int width = (mode - 2) * unit.width;
        return screenrect{s.left + s.width - width, columntop, width, columnheight};
    }
    default:
        return std::nullopt;
    }
}

striparrangement arrange(bool rows, marksize unit, int buttonwidth)
{
    striparrangement a;
    a.prevo = {0, 0};
    if (rows) {
        a.nexto = {nextoonrow, 0};
        a.slider = {0, belowbuttons};
        a.sliderwidth = controlcolumn;
        for (int k = 0; k < 6; ++k) {
            a.marks[k] = {controlcolumn + k * unit.width, 0};
            a.marks[k + 6] = {controlcolumn + k * unit.width, unit.height};
        }
    } else {
        a.nexto = {unit.width - buttonwidth, 0};
        a.sliderwidth = unit.width - 2 * buttonwidth - slidergaps;
        a.slider = {(unit.width - a.sliderwidth) / 2, 0};
        for (int k = 0; k < 12; ++k)
            a.marks[k] = {0, belowbuttons + k * unit.height};
    }
    return a;
}

}  // namespace vidrex
