// The monitor window: its form, its making without side effects, the
// traffic rows as the Transport window adds them, the rate trim and its
// presets, the shuttle setting, the out-point and sync keys, hiding and
// the close box.
#include "settings/usbmon.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QMenuBar>
#include <QTest>

#include "deck/transport.h"
#include "tests/deck/fakeowner.h"
#include "tests/settings/settingsrig.h"

namespace vidrex {
namespace {

// What the application shell does for the Transport window's traffic
// handlers: the monitor fetched by name (made when there is none), its
// fvisible asked, the line inserted.
struct shelltraffic : transportneighbours {
    // The shell's traffic handlers are the only part of this neighbour the tests use; the player,
    // polling, saving, menu bar and quit are empty.
    transportplayer* player() override { return nullptr; }
    void xpoll() override {}
    void savetcfile() override {}
    // Asking whether the monitor is shown goes through touch, so it makes a hidden monitor when
    // none exists; the traffic test relies on this when its first frame arrives before any window.
    bool monitorshown() override { return usbmon::touch()->fvisible; }
    void insertmonitorrow(monitorlist list, const std::string& line) override { usbmon::touch()->insertrow(list, line); }
    void setmenubar(window&) override {}
    void quit() override {}
};

// Collects the rows in list order, newest first; rowcount and row give the list's content at once,
// even while lines still wait to be shown on screen.
std::vector<std::string> rowsof(const trafficlist& list)
{
    std::vector<std::string> rows;
    for (int i = 0; i < list.rowcount(); ++i)
        rows.push_back(list.row(i));
    return rows;
}

// Each test has its own rig, so the settings folder, the neighbours and the player start new every
// time.
class Monitor : public testing::Test {
protected:
    // A movie of 25 frames per second open in the player, stopped at frame
    // 100; its record cleared.
    std::shared_ptr<fakemovie> loadmovie()
    {
        config::putconfig("windspeed", 4);
        config::putconfig("voffset", 0);
        dkmovieplayer& player = rig.around.player;
        player.Event_Open();
        // The scripted opener hands this movie to the next openmovie call.
        auto m = fakemovie::uniform(50000, 2000, 3000);
        rig.around.opener.next.opened = m;
        bool opened = false;
        player.openmovie("/movies/clip.mov", [&](bool ok) { opened = ok; });
        // The callback has already run when openmovie returns, so success can be checked straight
        // away.
        EXPECT_TRUE(opened);
        // With 2000 time units a frame, 100 * 2000 puts the movie at frame 100; qtpoll lets the
        // player see it before stop holds it there.
        m->now = 100 * 2000;
        player.qtpoll();
        player.qtcmdtc(cmd::stop, 0);
        // Cleared so that each test sees only the movie calls it causes.
        m->calls.clear();
        return m;
    }

    // setvisible(true), unlike a plain show, also sets fvisible, which decides whether traffic
    // rows are kept.
    std::shared_ptr<usbmon> shown()
    {
        auto w = usbmon::touch();
        w->setvisible(true);
        return w;
    }

    void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, 5)); }

    settingsrig rig;
};

