/*
 * Keeps tolist ascending, with -1 marking its free tail, beside two small helpers for tab-split
 * lines and serial devices.
 */
#include "common/dkutil.h"
#include "platform/messages.h"
#include "platform/serialdevices.h"

namespace vidrex::dkutil {

void toinsert(int32_t v)
{
    // One insertion pass: each larger entry swaps with v and the larger value moves on to the
    // first free slot; a duplicate stops it. Inserting 5 into 3, 8, -1 gives 3, 5, 8.
    for (int32_t& entry : tolist) {
        if (entry == -1) {
            entry = v;
            return;
        }
        if (entry == v)
            return;
        if (v < entry)
            std::swap(entry, v);  // carry the larger frame on
    }
    // A full list drops the largest frame.
}

void todelete(int32_t v)
{
    bool found = false;
    // From the match on, each entry takes its successor, closing the gap; an absent frame changes
    // nothing.
    for (int i = 0; i < tolistsize; ++i) {
        if (tolist[i] == v)
            found = true;
        if (found && i + 1 < tolistsize)
            tolist[i] = tolist[i + 1];
    }
    if (found)
        tolist[tolistsize - 1] = -1;
}

void toclear()
{
    tolist.fill(-1);
}

std::string splittab(std::string& line)
{
    size_t tab = line.find('\t');
    if (tab == std::string::npos)
        return {};
    std::string before = line.substr(0, tab);
    line.erase(0, tab + 1);
    return before;
}

std::optional<std::string> getserialportn(int32_t n)
{
    auto devices = serialdevices();
    if (n >= 0 && static_cast<size_t>(n) < devices.size())
        return devices[static_cast<size_t>(n)];
    showmessage("serial port not found");
    return std::nullopt;
}

}  // namespace vidrex::dkutil
