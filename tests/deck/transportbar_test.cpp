// The Transport window under the program's menu bar, as the application
// shell gives it one: every control stays visible below the bar at its
// designed place, at every width, and the window keeps its control area's
// size.
#include <gtest/gtest.h>

#include <QMenu>

#include "deck/transport.h"
#include "tests/deck/transportrig.h"
#include "tests/support/scriptedopener.h"
#include "tests/support/pictures.h"

namespace vidrex {
namespace {

// The shell's four menus.
struct shellmenus {
    QMenu file{"&File"};
    QMenu view{"view"};
    QMenu tc{"TC"};
    QMenu sc{"SC"};

    shellmenus()
    {
        file.addAction("open");
        view.addAction("Transport Control");
        tc.addAction("Preset Value");
        sc.addAction("Play/Stop");
    }
};

TEST(TransportUnderTheMenuBar, EveryControlStaysVisibleBelowTheBarAtItsDesignedPlace)
{
    shellmenus menus;  // outlive the rig, whose end closes the window
    scriptedopener opener;
    transportrig rig{opener.opener()};
    rig.shell.menus = {&menus.file, &menus.view, &menus.tc, &menus.sc};
    Transport& t = rig.open();
    const int bar = t.menubarheight();
    ASSERT_GT(bar, 0);

    for (int tportsize : {1, 2, 3}) {
        SCOPED_TRACE("Tportsize " + std::to_string(tportsize));
        config::putconfig("Tportsize", tportsize);
        t.updtportsize();
        EXPECT_EQ(t.height(), 104) << "the control area keeps its designed height";
        EXPECT_EQ(t.geometry().height(), bar + 104);

        std::vector<canvas*> places{&t.tpozcanvas(), &t.tincanvas(), &t.toutcanvas()};
        for (int i = 0; i < Transport::keycount; ++i)
            places.push_back(&t.key1canvas(i));
        const QRect area(0, bar, t.width(), 104);
        for (canvas* c : places) {
            const QRect onwindow(c->mapTo(&t, QPoint(0, 0)), c->size());
            EXPECT_EQ(onwindow, c->geometry().translated(0, bar)) << "at its designed place below the bar";
            if (onwindow.left() < t.width()) {
                EXPECT_TRUE(area.contains(onwindow.intersected(QRect(0, 0, t.width(), 10000))));
            }
        }

        const QImage shot = t.grab().toImage();
        const QRect position = t.tpozcanvas().geometry().translated(0, bar);
        EXPECT_EQ(rgbat(shot, position.left() + 10, position.top() + 10), 0x80FF80u) << "the position shows, lit";
        const QRect stop = t.key1canvas(7).geometry().translated(0, bar);
        EXPECT_EQ(rgbat(shot, stop.left() + 4, stop.bottom() - 4), 0x80FF80u) << "\"[]\" shows, lit";
        EXPECT_EQ(rgbat(shot, 2, bar + 101), 0x00FFFFu) << "the cyan area reaches the window's foot";
        keepartefact(shot, "transport-menubar-" + std::to_string(tportsize));
    }
}

}  // namespace
}  // namespace vidrex
