#pragma once
// A fresh, empty settings store in a temporary application folder, for
// controls and windows that read their settings when they open.
#include "common/config.h"
#include "platform/appfolder.h"
#include "tests/support/tempfolder.h"

namespace vidrex {

class settingsfolder {
public:
    settingsfolder()
    {
        setappfolder(dir.path());
        config::initconfig("Vidrex");
    }
    ~settingsfolder()
    {
        setappfolder({});
        config::initconfig("Vidrex");
    }
    // Loads the file again, as a new run of the program would.
    void restart() { config::initconfig("Vidrex"); }

private:
    tempfolder dir;
};

}  // namespace vidrex
