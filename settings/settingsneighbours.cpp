#include "settings/settingsneighbours.h"

#include <cassert>

namespace vidrex {

namespace {
settingsneighbours* installed = nullptr;
}  // namespace

void setsettingsneighbours(settingsneighbours* n)
{
    installed = n;
}

settingsneighbours& currentneighbours()
{
    assert(installed && "the preferences and monitor windows need their neighbours installed");
    return *installed;
}

}  // namespace vidrex
