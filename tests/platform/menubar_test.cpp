// Windows that carry the program's menu bar: their controls lie below the
// bar at their designed places, their geometry keeps its meaning with the
// bar counted above the control area, and the one set of menus shown in two
// windows shows a change in both.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "platform/canvas.h"
#include "platform/graphics.h"
#include "platform/window.h"
#include "tests/support/pictures.h"

namespace vidrex {
namespace {

constexpr color background = 0x00FFFF;
constexpr color face = 0x336699;

// The program's menus as the shell builds them once; every window with a
// bar shows them.
struct menumodel {
    QMenu file{"&File"};
    QMenu view{"view"};
    QAction* recent;
    QAction* trackarm;

    menumodel()
    {
        file.addAction("open");
        file.addSeparator();
        recent = file.addAction(".");
        trackarm = view.addAction("Track Arm");
        trackarm->setCheckable(true);
        trackarm->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    }
    std::vector<QMenu*> menus() { return {&file, &view}; }
};

menumodel* shared = nullptr;

// A control that paints one colour all over.
struct plaincontrol : drawncontrol {
    void Event_Paint() override
    {
        paint([](graphics& g, int w, int h) {
            g.setforecolor(face);
            g.fillroundrect(0, 0, w, h, 0, 0);
        });
    }
    void Event_Open() override {}
    bool Event_MouseDown(int, int) override { return false; }
};

// A window laid out as the main and Transport windows are: the bar first,
// then the size, then the controls at their designed places. N tells two
// such windows apart.
template <int N>
class barwindow : public singlewindow<barwindow<N>> {
public:
    plaincontrol control;
    std::unique_ptr<canvas> place;
    int moved = 0, resized = 0;

protected:
    void Event_Moved() override { ++moved; }
    void Event_Resized() override { ++resized; }

private:
    friend class singlewindow<barwindow<N>>;
    barwindow()
    {
        this->setmenubar(shared->menus());
        this->setwidth(240);
        this->setheight(100);
        QPalette p = this->palette();
        p.setColor(QPalette::Window, qcolor(background));
        this->setPalette(p);
        this->setAutoFillBackground(true);
        this->setvisibleoncreate(false);
        place = std::make_unique<canvas>(this->controlarea(), control, 10, 6, 40, 20);
    }
};
using mainlike = barwindow<1>;
using transportlike = barwindow<2>;

class MenuBar : public testing::Test {
protected:
    MenuBar() { shared = &model; }
    ~MenuBar() override
    {
        if (mainlike::exists())
            mainlike::touch()->close();
        if (transportlike::exists())
            transportlike::touch()->close();
        QCoreApplication::sendPostedEvents();
        shared = nullptr;
    }
    menumodel model;
};

TEST_F(MenuBar, ControlsLieBelowTheBarAtTheirDesignedPlaces)
{
    auto w = mainlike::touch();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    const int bar = w->menubarheight();
    ASSERT_GT(bar, 0);
    EXPECT_EQ(w->place->geometry(), QRect(10, 6, 40, 20)) << "designed places, in the control area";
    EXPECT_EQ(w->place->mapTo(w.get(), QPoint(0, 0)), QPoint(10, bar + 6));
    EXPECT_EQ(w->controlarea()->geometry(), QRect(0, bar, 240, 100));

    const QImage shot = w->grab().toImage();
    EXPECT_EQ(shot.size(), QSize(240, bar + 100));
    EXPECT_EQ(rgbat(shot, 10, bar + 6), face) << "the control is not under the bar";
    EXPECT_EQ(rgbat(shot, 49, bar + 25), face);
    EXPECT_NE(rgbat(shot, 20, bar / 2), face);
    EXPECT_EQ(rgbat(shot, 5, bar + 99), background) << "the control area reaches its full height";
}

// Stored places and sizes come back as they were, however often the
// program restarts; moves and resizes by the system are read the same way.
TEST_F(MenuBar, GeometryReadBackAndSetKeepsItsMeaning)
{
    auto w = mainlike::touch();
    const int bar = w->menubarheight();
    w->setleft(120);
    w->settop(22);
    w->setwidth(300);
    w->setheight(200);
    EXPECT_EQ(w->geometry(), QRect(120, 22, 300, bar + 200)) << "the bar's top at Top, the area below it";
    EXPECT_EQ(w->moved, 2);
    EXPECT_EQ(w->resized, 2);

    for (int restart = 0; restart < 3; ++restart) {
        const int l = w->left(), t = w->top(), wd = w->width(), h = w->height();
        w->setleft(l);
        w->settop(t);
        w->setwidth(wd);
        w->setheight(h);
        EXPECT_EQ(std::tie(l, t, wd, h), std::make_tuple(120, 22, 300, 200));
    }
    EXPECT_EQ(w->moved, 2) << "restoring a read place is no move";
    EXPECT_EQ(w->resized, 2);

    w->show();
    w->resize(320, bar + 150);  // as the user drags the window's corner
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(w->height(), 150);
    EXPECT_EQ(w->resized, 3);
    EXPECT_EQ(w->controlarea()->geometry(), QRect(0, bar, 320, 150));

    w->setwidth(60);  // too narrow for the titles
    EXPECT_EQ(w->menubarheight(), bar);
    EXPECT_EQ(w->height(), 150);

    w->setresizable(false);
    w->setheight(104);
    EXPECT_EQ(w->size(), QSize(60, bar + 104)) << "code sizes a window the user cannot";
}

// A recent-file text or the Track Arm check mark, set once through the
// shared actions, shows in the menus of both windows; the shortcut fires
// once in whichever is in front.
TEST_F(MenuBar, OneSetOfMenusShowsAChangeInBothWindows)
{
    auto a = mainlike::touch();
    auto b = transportlike::touch();
    model.recent->setText("clip one.mov");
    model.trackarm->setChecked(true);

    for (window* w : std::initializer_list<window*>{a.get(), b.get()}) {
        auto* bar = w->findChild<QMenuBar*>();
        ASSERT_NE(bar, nullptr);
        std::vector<std::string> titles;
        for (QAction* title : bar->actions())
            titles.push_back(title->text().toStdString());
        EXPECT_EQ(titles, (std::vector<std::string>{"&File", "view"}));
        QMenu* file = bar->actions().at(0)->menu();
        QMenu* view = bar->actions().at(1)->menu();
        ASSERT_TRUE(file && view);
        EXPECT_NE(file, &model.file) << "each bar has menus of its own";
        EXPECT_EQ(file->actions().at(2)->text(), "clip one.mov");
        EXPECT_TRUE(file->actions().at(1)->isSeparator());
        EXPECT_TRUE(view->actions().at(0)->isChecked());
    }

    std::vector<bool> marks;  // the check mark after each press
    QObject::connect(model.trackarm, &QAction::triggered, [&] { marks.push_back(model.trackarm->isChecked()); });
    for (window* w : std::initializer_list<window*>{a.get(), b.get()}) {
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        QTest::keyClick(w, Qt::Key_R, Qt::ControlModifier);
    }
    EXPECT_EQ(marks, (std::vector<bool>{false, true})) << "one toggle per press, in either window";
}

}  // namespace
}  // namespace vidrex
