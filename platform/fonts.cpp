#include "platform/fonts.h"

#include "common/textcase.h"

namespace vidrex {

QFont uifont(const std::string& name, int pixelsize, bool bold, bool italic, bool underline)
{
    QFont font(QString::fromStdString(name));
    if (name.empty() || sametext(name, "tahoma") || sametext(name, "system")) {
        font = QFont(QStringLiteral("DejaVu Sans"));
        // The condensed faces carry this width class, so it selects them.
        font.setStretch(QFont::SemiCondensed);
    }
    // A size of 0 or less would make Qt warn and pick its own; keep one pixel.
    font.setPixelSize(pixelsize > 0 ? pixelsize : 1);
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

}  // namespace vidrex
