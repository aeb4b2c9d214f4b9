#pragma once
// The widget a drawn control lives on. It keeps the control's last picture
// and shows it: a redraw outside a paint is shown as it is at the event
// loop's next turn, and a paint that Qt asks for otherwise makes the
// control redraw. So a change draws the control once. It passes on its
// window's opening and every mouse press. It never takes the keyboard focus.
//
// A canvas refers to its control without owning it: declare the canvas after
// the control, so the canvas goes first when their owner is destroyed.
#include <QImage>
#include <QWidget>

#include "platform/drawsurface.h"
#include "platform/window.h"

namespace vidrex {

class canvas : public QWidget, public drawsurface, public windowcontrol {
public:
    canvas(QWidget* parent, drawncontrol& control, int left, int top, int width, int height);
    ~canvas() override;

    int width() const override { return QWidget::width(); }
    int height() const override { return QWidget::height(); }
    void setheight(int h) override;
    void present(const QImage& picture) override;
    void opencontrol() override;

    // The picture on show, for checks.
    const QImage& picture() const { return last; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    drawncontrol& control;
    QImage last;
    bool drawing = false;     // the control draws inside a paint Qt asked for
    bool presented = false;   // the next paint shows a picture presented since the last
};

}  // namespace vidrex