TEST_F(Monitor, FormHasEveryControlAtItsPlaceUnderTheMenuBar)
{
    // The menu is set before the first touch, so setmenubar hands this one-menu list to the window
    // and its bar shows one action.
    QMenu view("view");
    view.addAction("USB Monitor");
    rig.around.menus = {&view};
    auto w = usbmon::touch();
    EXPECT_EQ(w->title(), "USB Monitor");
    EXPECT_EQ(rig.around.menubars, std::vector<window*>{w.get()});
    ASSERT_GT(w->menubarheight(), 0);
    EXPECT_EQ(w->findChild<QMenuBar*>()->actions().size(), 1);
    EXPECT_EQ(w->width(), 841);
    EXPECT_EQ(w->height(), 227);
    const Qt::WindowFlags flags = w->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint) << "a global floating window";
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    // Equal minimum and maximum sizes keep the window at 841 by 227.
    EXPECT_EQ(w->minimumSize(), w->maximumSize()) << "not resizable";

    struct control {
        const char* name;
        QWidget* widget;
        std::string caption;
        QRect place;
    };
    // Tries button, then label, then group box; any other widget counts as uncaptioned.
    auto text = [](QWidget* c) -> std::string {
        if (auto* b = qobject_cast<QAbstractButton*>(c))
            return b->text().toStdString();
        if (auto* l = qobject_cast<QLabel*>(c))
            return l->text().toStdString();
        if (auto* g = qobject_cast<QGroupBox*>(c))
            return g->title().toStdString();
        return {};
    };
    const control controls[] = {
        {"Khide", w->Khide, "Hide", {10, 16, 40, 22}},
        {"xpoz", &w->xpozcanvas(), "", {73, 14, 112, 30}},
        {"xtally", &w->xtallycanvas(), "", {207, 14, 41, 30}},
        {"poz90", w->poz90, "poz90", {260, 14, 270, 20}},
        {"StaticText1", w->StaticText1, "Cmd Out", {260, 36, 100, 20}},
        {"StaticText2", w->StaticText2, "Cmd In", {546, 36, 100, 20}},
        {"outMon", w->outMon, "", {260, 56, 274, 105}},
        {"inMon", w->inMon, "", {542, 56, 274, 105}},
        {"GroupBox1", w->GroupBox1, "S9Status", {20, 56, 111, 151}},
        {"GroupBox2", w->GroupBox2, "S9Stat2", {137, 57, 111, 151}},
        {"ErrO", w->ErrO, "ErrO", {260, 173, 87, 20}},
        {"ErrD", w->ErrD, "ErrD", {365, 173, 87, 20}},
        {"nominal", w->nominal, "Nominal", {399, 173, 59, 22}},
        {"kclear", w->kclear, "Clear", {470, 173, 60, 22}},
        {"speed", w->speed, "Untitled", {554, 183, 100, 20}},
        {"ksync", &w->ksynccanvas(), "", {671, 184, 58, 23}},
        {"phase", w->phase, "Untitled", {741, 184, 51, 20}},
        {"Slider1", w->Slider1, "", {272, 196, 100, 16}},
        {"km1", w->km1, "-1%", {384, 196, 45, 22}},
        {"kp1", w->kp1, "+1%", {432, 196, 45, 22}},
        {"Slider2", w->Slider2, "", {526, 207, 100, 16}},
    };
    for (const control& c : controls) {
        SCOPED_TRACE(c.name);
        // Every control sits in the control area, so its geometry is measured from there, below
        // the menu bar.
        EXPECT_EQ(c.widget->parentWidget(), w->controlarea());
        EXPECT_EQ(c.widget->geometry(), c.place);
        EXPECT_EQ(text(c.widget), c.caption);
    }
    EXPECT_EQ(w->xpoz.caption, "Caption");
    EXPECT_EQ(w->xtally.caption, "Caption");
    // The three key canvases share style; only their text size differs with their height.
    for (dkkey* k : {&w->xpoz, &w->xtally, &w->ksync}) {
        EXPECT_TRUE(k->Bold);
        EXPECT_EQ(k->litcolor, 0x80FF80u);
        EXPECT_EQ(k->Textfont, "System");
    }
    EXPECT_EQ(w->xpoz.textsize, 17) << "from its height of 30";
    EXPECT_EQ(w->ksync.textsize, 13) << "from its height of 23";

    // Indexes 0 to 7 go in GroupBox1 and 8 onwards in GroupBox2; i % 8 > 0 skips the first of each
    // column, so spacing is checked only inside a column, e.g. status[9].y - status[8].y = 16.
    for (size_t i = 0; i < w->status.size(); ++i) {
        SCOPED_TRACE("status(" + std::to_string(i) + ")");
        QGroupBox* column = i < 8 ? w->GroupBox1 : w->GroupBox2;
        EXPECT_EQ(w->status[i]->parentWidget(), column);
        EXPECT_EQ(w->status[i]->size(), QSize(89, 10));
        EXPECT_FALSE(w->status[i]->isChecked());
        EXPECT_FALSE(w->status[i]->isEnabled()) << "its group box is disabled";
        if (i % 8 > 0) {
            EXPECT_EQ(w->status[i]->y() - w->status[i - 1]->y(), 16);
        }
    }
    EXPECT_EQ(w->status[0]->text(), "nlockplayb");
    EXPECT_EQ(w->status[1]->text(), "Gotobit");
    EXPECT_EQ(w->status[2]->text(), "Slowbit");
    EXPECT_EQ(w->status[3]->text(), "Fastbit");

    EXPECT_EQ(w->Slider1->minimum(), 63000);
    EXPECT_EQ(w->Slider1->maximum(), 70000);
    EXPECT_EQ(w->Slider1->singleStep(), 1);
    EXPECT_EQ(w->Slider1->pageStep(), 1);
    // With tracking, each move of the trim reaches the player; Slider2 without tracking reports a
    // drag only on release.
    EXPECT_TRUE(w->Slider1->hasTracking());
    EXPECT_EQ(w->Slider2->minimum(), 5);
    EXPECT_EQ(w->Slider2->maximum(), 20);
    EXPECT_EQ(w->Slider2->pageStep(), 20);
    EXPECT_FALSE(w->Slider2->hasTracking());
}

