#pragma once
// Drawing into an off-screen picture in the terms the drawn controls use.
// A rectangle is given by its top-left corner, width and height, and covers
// exactly that many pixels, filled or outlined; an outline lies inside it,
// one pixel wide. Corner arcs are given by their full width and height.
// Shapes are drawn without smoothing, so the same call gives the same
// pixels everywhere; text is smoothed. Strings are placed by the left end of
// their baseline and measured in pixels; fonts go by name through uifont.
#include <QFont>
#include <QImage>
#include <QPainter>
#include <string>

#include "platform/color.h"

namespace vidrex {

class graphics {
public:
    explicit graphics(QImage& picture);

    void setforecolor(color c) { fore = c; }
    void settextfont(const std::string& name);
    void settextsize(int size);
    void setbold(bool b);
    void setitalic(bool b);
    void setunderline(bool b);
    // The text size last set, as the drawing code reads it back.
    int textsize() const { return size; }

    // The width of a string in the current font, in pixels, unrounded.
    double stringwidth(const std::string& s) const;
    void drawstring(const std::string& s, int x, int baseline);

    void fillroundrect(int x, int y, int w, int h, int arcwidth, int archeight);
    void drawroundrect(int x, int y, int w, int h, int arcwidth, int archeight);
    void drawrect(int x, int y, int w, int h);

private:
    void applyfont();

    QPainter painter;
    color fore = 0x000000;
    std::string fontname = "System";
    int size = 12;
    bool bold = false, italic = false, underline = false;
    QFont font;
};

// The pixel columns a rounded rectangle covers on one of its rows (0-based
// within the rectangle): from `first` to `last`, both included.
struct rowspan {
    int first, last;
};
rowspan roundrectrow(int w, int h, int arcwidth, int archeight, int row);

}  // namespace vidrex
