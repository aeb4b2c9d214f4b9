#pragma once
// Fonts by the names the settings and layouts use. "Tahoma" and "System"
// (the font the layouts name for plain captions) map to DejaVu Sans Condensed: close to
// Tahoma Bold in width, so a timecode fits the displays it was laid out for
// (plain DejaVu Sans is about a tenth wider and overflows them). The install
// script puts the font on every machine, so a drawing looks the same
// everywhere; where only plain DejaVu Sans is present, Qt narrows it to the
// same width.
#include <QFont>
#include <string>

namespace vidrex {

// The size of the system font where a layout gives none, in pixels.
constexpr int systemtextsize = 12;

// Sizes are in pixels: the layouts were made on a 72 dpi screen, where a
// point is a pixel.
QFont uifont(const std::string& name, int pixelsize, bool bold = false, bool italic = false,
             bool underline = false);

}  // namespace vidrex