// Made hidden, with fvisible false, and without setting a rate or mshut.
TEST_F(Monitor, MakingTheWindowSetsNothingAndTheFirstShowingIsEmpty)
{
    // The movie is playing and mshut is 9 before the window exists, and calls are cleared, so any
    // rate call or mshut change afterwards would come from making the window.
    auto m = loadmovie();
    rig.around.player.qtcmdtc(cmd::play, 0);
    rig.around.player.mshut = 9;
    m->calls.clear();

    auto w = usbmon::touch();
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->fvisible);
    EXPECT_TRUE(m->calls.empty()) << "no rate set";
    EXPECT_EQ(rig.around.player.mshut, 9);

    w->setvisible(true);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->fvisible);
    EXPECT_EQ(w->inMon->rowcount(), 0);
    EXPECT_EQ(w->outMon->rowcount(), 0);
    EXPECT_EQ(w->speed->text(), "Untitled");
    // The trim starts at 65536 while the speed text stays "Untitled", so the text changes only
    // once the slider moves.
    EXPECT_EQ(w->Slider1->value(), 65536);
    EXPECT_EQ(w->Slider2->value(), 5);
    EXPECT_EQ(w->ksync.caption, "Sync");
    EXPECT_FALSE(w->ksync.lit);
}

// The Transport window's traffic, as the shell routes it: each frame and
// reply on top of its list while the window is shown, dropped while it is
// hidden; the close box ends the window, and the next line makes a new,
// hidden, empty one.
TEST_F(Monitor, TrafficRowsComeNewestFirstOnlyWhileShown)
{
    shelltraffic shell;
    // Transport now routes its traffic through the shell above, as the application does.
    Transport::setneighbours(&shell);
    auto t = Transport::touch();
    t->tpoz.view = true;
    auto frame = [&](const char* text) { t->tpoz.newrxdata(hex(text)); };

    // This frame asks monitorshown, whose touch makes a hidden monitor; the frame itself is not
    // kept.
    frame("20 00 20");  // no monitor shown yet: made hidden, nothing kept
    ASSERT_TRUE(usbmon::exists());
    EXPECT_EQ(usbmon::touch()->inMon->rowcount(), 0);

    auto w = shown();
    frame("20 00 20");
    frame("20 01 21");
    ASSERT_EQ(w->inMon->rowcount(), 2);
    // Only the first 8 characters are compared, since rows made from received frames carry more
    // text after the bytes.
    EXPECT_EQ(w->inMon->row(0).substr(0, 8), "20 01 21") << "the newest on top";
    EXPECT_EQ(w->inMon->row(1).substr(0, 8), "20 00 20");
    // Each of the two frames produced the same outgoing reply, so the out list holds two equal
    // rows.
    EXPECT_EQ(rowsof(*w->outMon), (std::vector<std::string>{"10 01 11 ", "10 01 11 "}));

    // Khide clears fvisible as well as hiding, so the next frame is dropped rather than kept.
    click(w->Khide);
    EXPECT_FALSE(w->fvisible);
    EXPECT_FALSE(w->isVisible());
    frame("61 0C 01 6E");
    EXPECT_EQ(w->inMon->rowcount(), 2) << "dropped while hidden";

    w->setvisible(true);
    // Rows kept before hiding survive; only lines arriving while hidden are lost.
    EXPECT_EQ(w->inMon->rowcount(), 2) << "kept while hidden";
    frame("00 11 11");
    ASSERT_EQ(w->inMon->rowcount(), 3);
    EXPECT_EQ(w->inMon->row(0).substr(0, 8), "00 11 11");
    EXPECT_EQ(w->inMon->row(1).substr(0, 8), "20 01 21");

    // Closing ends the window, so the next frame makes a new one through the shell's touch.
    w->close();
    EXPECT_FALSE(usbmon::exists());
    frame("20 00 20");
    ASSERT_TRUE(usbmon::exists());
    auto fresh = usbmon::touch();
    EXPECT_NE(fresh, w);
    EXPECT_FALSE(fresh->isVisible());
    EXPECT_FALSE(fresh->fvisible);
    EXPECT_EQ(fresh->inMon->rowcount(), 0);
    EXPECT_EQ(fresh->outMon->rowcount(), 0);

    // The Transport window is closed and its posted events run while the shell is still its
    // neighbour, and only then is the neighbour cleared.
    t->close();
    QCoreApplication::sendPostedEvents();
    Transport::setneighbours(nullptr);
}

