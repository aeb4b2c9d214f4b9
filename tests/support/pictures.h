#pragma once
// Looking at rendered pictures in tests: colours at pixels, the box of a
// caption's ink, and screenshots kept as test artefacts.
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <cstdint>
#include <functional>
#include <string>

namespace vidrex {

// 0xRRGGBB at a pixel, alpha dropped.
inline uint32_t rgbat(const QImage& image, int x, int y)
{
    return image.pixel(x, y) & 0xFFFFFF;
}

inline bool transparentat(const QImage& image, int x, int y)
{
    return qAlpha(image.pixel(x, y)) == 0;
}

// The smallest rectangle within `area` holding every pixel for which `ink`
// holds; empty when there is none.
inline QRect inkbox(const QImage& image, const QRect& area, const std::function<bool(QRgb)>& ink)
{
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (ink(image.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

// Pixels of a colour other than `background`, opaque ones only.
inline std::function<bool(QRgb)> notcolour(uint32_t background)
{
    return [background](QRgb p) { return qAlpha(p) != 0 && (p & 0xFFFFFF) != background; };
}

// Where a text drawn with its baseline's left end at (x, baseline) puts its
// ink, for comparing with what a control drew.
inline QRect textinkbox(const QFont& font, const QString& text, int x, int baseline, QSize size)
{
    QImage reference(size, QImage::Format_ARGB32_Premultiplied);
    reference.fill(Qt::transparent);
    {
        QPainter p(&reference);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QPointF(x, baseline), text);
    }
    return inkbox(reference, reference.rect(), [](QRgb p) { return qAlpha(p) != 0; });
}

// Saves a screenshot under the test artefacts folder, when the test run
// names one. Returns the path, or an empty text.
inline std::string keepartefact(const QImage& image, const std::string& name)
{
    const QString folder = qEnvironmentVariable("VIDREX_TEST_ARTEFACTS");
    if (folder.isEmpty())
        return {};
    QDir().mkpath(folder);
    const QString path = folder + "/" + QString::fromStdString(name) + ".png";
    return image.save(path) ? path.toStdString() : std::string{};
}

}  // namespace vidrex
