#pragma once
// The surface a drawn control paints on, and what the surface reports back.
// A drawn control repaints itself whole into a fresh off-screen picture of
// the surface's size and hands it to present(), which shows it at once. On
// screen the surface is a canvas widget; headless (tests, the protocol engine
// without a window) there may be none, and the control then draws nothing.
#include <QImage>
#include <functional>

namespace vidrex {

class graphics;

class drawsurface {
public:
    virtual ~drawsurface() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual void setheight(int h) = 0;
    virtual void present(const QImage& picture) = 0;
};

// A control drawn on a surface: the canvas passes on its paint, open and
// mouse-down events.
class drawncontrol {
public:
    virtual ~drawncontrol() = default;
    virtual void Event_Paint() = 0;
    virtual void Event_Open() = 0;
    // True claims the click for the drag and mouse-up that follow.
    virtual bool Event_MouseDown(int x, int y) = 0;

    void setsurface(drawsurface* s) { surface = s; }
    drawsurface* getsurface() const { return surface; }

protected:
    // The surface's size; 0 without one.
    int width() const { return surface ? surface->width() : 0; }
    int height() const { return surface ? surface->height() : 0; }
    // Draws the whole control into a fresh picture of the surface's size and
    // shows it at once; nothing without a surface.
    void paint(const std::function<void(graphics& g, int w, int h)>& draw);

    drawsurface* surface = nullptr;
};

// A fresh 32-bit picture of a size, transparent, so whatever lies behind the
// control shows outside its drawn face.
QImage newpicture(int width, int height);

// A surface that only keeps the last picture, for tests and headless use.
class imagesurface : public drawsurface {
public:
    imagesurface(int w, int h) : w_(w), h_(h) {}
    int width() const override { return w_; }
    int height() const override { return h_; }
    void setheight(int h) override { h_ = h; }
    void setwidth(int w) { w_ = w; }
    void present(const QImage& picture) override
    {
        last = picture;
        ++presented;
    }

    QImage last;
    int presented = 0;

private:
    int w_, h_;
};

}  // namespace vidrex
