#pragma once
// Fonts by the names the settings and layouts use. "Tahoma" and "System"
// (the old platform's system font) map to DejaVu Sans, which the install
// script puts on every machine, so a drawing looks the same everywhere.
#include <QFont>
#include <string>

namespace vidrex {

// Sizes are in pixels: the layouts were made on a 72 dpi screen, where a
// point is a pixel.
QFont uifont(const std::string& name, int pixelsize, bool bold = false, bool italic = false,
             bool underline = false);

}  // namespace vidrex
