#include "common/config.h"

#include <algorithm>
#include <vector>

#include "common/leadingnumber.h"
#include "common/textcase.h"
#include "platform/appfolder.h"
#include "platform/filesaver.h"
#include "platform/textfiles.h"

namespace vidrex::config {

namespace {

std::string& keyof(int32_t pair)
{
    return parray[static_cast<size_t>(2 * pair)];
}

std::string& valueof(int32_t pair)
{
    return parray[static_cast<size_t>(2 * pair + 1)];
}

bool haslineend(const std::string& s)
{
    return s.find_first_of("\r\n") != std::string::npos;
}

// A dragged window stores its place at every step of the drag: a tenth of a
// second gathers the steps into a few writes, and a crash loses at most the
// changes of that moment.
constexpr std::chrono::milliseconds settle{100};

// Made on the first save and ended with the program, which waits for it.
filesaver& saver()
{
    static filesaver s{settle};
    return s;
}

// A stored place or size, edited by hand as it may be, held to what a
// window can take.
int heldto(int32_t stored, int lowest, int highest)
{
    return static_cast<int>(std::clamp<int64_t>(stored, lowest, highest));
}

// How much of a window's span [at, at + size) lies in [from, from + length):
// negative by the gap between them when nothing does.
int64_t spanshown(int at, int size, int from, int length)
{
    return std::min<int64_t>(int64_t{at} + size, int64_t{from} + length) - std::max(at, from);
}

// The rectangle that holds every one of the areas.
screenrect spanof(const std::vector<screenrect>& areas)
{
    int64_t left = areas.front().left, top = areas.front().top, right = left, bottom = top;
    for (const screenrect& a : areas) {
        left = std::min<int64_t>(left, a.left);
        top = std::min<int64_t>(top, a.top);
        right = std::max(right, int64_t{a.left} + a.width);
        bottom = std::max(bottom, int64_t{a.top} + a.height);
    }
    return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
            static_cast<int>(bottom - top)};
}

// A window where less than a corner of windowsmallest shows on any of the
// areas, moved wholly onto the nearest one as far as its size lets it. A
// window that shows keeps its place.
screenrect shownon(screenrect r, const std::vector<screenrect>& areas)
{
    const int64_t wantedacross = std::min(windowsmallest, r.width);
    const int64_t wanteddown = std::min(windowsmallest, r.height);
    const screenrect* nearest = nullptr;
    int64_t nearestmissing = 0;
    for (const screenrect& a : areas) {
        const int64_t missing = std::max<int64_t>(0, wantedacross - spanshown(r.left, r.width, a.left, a.width)) +
                                std::max<int64_t>(0, wanteddown - spanshown(r.top, r.height, a.top, a.height));
        if (missing == 0)
            return r;
        if (!nearest || missing < nearestmissing) {
            nearest = &a;
            nearestmissing = missing;
        }
    }
    r.left = std::max(nearest->left, std::min(r.left, nearest->left + nearest->width - r.width));
    r.top = std::max(nearest->top, std::min(r.top, nearest->top + nearest->height - r.height));
    return r;
}

// Reads the place stored under `base`, and the size with it, into the
// window; an absent key leaves that coordinate as the window has it. What
// was read is held to the window bounds and then to the screens.
void restorewindow(windowgeometry& w, const std::string& base, bool withsize)
{
    const screenrect was{w.left(), w.top(), w.width(), w.height()};
    screenrect r = was;
    auto read = [&](const char* key, int& into, int lowest, int highest) {
        const int32_t value = getint(base + key);
        if (cfound)
            into = heldto(value, lowest, highest);
        return cfound;
    };
    const bool left = read("_left", r.left, -windowlargest, windowlargest);
    const bool top = read("_top", r.top, -windowlargest, windowlargest);
    const bool width = withsize && read("_width", r.width, windowsmallest, windowlargest);
    const bool height = withsize && read("_height", r.height, windowsmallest, windowlargest);
    if (!left && !top && !width && !height)
        return;
    // A stored size is no larger than the screens show together (a size of
    // the window's own design may be), and the window shows on one of them.
    // An empty area shows nothing: it neither widens what they show nor
    // takes the window.
    std::vector<screenrect> areas = w.screenareas();
    std::erase_if(areas, [](const screenrect& a) { return isempty(a); });
    if (!areas.empty()) {
        const screenrect all = spanof(areas);
        if (width)
            r.width = std::min(r.width, all.width);
        if (height)
            r.height = std::min(r.height, all.height);
        r = shownon(r, areas);
    }
    // A stored coordinate is set even when the window has it already: a
    // window placed by code is not placed again by the window system.
    if (width)
        w.setwidth(r.width);
    if (height)
        w.setheight(r.height);
    if (left || r.left != was.left)
        w.setleft(r.left);
    if (top || r.top != was.top)
        w.settop(r.top);
}

}  // namespace

