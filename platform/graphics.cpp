/*
 * Wraps a QPainter on a caller's picture. Font settings are kept as fields, and each change
 * rebuilds the font through uifont. Filled and outlined rounded shapes are both built row by row
 * from roundrectrow, so a fill and its outline agree pixel for pixel.
 */
#include "platform/graphics.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

#include "platform/fonts.h"

namespace vidrex {

// The painter is bound to the picture for this object's life, so the picture must outlive it.
graphics::graphics(QImage& picture) : painter(&picture)
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    applyfont();
}

void graphics::settextfont(const std::string& name)
{
    fontname = name;
    applyfont();
}

void graphics::settextsize(int s)
{
    size = s;
    applyfont();
}

void graphics::setbold(bool b)
{
    bold = b;
    applyfont();
}

void graphics::setitalic(bool b)
{
    italic = b;
    applyfont();
}

void graphics::setunderline(bool b)
{
    underline = b;
    applyfont();
}

void graphics::applyfont()
{
    font = uifont(fontname, size, bold, italic, underline);
    painter.setFont(font);
}

double graphics::stringwidth(const std::string& s) const
{
    // Measuring against the painter's device keeps widths at the resolution the text is drawn at.
    return QFontMetricsF(font, painter.device()).horizontalAdvance(QString::fromStdString(s));
}

void graphics::drawstring(const std::string& s, int x, int baseline)
{
    painter.setPen(qcolor(fore));
    painter.drawText(QPointF(x, baseline), QString::fromStdString(s));
}

// Each row of a rounded rectangle ends where the corner ellipse (half axes
// arcwidth / 2 and archeight / 2) crosses the row's middle; a pixel counts
// when its centre lies inside. Symmetric by construction, unlike a
// rasterised path stroke.
rowspan roundrectrow(int w, int h, int arcwidth, int archeight, int row)
{
    // Arcs wider or taller than the rectangle are limited to it, so an arc of 20 on a 10 by 10
    // rectangle makes a circle.
    const double rx = std::min(arcwidth, w) / 2.0;
    const double ry = std::min(archeight, h) / 2.0;
    const double centre = row + 0.5;
    double dy = 0;
    if (centre < ry)
        dy = ry - centre;
    else if (centre > h - ry)
        dy = centre - (h - ry);
    double inset = 0;
    if (dy > 0 && ry > 0)
        inset = rx - rx * std::sqrt(std::max(0.0, 1 - (dy / ry) * (dy / ry)));
    // Half a pixel is subtracted so that pixel centres decide: with w = h = 10 and arcs of 4, row
    // 0 has inset 0.68 and skips one column (span 1 to 8), row 1 has inset 0.06 and skips none.
    const int skip = std::max(0, static_cast<int>(std::ceil(inset - 0.5)));
    return {skip, w - 1 - skip};
}

void graphics::fillroundrect(int x, int y, int w, int h, int arcwidth, int archeight)
{
    for (int row = 0; row < h; ++row) {
        const rowspan s = roundrectrow(w, h, arcwidth, archeight, row);
        // A row whose first column lies past its last covers nothing and is skipped.
        if (s.last >= s.first)
            painter.fillRect(QRect(x + s.first, y + row, s.last - s.first + 1, 1), qcolor(fore));
    }
}

// The outline is the rounded rectangle less the one inset by a pixel on
// every side, with arcs two pixels smaller.
void graphics::drawroundrect(int x, int y, int w, int h, int arcwidth, int archeight)
{
    const QColor c = qcolor(fore);
    for (int row = 0; row < h; ++row) {
        const rowspan outer = roundrectrow(w, h, arcwidth, archeight, row);
        if (outer.last < outer.first)
            continue;
        // The inner rectangle starts one pixel in, so its row 0 is this row 1 and its columns
        // shift right by one.
        const int innerrow = row - 1;
        // An empty span: on the top and bottom rows, and wherever the inner shape covers nothing,
        // the whole outer span is filled.
        rowspan inner{1, 0};
        if (innerrow >= 0 && innerrow < h - 2) {
            inner = roundrectrow(w - 2, h - 2, arcwidth - 2, archeight - 2, innerrow);
            inner.first += 1;
            inner.last += 1;
        }
        if (inner.last < inner.first) {
            painter.fillRect(QRect(x + outer.first, y + row, outer.last - outer.first + 1, 1), c);
            continue;
        }
        // Otherwise only what lies left and right of the inner span is filled: one pixel on each
        // straight side, more along a corner's curve.
        if (inner.first > outer.first)
            painter.fillRect(QRect(x + outer.first, y + row, inner.first - outer.first, 1), c);
        if (outer.last > inner.last)
            painter.fillRect(QRect(x + inner.last + 1, y + row, outer.last - inner.last, 1), c);
    }
}

// Zero arcs give zero inset on every row, so this draws a plain one-pixel frame.
void graphics::drawrect(int x, int y, int w, int h)
{
    drawroundrect(x, y, w, h, 0, 0);
}

}  // namespace vidrex
