#pragma once
// The shell as the neighbours of the cue strip and of the settings windows
// (preferences, monitor): each of their calls reaches the main window, its
// player, the Transport window, the menu bar or the screen layout by name.
// The application object installs it before any window is made:
//   cuestrip::setneighbours(&shell);
//   settingswindows::setneighbours(&shell);
// (The Transport window's neighbours are the main window's main loop.)
#include "cuestrip/cuestripneighbours.h"
#include "settings/settingsneighbours.h"

namespace vidrex {

class shellneighbours final : public cuestripneighbours, public settingsneighbours {
public:
    // --- the cue strip's ---
    cueplayer* player() override;
    void savetcfile() override;
    void setwaitload(int32_t ticks) override;
    void showmain() override;
    void addmenushortcuts(window& w) override;
    void quit() override;

    // --- the preferences and monitor windows' ---
    settingsplayer& dkplayer() override;
    int32_t protocol() override;
    void setprotocol(int32_t protocol) override;
    void setpozrq(bool on) override;
    bool setportdevice(const std::string& listed) override;
    std::string portdevice() override;
    bool openport() override;
    void closeport() override;
    void flushport() override;
    void updlayout() override;
    void defaultlayout() override;
    void setmenubar(window& w) override;
};

}  // namespace vidrex
