#include "platform/canvas.h"

#include <QMouseEvent>
#include <QPainter>
#include <utility>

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

// The picture is the control's whole look after a change: it is shown
// as it is, never drawn a second time for the paint that shows it. It
// reaches the screen at the event loop's next turn, not inside the change:
// a main-loop tick that moves the position display ends sooner, and a
// serial request waiting behind it is answered first.
void canvas::present(const QImage& picture)
{
    last = picture;
    // Inside a paint the picture is drawn when the control returns.
    if (drawing)
        return;
    presented = true;
    update();
}

void canvas::opencontrol()
{
    control.Event_Open();
}

// A paint the system asks for (shown, uncovered, resized) has the control
// draw afresh: an owner may have changed what it shows without a redraw.
void canvas::paintEvent(QPaintEvent*)
{
    if (!std::exchange(presented, false)) {
        drawing = true;
        control.Event_Paint();
        drawing = false;
    }
    QPainter p(this);
    p.drawImage(0, 0, last);
}

void canvas::mousePressEvent(QMouseEvent* e)
{
    // A double click's second press counts as a press too.
    control.Event_MouseDown(static_cast<int>(e->position().x()), static_cast<int>(e->position().y()));
}

}  // namespace vidrex
