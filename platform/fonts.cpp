#include "platform/fonts.h"

#include "common/textcase.h"

namespace vidrex {

QFont uifont(const std::string& name, int pixelsize, bool bold, bool italic, bool underline)
{
    QString family = QString::fromStdString(name);
    if (name.empty() || sametext(name, "tahoma") || sametext(name, "system"))
        family = QStringLiteral("DejaVu Sans");
    QFont font(family);
    // A size of 0 or less would make Qt warn and pick its own; keep one pixel.
    font.setPixelSize(pixelsize > 0 ? pixelsize : 1);
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

}  // namespace vidrex