// Each list keeps its newest lines only, those waiting to show and those
// shown together.
TEST_F(Monitor, EachListKeepsItsNewestRows)
{
    auto w = shown();
    const int extra = 10;
    auto insert = [&](int from, int to) {
        for (int i = from; i < to; ++i)
            w->insertrow(monitorlist::cmdout, "line " + std::to_string(i));
    };
    auto expectnewest = [&](int last) {
        EXPECT_EQ(w->outMon->rowcount(), usbmon::keptrows);
        EXPECT_EQ(w->outMon->row(0), "line " + std::to_string(last));
        EXPECT_EQ(w->outMon->row(usbmon::keptrows - 1), "line " + std::to_string(last - usbmon::keptrows + 1));
    };
    insert(0, usbmon::keptrows + extra);
    expectnewest(usbmon::keptrows + extra - 1);
    // showwaiting moves waiting lines onto the screen model at once; the model is capped at
    // keptrows too.
    w->outMon->showwaiting();
    EXPECT_EQ(w->outMon->model()->rowCount(), usbmon::keptrows);
    // Lines waiting and lines already shown are trimmed together, so the newest keptrows lines
    // remain across both.
    insert(usbmon::keptrows + extra, usbmon::keptrows + 2 * extra);
    expectnewest(usbmon::keptrows + 2 * extra - 1);
    w->outMon->showwaiting();
    EXPECT_EQ(w->outMon->model()->rowCount(), usbmon::keptrows);
    expectnewest(usbmon::keptrows + 2 * extra - 1);
    EXPECT_EQ(w->inMon->rowcount(), 0) << "the other list is its own";
}

// A line is in its list at once, but shows once the burst it came in has
// been quiet for a moment, all the lines that waited in one go: laying the
// list out and painting it never holds up the reply to the next request of
// the burst. A steady stream, never quiet for long, shows as it flows.
TEST_F(Monitor, LinesShowAfterTheirBurstAndAStreamShowsAsItFlows)
{
    auto w = shown();
    // The view's model holds only what is on screen, while rowcount and row hold every line at
    // once.
    const QAbstractItemModel* onscreen = w->inMon->model();
    w->insertrow(monitorlist::cmdin, "61 0C 01 6E  Rx-0");
    w->insertrow(monitorlist::cmdin, "61 20 0A 8B  Rx-0");
    EXPECT_EQ(rowsof(*w->inMon), (std::vector<std::string>{"61 20 0A 8B  Rx-0", "61 0C 01 6E  Rx-0"}));
    EXPECT_EQ(onscreen->rowCount(), 0) << "shown inside the burst";
    // Waits for the burst's quiet interval to pass, after which both lines show in one go, newest
    // on top.
    QTRY_COMPARE(onscreen->rowCount(), 2);
    EXPECT_EQ(onscreen->index(0, 0).data().toString(), "61 20 0A 8B  Rx-0");
    EXPECT_EQ(onscreen->index(1, 0).data().toString(), "61 0C 01 6E  Rx-0");

    QElapsedTimer flowing;
    flowing.start();
    // Inserting every quietms / 4 never leaves the list quiet for quietms; the loop ends once the
    // screen shows more than 2 rows, or after 5 seconds.
    while (onscreen->rowCount() == 2 && flowing.elapsed() < 5000) {
        w->insertrow(monitorlist::cmdin, "61 0C 01 6E  Rx-0");
        QTest::qWait(trafficlist::quietms / 4);
    }
    EXPECT_GT(onscreen->rowCount(), 2) << "a stream without a pause never showed";
}

