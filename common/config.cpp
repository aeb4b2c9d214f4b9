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
    int32_t a = getint(base + "_left");
    if (cfound)
        w.setleft(heldto(a, -windowlargest, windowlargest));
    int32_t b = getint(base + "_top");
    if (cfound)
        w.settop(heldto(b, -windowlargest, windowlargest));
}

void putwindowpoz(const windowgeometry& w, const std::string& base)
{
    putconfig(base + "_left", w.left());
    putconfig(base + "_top", w.top());
}

void getwindowsize(windowgeometry& w, const std::string& base)
{
    int32_t a = getint(base + "_width");
    if (cfound)
        w.setwidth(heldto(a, windowsmallest, windowlargest));
    int32_t b = getint(base + "_height");
    if (cfound)
        w.setheight(heldto(b, windowsmallest, windowlargest));
}

void putwindowsize(const windowgeometry& w, const std::string& base)
{
    putconfig(base + "_width", w.width());
    putconfig(base + "_height", w.height());
}

}  // namespace vidrex::config
