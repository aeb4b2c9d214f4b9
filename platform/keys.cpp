/*
 * Gives the arrows, Return, Enter and Escape fixed control characters; any other key yields the
 * text Qt reports it typed, which is empty for none.
 */
#include "platform/keys.h"

namespace vidrex {

std::string keytext(int qtkey, const QString& typed)
{
    switch (qtkey) {
    case Qt::Key_Left:
        return "\x1c";
    case Qt::Key_Right:
        return "\x1d";
    case Qt::Key_Up:
        return "\x1e";
    case Qt::Key_Down:
        return "\x1f";
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return "\r";
    case Qt::Key_Escape:
        return "\x1b";
    default:
        return typed.toStdString();
    }
}

}  // namespace vidrex
