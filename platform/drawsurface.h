#pragma once
// The surface a drawn control paints on. A drawn control repaints itself
// whole into a fresh off-screen image of the surface's size and hands it to
// present(), which shows it at once. On screen the surface is a widget;
// headless (tests, the protocol engine without a window) there may be none.
#include <QImage>

namespace vidrex {

class drawsurface {
public:
    virtual ~drawsurface() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual void setheight(int h) = 0;
    virtual void present(const QImage& picture) = 0;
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
