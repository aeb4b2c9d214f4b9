// The menu commands that show a window, report the screens, or hand one
// command to the player. The timecode preset and the cue commands are in
// cuecommands.cpp.
#include <array>

#include "app/app.h"
#include "app/mainwindow.h"
#include "common/commandcodes.h"
#include "deck/transport.h"
#include "platform/messages.h"
#include "platform/screens.h"
#include "settings/preferences.h"
#include "settings/usbmon.h"

namespace vidrex {

namespace {

// The SC menu's items by index, as command codes; index 7 has no item.
constexpr std::array<int32_t, 8> sccommands = {
    cmd::playstop,        // "Play/Stop"
    cmd::frameforward,    // "Frame +"
    cmd::framebackward,   // "Frame -"
    cmd::secondon,        // "Second +"
    cmd::secondback,      // "Second -"
    cmd::tensecondson,    // "10 Sec +"
    cmd::tensecondsback,  // "10 Sec -"
    cmd::localzero,
};

// The Transport window's widths for "Track Arm" on and off.
constexpr int trackarmwidth = 650;
constexpr int trackdisarmwidth = 365;

}  // namespace

bool App::_viewScreenInformation_Action()
{
    std::string report;
    const std::vector<screeninfo> list = screens();
    for (size_t i = 0; i < list.size(); ++i) {
        const screenrect& full = list[i].full;
        const screenrect& free = list[i].available;
        report += "Screen " + std::to_string(i) + " Information\n";
        report += "Left=" + std::to_string(full.left) + ", " + std::to_string(free.left) + "\n";
        report += "Width=" + std::to_string(full.width) + ", " + std::to_string(free.width) + "\n";
        report += "Top=" + std::to_string(full.top) + ", " + std::to_string(free.top) + "\n";
        report += "Height=" + std::to_string(full.height) + ", " + std::to_string(free.height) + "\n";
        report += "\n";
    }
    showmessage(report);
    return true;
}

bool App::_keysc_Action(int32_t index)
{
    if (index < 0 || index >= static_cast<int32_t>(sccommands.size()))
        return false;
    main::touch()->dkplayer.qtcmdtc(sccommands[static_cast<size_t>(index)], 0);
    return true;
}

bool App::_viewTransportControl_Action()
{
    Transport::touch()->show();
    return true;
}

bool App::_viewfileinformation_Action()
{
    main::touch()->dkplayer.showmoviedetails();
    return true;
}

// Only the width changes: the window is neither shown nor hidden, and
// nothing is stored.
bool App::_viewTrackArm_Action()
{
    QAction* item = viewTrackArm();
    item->setChecked(!item->isChecked());
    Transport::touch()->setwidth(item->isChecked() ? trackarmwidth : trackdisarmwidth);
    return true;
}

bool App::_viewpicture_Action()
{
    main::touch()->show();
    return true;
}

bool App::_GotoLocalZero_Action()
{
    main::touch()->dkplayer.golzero();
    return true;
}

// The engine reports its traffic from now on, for the rest of the run:
// lines that come while the monitor is hidden are dropped.
bool App::_viewUSBMonitor_Action()
{
    usbmon::touch()->setvisible(true);
    Transport::touch()->tpoz.view = true;
    return true;
}

// Returns once the window is closed or hidden again.
bool App::_viewpreferences_Action()
{
    auto p = preferences::touch();
    p->showpref();
    p->ShowModal();
    return true;
}

bool App::_preferencesMenu_Action()
{
    return _viewpreferences_Action();
}

bool App::_globalview_Action()
{
    Transport::touch()->setframe(windowframe::globalfloating);
    return true;
}

}  // namespace vidrex
