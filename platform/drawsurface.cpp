#include "platform/drawsurface.h"

namespace vidrex {

QImage newpicture(int width, int height)
{
    QImage picture(width > 0 ? width : 1, height > 0 ? height : 1, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    return picture;
}

}  // namespace vidrex
