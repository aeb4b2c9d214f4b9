#pragma once
// Where a mark's children lie for its size: a column of keys 4 pixels in
// from the left and top edges, 1.3 times the usable height (the mark's
// height less 8) wide, holding the timecode key, the feet key and the pair
// "Mark" and "Lock" stacked without gaps, each a third of the usable height;
// beside it, touching it, the thumbnail, 4 pixels in from the top, right and
// bottom edges. Divisions truncate toward zero.
#include <QRect>

namespace vidrex {

struct markplaces {
    QRect border;
    QRect tcval;
    QRect ftval;
    QRect kmark;
    QRect klock;
    QRect picture;  // the thumbnail's canvas, Canvas1
};

markplaces marklayout(int width, int height);

}  // namespace vidrex
