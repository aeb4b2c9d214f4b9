#pragma once
// The cue strip's shapes along the edges of the main screen, computed from
// that screen alone, wherever it stands among the others: the window's
// rectangle, the size of every mark and the places of the paging controls. The layout mode is "cuetrip_shape":
//   0  hidden
//   1  one row along the bottom        3  one column along the right edge
//   2  two rows along the bottom       4  the same column, twice as wide a window
// Any other mode keeps the window's rectangle and still sizes and arranges
// the marks.
#include <QPoint>
#include <QRect>
#include <array>
#include <optional>

#include "platform/screens.h"

namespace vidrex {

// Every mark's size: a sixth of the screen's width less the 60 pixels of
// the paging controls, and a tenth of its available height.
struct marksize {
    int width = 0;
    int height = 0;
};
marksize unitsize(const screeninfo& screen);

// The window's rectangle in a mode; nothing for modes that keep it.
std::optional<screenrect> striprect(int mode, const screeninfo& screen);

struct striparrangement {
    QPoint prevo;
    QPoint nexto;
    QPoint slider;
    int sliderwidth = 0;
    std::array<QPoint, 12> marks;
};

// Where the controls go: two rows of six marks right of the paging
// controls when the window is wider than high, else one column of twelve
// below them. `buttonwidth` is the width of each step button.
striparrangement arrange(bool rows, marksize unit, int buttonwidth);

}  // namespace vidrex
