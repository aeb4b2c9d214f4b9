#include "controls/dkkey.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "common/dkutil.h"
#include "common/textcase.h"
#include "platform/drawsurface.h"
#include "platform/fonts.h"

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

void dkkey::Event_Paint()
{
    redraw();
}

void dkkey::Event_Open()
{
    if (surface)
        textsize = surface->height() * 4 / 7;
}

bool dkkey::Event_MouseDown(int x, int y)
{
    return MouseDown ? MouseDown(x, y) : false;
}

void dkkey::redraw()
{
    if (!surface)
        return;
    const int w = surface->width();
    const int h = surface->height();
    deltay = -(h / 8);

    QImage picture = newpicture(w, h);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);

    // Face and outline span w - 1 by h - 1 pixels; corner arcs 6 by 6.
    const QRectF frame(0, 0, w - 1, h - 1);
    p.setPen(Qt::NoPen);
    p.setBrush(qcolor(lit ? litcolor : offcolor));
    p.drawRoundedRect(frame, 3, 3);

    if (!caption.empty()) {
        QFont font = uifont(Textfont, textsize, Bold, Italic, underline);
        p.setFont(font);
        p.setPen(qcolor(lit ? TextLitcolor : TextOffColor));
        const QString text = QString::fromStdString(caption);
        double textwidth = QFontMetricsF(font).horizontalAdvance(text);
        double x = std::trunc(w / 2.0 - textwidth / 2);
        double y = std::trunc(h / 2.0 + textsize / 2.0);
        p.drawText(QPointF(x, y + deltay), text);
    }

    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(0, 0, w - 2, h - 2), 3, 3);
    p.end();
    surface->present(picture);
}

void dkkey::setcaption(const std::string& s)
{
    if (sametext(s, caption))
        return;
    caption = s;
    redraw();
}

void dkkey::setlit(bool b)
{
    if (b == lit)
        return;
    lit = b;
    redraw();
}

void dkkey::setcolor(const std::string& name)
{
    if (sametext(name, "red")) {
        litcolor = 0xFF0000;
        TextLitcolor = 0xFFFFFF;
    }
    redraw();
}

void dkkey::setheight(int32_t h)
{
    if (!surface)
        return;
    surface->setheight(h);
    textsize = surface->height() * 4 / 7;
}

void dkkey::tag2caption()
{
    setcaption(dkutil::cmd2caption(Tag));
    if (Tag == 1 || Tag == 19)
        setlit(true);
    else if (Tag == 18 || Tag == 21 || Tag == 22)
        setcolor("Red");
}

}  // namespace vidrex
