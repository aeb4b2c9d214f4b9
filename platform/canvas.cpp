#include "platform/canvas.h"

#include <QMouseEvent>
#include <QPainter>

namespace vidrex {

canvas::canvas(QWidget* parent, drawncontrol& c, int left, int top, int width, int height)
    : QWidget(parent), control(c)
{
    setGeometry(left, top, width, height);
    setFocusPolicy(Qt::NoFocus);
    control.setsurface(this);
}

canvas::~canvas()
{
    if (control.getsurface() == this)
        control.setsurface(nullptr);
}

void canvas::setheight(int h)
{
    resize(QWidget::width(), h);
}

void canvas::present(const QImage& picture)
{
    last = picture;
    // Inside a paint the picture is drawn when the control returns.
    if (!painting)
        repaint();
}

void canvas::opencontrol()
{
    control.Event_Open();
}

void canvas::paintEvent(QPaintEvent*)
{
    painting = true;
    control.Event_Paint();
    painting = false;
    QPainter p(this);
    p.drawImage(0, 0, last);
}

void canvas::mousePressEvent(QMouseEvent* e)
{
    // A double click's second press counts as a press too.
    control.Event_MouseDown(static_cast<int>(e->position().x()), static_cast<int>(e->position().y()));
}

}  // namespace vidrex
