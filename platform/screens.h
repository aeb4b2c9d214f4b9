#pragma once
// The connected screens, the main screen first, each with its full
// rectangle and its available one (without the menu bar, panels and docks),
// in screen coordinates. Tests replace the list with screens of their own.
#include <optional>
#include <vector>

namespace vidrex {

struct screenrect {
    int left = 0, top = 0, width = 0, height = 0;
};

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