TEST_F(Monitor, ClearEmptiesBothLists)
{
    auto w = shown();
    w->insertrow(monitorlist::cmdin, "20 01 21  Rx-0");
    w->insertrow(monitorlist::cmdout, "10 01 11 ");
    click(w->kclear);
    EXPECT_EQ(w->inMon->rowcount(), 0);
    EXPECT_EQ(w->outMon->rowcount(), 0);
    w->insertrow(monitorlist::cmdin, "20 00 20  Rx-0");
    EXPECT_EQ(rowsof(*w->inMon), std::vector<std::string>{"20 00 20  Rx-0"});
}

// The trim reaches the movie only while the player plays, past its command
// entry: the player's state stays. Stopped or winding, only the slider and
// the speed text change; without a movie, only the slider.
TEST_F(Monitor, RateTrimReachesOnlyAPlayingMovie)
{
    struct row {
        const char* name;
        bool movie;
        int32_t command;  // brings the player into its state
        bool rateset;
        const char* speed;
    };
    const row rows[] = {
        {"playing", true, cmd::play, true, "1.06812"},
        {"stopped", true, cmd::stop, false, "1.06812"},
        {"fast forward", true, cmd::fastforward, false, "1.06812"},
        {"reverse", true, cmd::reverseplay, false, "1.06812"},
        {"no movie", false, cmd::play, false, "Untitled"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // A rig for each row, so every row starts with a new player, movie and window.
        settingsrig fresh;
        std::shared_ptr<fakemovie> m;
        dkmovieplayer& player = fresh.around.player;
        if (r.movie) {
            config::putconfig("windspeed", 4);
            player.Event_Open();
            m = fakemovie::uniform(50000, 2000, 3000);
            fresh.around.opener.next.opened = m;
            player.openmovie("/movies/clip.mov");
        }
        player.qtcmdtc(r.command, 0);
        // The player's state and the movie's rate are noted before the trim, to check afterwards
        // that only a playing movie's rate changed.
        const int32_t state = player.qttally();
        const int32_t rate = m ? m->speed : 0;
        if (m)
            m->calls.clear();

        auto w = usbmon::touch();
        w->setvisible(true);
        // 70000 is the slider's maximum; the speed text is 70000 / 65536, about 1.06812.
        w->Slider1->setValue(70000);
        EXPECT_EQ(w->Slider1->value(), 70000);
        // Without a movie the speed text stays "Untitled"; with one it follows the slider whatever
        // the player's state.
        EXPECT_EQ(w->speed->text(), r.speed);
        EXPECT_EQ(player.qttally(), state) << "the player's state stays";
        if (m) {
            EXPECT_EQ(m->calls, r.rateset ? std::vector<std::string>{"setrate 70000"} : std::vector<std::string>{});
            EXPECT_EQ(m->speed, r.rateset ? 70000 : rate);
        }
    }
}

TEST_F(Monitor, PresetsSetTheSliderAndThroughItTheRate)
{
    auto m = loadmovie();
    rig.around.player.qtcmdtc(cmd::play, 0);
    m->calls.clear();
    auto w = shown();

    // The presets are fixed values, not steps: -1% sets 65536 - 250 = 65286, and +1% then sets
    // 65536 + 250 = 65786, not back to 65536.
    click(w->km1);
    EXPECT_EQ(w->Slider1->value(), 65286);
    click(w->kp1);
    EXPECT_EQ(w->Slider1->value(), 65786);
    EXPECT_EQ(m->speed, 65786);
    // The text is the slider over 65536, here about 1.00381.
    EXPECT_EQ(w->speed->text(), QString::number(65786 / 65536.0));
    // Nominal puts back 65536, which is exactly 1.
    click(w->nominal);
    EXPECT_EQ(w->Slider1->value(), 65536);
    EXPECT_EQ(w->speed->text(), "1");
    EXPECT_EQ(m->calls, (std::vector<std::string>{"setrate 65286", "setrate 65786", "setrate 65536"}));

    // The player's next command sets the rate anew; the preset standing on
    // the slider applies once more.
    click(w->kp1);
    // Stopping and playing again resets the movie to 65536 although the slider still stands at
    // 65786.
    rig.around.player.qtcmdtc(cmd::stop, 0);
    rig.around.player.qtcmdtc(cmd::play, 0);
    EXPECT_EQ(m->speed, 65536);
    m->calls.clear();
    // The slider already holds 65786, yet the preset still sends the rate, so it takes effect
    // without the slider's value changing.
    click(w->kp1);
    EXPECT_EQ(m->calls, std::vector<std::string>{"setrate 65786"});
}

TEST_F(Monitor, TheTrimStaysWithItsMovie)
{
    auto m = loadmovie();
    rig.around.player.qtcmdtc(cmd::play, 0);
    auto w = shown();
    // 66000 trims the current movie; the next movie opens at 65536 while the slider and text keep
    // 66000.
    w->Slider1->setValue(66000);
    auto next = fakemovie::uniform(50000, 2000, 3000);
    rig.around.opener.next.opened = next;
    rig.around.player.openmovie("/movies/next.mov");
    rig.around.player.qtcmdtc(cmd::play, 0);
    EXPECT_EQ(next->speed, 65536) << "the new movie is not trimmed";
    EXPECT_EQ(w->Slider1->value(), 66000);
    EXPECT_EQ(w->speed->text(), QString::number(66000 / 65536.0));
}

TEST_F(Monitor, ShuttleSliderSetsMshut)
{
    auto w = shown();
    // Each value set on the shuttle slider goes straight to the player's mshut.
    w->Slider2->setValue(12);
    EXPECT_EQ(rig.around.player.mshut, 12);
    w->Slider2->setValue(20);
    EXPECT_EQ(rig.around.player.mshut, 20);
}

TEST_F(Monitor, XpozSetsTheOutPointToTheFirstFrame)
{
    auto w = shown();
    click(&w->xpozcanvas());
    // Without a movie the out point stays at -1.
    EXPECT_EQ(rig.around.player.outpoint(), -1) << "ignored without a movie";

    loadmovie();
    // An out point at 300 and a running loop are set first, so the click's reset to frame 0 and
    // its clearing of the loop are both visible.
    rig.around.player.qtcmdtc(cmd::setout, 300);
    rig.around.player.qtcmdtc(cmd::loop, 0);
    ASSERT_NE(rig.around.player.loopflag(), 0);
    click(&w->xpozcanvas());
    EXPECT_EQ(rig.around.player.outpoint(), 0);
    EXPECT_EQ(rig.around.player.loopflag(), 0) << "the loop is cleared";
}

TEST_F(Monitor, SyncTogglesItsOwnLight)
{
    auto w = shown();
    click(&w->ksynccanvas());
    // Each click flips the light; it has no other effect tested here.
    EXPECT_TRUE(w->ksync.lit);
    click(&w->ksynccanvas());
    EXPECT_FALSE(w->ksync.lit);
}

// Hidden and shown again, the window keeps its rows, sliders and light;
// the close box ends it, and the next touch makes it new.
TEST_F(Monitor, HideKeepsEverythingAndTheCloseBoxEndsIt)
{
    auto w = shown();
    w->insertrow(monitorlist::cmdin, "20 01 21  Rx-0");
    w->Slider1->setValue(65786);
    w->Slider2->setValue(9);
    // The rows, both sliders and the sync light are set before hiding, to be checked after showing
    // again.
    click(&w->ksynccanvas());
    click(w->Khide);
    EXPECT_FALSE(w->isVisible());
    w->setvisible(true);
    EXPECT_EQ(w->inMon->rowcount(), 1);
    EXPECT_EQ(w->Slider1->value(), 65786);
    EXPECT_EQ(w->Slider2->value(), 9);
    EXPECT_TRUE(w->ksync.lit);

    // After closing, touch makes a new window with the defaults: no rows, trim 65536, shuttle 5,
    // light off.
    w->close();
    auto fresh = usbmon::touch();
    EXPECT_NE(fresh, w);
    EXPECT_FALSE(fresh->isVisible());
    EXPECT_EQ(fresh->inMon->rowcount(), 0);
    EXPECT_EQ(fresh->Slider1->value(), 65536);
    EXPECT_EQ(fresh->Slider2->value(), 5);
    EXPECT_FALSE(fresh->ksync.lit);
    // The new window's shuttle shows 5, but making it sets no mshut, so the player keeps the 9 set
    // earlier.
    EXPECT_EQ(rig.around.player.mshut, 9) << "the player keeps the last mshut";
}

}  // namespace
}  // namespace vidrex