void initconfig(const std::string& base)
{
    // What this run saved must be in the file before it is read again.
    waitsaved();
    parray.fill({});
    filename = base + ".ini";
    auto lines = readlines(appfolder() / filename);
    if (!lines)
        return;
    for (size_t i = 0; i < parray.size() && i < lines->size(); ++i)
        parray[i] = std::move((*lines)[i]);
}

int32_t findconfig(const std::string& key)
{
    cfound = false;
    for (int32_t k = 0; k < pairs; ++k) {
        // The first free pair ends the table for lookups.
        if (keyof(k).empty())
            return k;
        if (sametext(keyof(k), key)) {
            cfound = true;
            return k;
        }
    }
    return -1;
}

std::string getstring(const std::string& key)
{
    int32_t k = findconfig(key);
    return cfound ? valueof(k) : std::string();
}

int32_t getint(const std::string& key)
{
    std::string v = getstring(key);
    return cfound ? wholepart(leadingnumber(v)) : -1;
}

int32_t getint0(const std::string& key)
{
    std::string v = getstring(key);
    return cfound ? wholepart(leadingnumber(v)) : 0;
}

bool getbool(const std::string& key)
{
    std::string v = getstring(key);
    return cfound && sametext(v, "true");
}

std::string getfont(const std::string& key)
{
    std::string v = getstring(key);
    return v.empty() ? "Tahoma" : v;
}

void putconfig(const std::string& key, const std::string& value)
{
    // The file has one line per entry and no escapes: a line end inside a
    // key or value would shift every later line.
    if (haslineend(key) || haslineend(value))
        return;
    int32_t k = findconfig(key);
    if (k < 0)
        return;  // all pairs taken: no room for a new key
    keyof(k) = key;
    // Values are file and device names among others, which differ by letter
    // case alone: only the very same text is no change.
    if (valueof(k) != value) {
        valueof(k) = value;
        saveconfig();
    }
}

void putconfig(const std::string& key, int32_t value)
{
    putconfig(key, std::to_string(value));
}

void putconfig(const std::string& key, const char* value)
{
    putconfig(key, std::string(value));
}

void putbool(const std::string& key, bool b)
{
    putconfig(key, b ? "true" : "false");
}

void saveconfig()
{
    // The table as it is now, under the name it has now. Written aside and
    // renamed over the old file, so a crash or a full disk never leaves a
    // truncated file; a failed save keeps the change in the table for the
    // next one.
    saver().save(appfolder() / filename, std::vector<std::string>(parray.begin(), parray.end()));
}

bool waitsaved()
{
    return saver().wait();
}

void setsavewriter(filesaver::writer write)
{
    saver().setwriter(std::move(write));
}

void getwindowpoz(windowgeometry& w, const std::string& base)
{
    restorewindow(w, base, false);
}

void putwindowpoz(const windowgeometry& w, const std::string& base)
{
    putconfig(base + "_left", w.left());
    putconfig(base + "_top", w.top());
}

void getwindowsize(windowgeometry& w, const std::string& base)
{
    restorewindow(w, base, true);
}

void putwindowsize(const windowgeometry& w, const std::string& base)
{
    putconfig(base + "_width", w.width());
    putconfig(base + "_height", w.height());
}

}  // namespace vidrex::config
