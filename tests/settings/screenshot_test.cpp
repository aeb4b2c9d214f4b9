// Screenshots of the preferences window's three tabs and of the monitor
// window with traffic, kept as test artefacts for people to look at.
#include <gtest/gtest.h>

#include <QMenu>
#include <QTest>
#include <iostream>

#include "settings/preferences.h"
#include "settings/usbmon.h"
#include "tests/settings/settingsrig.h"
#include "tests/support/pictures.h"

namespace vidrex {
namespace {

void keep(QWidget& w, const std::string& name)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const QImage shot = w.grab().toImage();
    EXPECT_FALSE(shot.isNull());
    const std::string path = keepartefact(shot, name);
    if (qEnvironmentVariableIsSet("VIDREX_TEST_ARTEFACTS")) {
        EXPECT_FALSE(path.empty()) << "screenshot " << name << " not saved";
    }
    if (!path.empty())
        std::cout << name << " screenshot: " << path << "\n";
}

// The program's four menus, as the shell gives them to the windows.
struct shellmenus {
    QMenu file{"&File"};
    QMenu view{"view"};
    QMenu tc{"TC"};
    QMenu sc{"SC"};
    std::vector<QMenu*> all() { return {&file, &view, &tc, &sc}; }
};

TEST(Screenshot, PreferencesTabs)
{
    shellmenus menus;
    settingsrig rig;
    rig.around.menus = menus.all();
    serialdevice& deck = rig.adddevice("usb-deck");
    rig.listdevices({deck.path.string()});
    config::putconfig("port02name", deck.path.string());
    config::putconfig("cuetrip_shape", 1);
    config::putconfig("moviesize", 1);
    config::putconfig("Tportsize", 1);
    config::putconfig("windspeed", 4);
    config::putconfig("voffset", 2);
    auto p = rig.startup();
    p->showpref();
    p->show();
    const char* names[] = {"preferences_layout", "preferences_filmspeed", "preferences_setup"};
    for (int tab = 0; tab < 3; ++tab) {
        p->tabpan->setvalue(tab);
        keep(*p, names[tab]);
    }
}

TEST(Screenshot, MonitorWithTraffic)
{
    shellmenus menus;
    settingsrig rig;
    rig.around.menus = menus.all();
    auto w = usbmon::touch();
    w->setvisible(true);
    const char* in[] = {"20 01 21  Rx-0", "61 0C 01 6E  Rx-0", "61 20 0F 90  Rx-0", "20 00 20  Rx-0"};
    const char* out[] = {"10 01 11 ", "74 04 00 00 00 01 79 ", "72 20 00 81 00 00 00 00 00 00 00 00 00 00 00 00 00 00 13 ",
                         "10 01 11 "};
    for (const char* line : in)
        w->insertrow(monitorlist::cmdin, line);
    for (const char* line : out)
        w->insertrow(monitorlist::cmdout, line);
    w->inMon->showwaiting();
    w->outMon->showwaiting();
    keep(*w, "usbmon");
}

}  // namespace
}  // namespace vidrex
