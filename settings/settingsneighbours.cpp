/*
 * Keeps the one settingsneighbours shared by both windows: setneighbours stores the pointer, and
 * neighbours returns it, asserting that one is installed.
 */
#include "settings/settingsneighbours.h"

#include <cassert>

namespace vidrex::settingswindows {

namespace {
settingsneighbours* installed = nullptr;
}  // namespace

void setneighbours(settingsneighbours* n)
{
    installed = n;
}

settingsneighbours& neighbours()
{
    assert(installed && "the preferences and monitor windows need their neighbours installed");
    return *installed;
}

}  // namespace vidrex::settingswindows
