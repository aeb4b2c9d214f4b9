#pragma once
// The connected screens, the main screen first, each with its full
// rectangle and its available one (without the menu bar, panels and docks),
// in screen coordinates. Tests replace the list with screens of their own.
//
// A window system whose work area leaves a screen out (one work area for
// all screens, lying on another) reports that screen's available area as
// empty, at the origin: such a screen is given its full rectangle as its
// available one, whether the list comes from the system or from a test.
#include <optional>
#include <vector>

namespace vidrex {

struct screenrect {
    int left = 0, top = 0, width = 0, height = 0;
};

// No width or no height: a rectangle nothing fits in.
inline bool isempty(const screenrect& r)
{
    return r.width <= 0 || r.height <= 0;
}

struct screeninfo {
    screenrect full;
    screenrect available;
};

std::vector<screeninfo> screens();
// Replaces the list for the rest of the run; nullopt restores the real one.
void setscreens(std::optional<std::vector<screeninfo>> list);

// Screens of a test's own for as long as it lives.
class fakescreens {
public:
    explicit fakescreens(std::vector<screeninfo> list) { setscreens(std::move(list)); }
    ~fakescreens() { setscreens(std::nullopt); }
    fakescreens(const fakescreens&) = delete;
    fakescreens& operator=(const fakescreens&) = delete;
};

}  // namespace vidrex
