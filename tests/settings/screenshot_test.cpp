// Screenshots of the preferences window's three tabs and of the monitor
// window with traffic, kept as test artefacts for people to look at; each
// picture is checked for what it has to show.
#include <gtest/gtest.h>

#include <QMenu>
#include <QRadioButton>
#include <QTest>
#include <iostream>

#include "settings/preferences.h"
#include "settings/trafficlist.h"
#include "settings/usbmon.h"
#include "tests/settings/settingsrig.h"
#include "tests/support/pictures.h"

namespace vidrex {
namespace {

// The window's picture, kept when the test run names an artefacts folder.
QImage keep(QWidget& w, const std::string& name)
{
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
    const QImage shot = w.grab().toImage();
    EXPECT_FALSE(shot.isNull());
    const std::string path = keepartefact(shot, name);
    if (qEnvironmentVariableIsSet("VIDREX_TEST_ARTEFACTS")) {
        EXPECT_FALSE(path.empty()) << "screenshot " << name << " not saved";
    }
    if (!path.empty())
        std::cout << name << " screenshot: " << path << "\n";
    return shot;
}

// Where a widget lies in the picture of its window.
QRect inpicture(QWidget& window, QWidget* w)
{
    return QRect(w->mapTo(&window, QPoint(0, 0)), w->size());
}

bool dark(uint32_t rgb)
{
    return ((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF) < 3 * 0x60;
}

// Whether the picture shows the radio button's dot: the middle of its
// round box, at its left end, is dark.
bool showsdot(const QImage& shot, QWidget& window, QRadioButton* radio)
{
    const QRect r = inpicture(window, radio);
    return dark(rgbat(shot, r.left() + 7, r.top() + r.height() / 2));
}

// Whether any pixel of the area differs from the background.
bool inked(const QImage& shot, const QRect& area, uint32_t background)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (rgbat(shot, x, y) != background)
                return true;
    return false;
}

// The list's rows that show text in the picture, top down, until the first
// that shows none; nothing shows below them.
int rowsshown(const QImage& shot, QWidget& window, trafficlist* list)
{
    QWidget* rows = list->viewport();
    const QRect area = inpicture(window, rows);
    const uint32_t background = rgbat(shot, area.left(), area.bottom());
    int shown = 0;
    int below = area.top();
    for (; shown < list->model()->rowCount(); ++shown) {
        const QRect row = list->visualRect(list->model()->index(shown, 0));
        const QRect inshot = row.translated(area.topLeft()).intersected(area);
        if (inshot.isEmpty() || !inked(shot, inshot, background))
            break;
        below = inshot.bottom() + 1;
    }
    EXPECT_FALSE(inked(shot, QRect(area.left(), below, area.width(), area.bottom() - below + 1), background))
        << "text below the rows";
    return shown;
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
    // Each tab's picture shows the stored choices, and only them, at the
    // places of their radio buttons.
    struct group {
        const char* name;
        radioarray& radios;
        int on;
    };
    struct tab {
        const char* picture;
        std::vector<group> groups;
    };
    const tab tabs[] = {
        {"preferences_layout",
         {{"Screen", p->scrn, 0},
          {"size", p->layoutsize, 1},
          {"Position", p->poz, 0},
          {"Cuestrip", p->qstrip, 1},
          {"Transport", p->tport, 1}}},
        {"preferences_filmspeed", {{"4% Pull", p->pull4, 0}, {"0.1% Pull", p->pull1, 0}, {"Windspeed", p->wind, 2}}},
        {"preferences_setup", {{"protocol", p->serialprotocol, 0}}},
    };
    for (int t = 0; t < 3; ++t) {
        SCOPED_TRACE(tabs[t].picture);
        p->tabpan->setvalue(t);
        const QImage shot = keep(*p, tabs[t].picture);
        for (const group& g : tabs[t].groups) {
            for (int i = 0; i < g.radios.count(); ++i) {
                EXPECT_EQ(showsdot(shot, *p, g.radios.member(i)), i == g.on)
                    << g.name << " " << g.radios.member(i)->text().toStdString();
            }
        }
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
    const QImage shot = keep(*w, "usbmon");
    // Each list shows its four lines, and nothing more.
    EXPECT_EQ(rowsshown(shot, *w, w->inMon), 4) << "commands in";
    EXPECT_EQ(rowsshown(shot, *w, w->outMon), 4) << "replies out";
}

}  // namespace
}  // namespace vidrex
