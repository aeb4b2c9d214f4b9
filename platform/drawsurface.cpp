/*
 * Turns a control's draw callback into one finished picture of its surface's size and hands that
 * picture to the surface.
 */
#include "platform/drawsurface.h"

#include "platform/graphics.h"

namespace vidrex {

void drawncontrol::paint(const std::function<void(graphics& g, int w, int h)>& draw)
{
    if (!surface)
        return;
    const int w = surface->width();
    const int h = surface->height();
    QImage picture = newpicture(w, h);
    {
        graphics g(picture);
        draw(g, w, h);
    }
    surface->present(picture);
}

QImage newpicture(int width, int height)
{
    // A zero or negative side becomes one pixel, so the painter never gets a null image.
    QImage picture(width > 0 ? width : 1, height > 0 ? height : 1, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    return picture;
}

}  // namespace vidrex
