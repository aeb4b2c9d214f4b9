/*
 * Computes, from a mark's size alone, the rectangles of its border, keys and thumbnail in the
 * mark's own coordinates.
 */
#include "cuestrip/marklayout.h"

namespace vidrex {

namespace {

// The margin around the key column and the thumbnail.
constexpr int margin = 4;

}  // namespace

markplaces marklayout(int width, int height)
{
    const int usable = height - 2 * margin;
    // Truncation can leave up to two pixels below the keys: a usable height of 40 gives three keys
    // of 13.
    const int keyheight = usable / 3;
    const int keywidth = usable * 130 / 100;
    const int pairwidth = keywidth / 2;
    const int picturewidth = width - 2 * margin - keywidth;

    markplaces p;
    p.border = QRect(0, 0, width, height);
    p.tcval = QRect(margin, margin, keywidth, keyheight);
    p.ftval = QRect(margin, keyheight + margin, keywidth, keyheight);
    p.kmark = QRect(margin, p.ftval.y() + keyheight, pairwidth, keyheight);
    p.klock = QRect(margin + pairwidth, p.kmark.y(), pairwidth, keyheight);
    // For a 200 by 48 mark the thumbnail is 140 wide at x 56, which is margin plus keywidth, so it
    // touches the key column.
    p.picture = QRect(width - picturewidth - margin, margin, picturewidth, usable);
    return p;
}

}  // namespace vidrex
