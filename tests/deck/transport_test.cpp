// The Transport window over a scripted movie: its layout, the lighting of
// its keys, the keypad entries of the in and out points, the monitor rows,
// and the serial line on a pseudo-terminal driving the real engine and the
// real player.
#include "deck/transport.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <QTest>
#include <QTimer>
#include <iostream>
#include <optional>
#include <set>

#include "tests/controls/keypadentry.h"
#include "tests/deck/fakeowner.h"
#include "tests/deck/transportrig.h"
#include "tests/support/fakemovie.h"
#include "tests/support/pictures.h"
#include "tests/support/scriptedopener.h"

namespace vidrex {
namespace {

using namespace std::chrono_literals;

// Key indexes by caption, as the layout places them.
constexpr int keyrewind = 5, keyreverse = 6, keystop = 7, keyplay = 8, keyforward = 9;
// The Rhs key, code 20, lights only when its own cue-up stops a moving player.
constexpr int keyrhs = 10;

// The scene's movie: 25 frames per second (2000 units a frame at 50000 a
// second), 3000 frames.
constexpr int64_t unitsperframe = 2000;

// Each test opens the window through rig, which draws its movies from opener. loadscene adds the
// fixed scene most player tests start from.
class TransportWindow : public testing::Test {
protected:
    // Opens the scene's movie stopped at frame 100 with its in point at 500,
    // the position pushed; the movie's record cleared.
    std::shared_ptr<fakemovie> loadscene()
    {
        // windspeed 4 makes fast forward and rewind run at four times play rate (setrate 262144 =
        // 4 × 65536), as the click and line tests expect.
        config::putconfig("windspeed", 4);
        config::putconfig("voffset", 0);
        // 50000 units a second at 2000 a frame is 25 fps, so frame 100 shows as 00:00:04:00 and
        // the in point 500 as 00:00:20:00.
        auto m = fakemovie::uniform(50000, unitsperframe, 3000);
        opener.next.opened = m;
        EXPECT_EQ(rig.load("/movies/clip.mov"), true);
        m->now = 100 * unitsperframe;
        // The poll pushes frame 100 to the display. Command 1 then stops the player and command
        // 144 sets the in point to 500.
        rig.player.qtpoll();
        rig.player.qtcmdtc(1, 0);
        rig.player.qtcmdtc(144, 500);
        // The record is cleared so each test sees only the movie calls its own actions cause.
        m->calls.clear();
        return m;
    }

    void click(QWidget& target, QPoint at = {5, 5})
    {
        QTest::mouseClick(&target, Qt::LeftButton, {}, at);
    }

    // Clicks `target` at `at`; once the keypad shows, notes where it stands
    // and what it proposes, leaves `typed` in its display and ends the entry
    // with `key` (Return confirms, Escape aborts).
    keypadvisit enter(QWidget& target, QPoint at, const std::string& typed, Qt::Key key)
    {
        // duringentry runs the click. Then, while the keypad is up, the second function types into
        // it and ends the entry.
        return duringentry([&] { click(target, at); }, [&](keybd& pad) { typeandend(pad, typed, key); });
    }

    std::set<int> litkeys(Transport& t)
    {
        std::set<int> lit;
        // The result is a set of indexes, so the comparison ignores order and shows exactly which
        // keys are lit.
        for (int i = 0; i < Transport::keycount; ++i)
            if (t.key1[static_cast<size_t>(i)].lit)
                lit.insert(i);
        return lit;
    }

    // opener is declared before rig, so it is built first. Members initialise in declaration
    // order, and rig's initialiser calls opener.opener().
    scriptedopener opener;
    transportrig rig{opener.opener()};
};

// --- layout and size ---------------------------------------------------------

TEST_F(TransportWindow, OpensWithEveryControlInPlace)
{
    Transport& t = rig.open();
    EXPECT_EQ(t.title(), "Transport");
    EXPECT_EQ(t.height(), 104);
    EXPECT_EQ(t.width(), 190) << "no \"Tportsize\": the motion block";
    EXPECT_TRUE(t.isVisible());
    EXPECT_EQ(rig.shell.menubars, std::vector<window*>{&t});

    struct key {
        int index, code;
        const char* caption;
        QRect place;
        int textsize;
    };
    // Transport keys sit in two rows of five, 37 pixels apart from x 4 and at y 45 and 74, all
    // inside the 190-pixel block. Keys 10 to 17 start at x 208 or more and show only in wider
    // sizes. Keys 18 and 19 are the taller - and + bars on either side of the position display.
    const key keys[] = {
        {0, 130, "||<", {4, 45, 32, 24}, 13},    {1, 138, "<10", {41, 45, 32, 24}, 13},
        {2, 150, "Goto", {78, 45, 32, 24}, 13},  {3, 137, "10>", {115, 45, 32, 24}, 13},
        {4, 135, ">||", {152, 45, 32, 24}, 13},  {5, 6, "<<", {4, 74, 32, 24}, 13},
        {6, 4, "<", {41, 74, 32, 24}, 13},       {7, 1, "[]", {78, 74, 32, 24}, 13},
        {8, 3, ">", {115, 74, 32, 24}, 13},      {9, 5, ">>", {152, 74, 32, 24}, 13},
        {10, 20, "Rhs", {208, 75, 32, 24}, 13},  {11, 21, "Auto", {250, 75, 32, 24}, 13},
        {12, 142, "^", {288, 75, 32, 24}, 13},   {13, 143, "v", {325, 75, 32, 24}, 13},
        {14, 0, "???", {369, 15, 32, 24}, 13},   {15, 0, "???", {381, 46, 32, 24}, 13},
        {16, 132, ">|", {208, 40, 32, 24}, 13},  {17, 131, "|<", {208, 5, 32, 24}, 13},
        {18, 128, "-", {4, 4, 20, 35}, 20},      {19, 129, "+", {162, 4, 20, 35}, 20},
    };
    for (const key& k : keys) {
        SCOPED_TRACE("key1(" + std::to_string(k.index) + ")");
        const dkkey& d = t.key1[static_cast<size_t>(k.index)];
        EXPECT_EQ(d.Tag, k.code);
        EXPECT_EQ(d.caption, k.caption);
        EXPECT_EQ(t.key1canvas(k.index).geometry(), k.place);
        EXPECT_EQ(d.textsize, k.textsize);
    }
    EXPECT_EQ(litkeys(t), std::set<int>{keystop}) << "\"[]\" lit until the first state arrives";
    EXPECT_EQ(t.key1[11].litcolor, 0xFF0000u) << "\"Auto\" lights red";
    EXPECT_EQ(t.key1[11].TextLitcolor, 0xFFFFFFu);

    struct display {
        const char* name;
        dkkey& control;
        canvas& place;
        QRect expected;
        int textsize;
    };
    const display displays[] = {
        {"tpoz", t.tpoz, t.tpozcanvas(), {33, 6, 126, 33}, 18},
        {"tin", t.tin, t.tincanvas(), {245, 5, 112, 30}, 17},
        {"tout", t.tout, t.toutcanvas(), {245, 40, 112, 30}, 17},
    };
    for (const display& d : displays) {
        SCOPED_TRACE(d.name);
        EXPECT_EQ(d.place.geometry(), d.expected);
        EXPECT_EQ(d.control.caption, "--:--:--:--");
        EXPECT_TRUE(d.control.lit);
        EXPECT_EQ(d.control.textsize, d.textsize);
        EXPECT_EQ(rgbat(d.place.picture(), 10, 10), 0x80FF80u) << "drawn lit, light green";
    }
    EXPECT_EQ(rgbat(t.grab().toImage(), 2, 101), 0x00FFFFu) << "cyan behind the keys";
}

TEST_F(TransportWindow, TportsizeSetsTheWidthOrHidesTheWindow)
{
    Transport& t = rig.open();
    struct row {
        int tportsize;
        bool visible;
        int width;
    };
    // Width follows Tportsize: 1 gives 190, 2 gives 364 and 3 gives 648. 0 hides the window and
    // keeps the last width, and 7 and -1 both give 190. The height stays 104 throughout.
    const row rows[] = {{1, true, 190}, {2, true, 364}, {3, true, 648}, {0, false, 648},
                        {2, true, 364}, {7, true, 190}, {-1, true, 190}};
    for (const row& r : rows) {
        SCOPED_TRACE("Tportsize " + std::to_string(r.tportsize));
        config::putconfig("Tportsize", r.tportsize);
        t.updtportsize();
        EXPECT_EQ(t.isVisible(), r.visible);
        EXPECT_EQ(t.width(), r.width);
        EXPECT_EQ(t.height(), 104);
    }
}

TEST_F(TransportWindow, TportsizeZeroOpensItHidden)
{
    config::putconfig("Tportsize", 0);
    Transport& t = rig.open();
    EXPECT_FALSE(t.isVisible());
    EXPECT_TRUE(t.Seriala.devicename() == rig.link.string());
    EXPECT_TRUE(rig.portopen()) << "a hidden window still serves the line";
}

TEST_F(TransportWindow, MovedPositionIsStoredAndRestoredAtTheNextStart)
{
    Transport& t = rig.open();
    // Moving the window writes transport_left and transport_top to the settings at once.
    t.setleft(300);
    t.settop(220);
    EXPECT_EQ(config::getint("transport_left"), 300);
    EXPECT_EQ(config::getint("transport_top"), 220);

    t.close();
    // Dropping the rig's reference and flushing posted events lets the removal queued by close
    // run, after which exists() reports no window. restart then reloads the settings that the next
    // open reads.
    rig.transport.reset();
    QCoreApplication::sendPostedEvents();
    ASSERT_FALSE(Transport::exists());
    rig.settings.restart();
    Transport& again = rig.open();
    EXPECT_EQ(again.left(), 300);
    EXPECT_EQ(again.top(), 220);
}

// --- lighting ------------------------------------------------------------------

TEST_F(TransportWindow, PlayerStateLightsItsKeys)
{
    Transport& t = rig.open();
    struct row {
        int32_t state;
        std::set<int> lit;
    };
    // State 10 lights both < and >, while 8 and 9 light no key. The last row returns to 3 to show
    // play lights again after a state that lit nothing.
    const row rows[] = {
        {3, {keyplay}},  {10, {keyreverse, keyplay}}, {1, {keystop}}, {6, {keyrewind}},
        {5, {keyforward}}, {8, {}},                    {9, {}},        {3, {keyplay}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE("state " + std::to_string(r.state));
        t.settally(r.state);
        EXPECT_EQ(t.tally, r.state);
        EXPECT_EQ(t.tpoz.tally, r.state);
        EXPECT_EQ(litkeys(t), r.lit);
    }
}

TEST_F(TransportWindow, UnchangedStateReachesTheEngineAndRelightsNothing)
{
    Transport& t = rig.open();
    loadscene();
    t.settally(3);
    // Engine and key are put out of step with the window's state 3, so the next settally(3) shows
    // what an unchanged state still does. Command 145 sets an out point of 700 that is not yet
    // shown.
    t.tpoz.settally(1);
    t.key1[keyplay].setlit(false);
    rig.player.qtcmdtc(145, 700);

    t.settally(3);
    EXPECT_EQ(t.tpoz.tally, 3) << "passed on";
    EXPECT_FALSE(t.key1[keyplay].lit) << "not relit";
    EXPECT_EQ(t.tout.caption, "--:--:--:--") << "points refreshed only by a change";

    // A real change refreshes both points: 500 frames is 00:00:20:00 and 700 is 00:00:28:00 at 25
    // fps.
    t.settally(1);
    EXPECT_EQ(t.tin.caption, "00:00:20:00");
    EXPECT_EQ(t.tout.caption, "00:00:28:00");
}

// --- clicks ----------------------------------------------------------------------

TEST_F(TransportWindow, KeyClickSendsItsCodeAndTheKeyLightsWhenTheStateComesBack)
{
    Transport& t = rig.open();
    auto m = loadscene();
    struct row {
        int index;
        int32_t state;
        const char* moviecall;
    };
    // Moves are setrate in 65536ths of play speed: play is 65536, forward and rewind are four
    // times that from windspeed, and reverse is -65536. Position keys set the time from frame 100:
    // ||< goes to 0, - to frame 99 (198000), + to frame 101 (202000), and |< to the in point 500
    // (1000000).
    const row rows[] = {
        {keyplay, 3, "setrate 65536"},      {keyforward, 5, "setrate 262144"},
        {keyrewind, 6, "setrate -262144"},  {keyreverse, 10, "setrate -65536"},
        {keystop, 1, "setrate 0"},          {0, 1, "settime 0"},
        {18, 1, "settime 198000"},          {19, 1, "settime 202000"},
        {17, 1, "settime 1000000"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE("key1(" + std::to_string(r.index) + ") " + t.key1[static_cast<size_t>(r.index)].caption);
        if (r.state == 1)
            rig.player.qtcmdtc(3, 0);  // moving, so that the key's stop is a change
        m->now = 100 * unitsperframe;
        m->calls.clear();
        click(t.key1canvas(r.index));
        EXPECT_EQ(rig.player.qttally(), r.state);
        ASSERT_FALSE(m->calls.empty());
        EXPECT_EQ(m->calls.back(), r.moviecall);
        // Only the five motion keys light for the state they caused.
        if (r.index >= keyrewind && r.index <= keyforward) {
            EXPECT_TRUE(t.key1[static_cast<size_t>(r.index)].lit);
        }
    }
}

TEST_F(TransportWindow, SpareKeysSendNothingThePlayerActsOn)
{
    Transport& t = rig.open();
    auto m = loadscene();
    rig.player.qtcmdtc(3, 0);
    m->calls.clear();
    for (int index : {14, 15}) {
        click(t.key1canvas(index));
        EXPECT_EQ(t.key1[static_cast<size_t>(index)].caption, "???");
    }
    EXPECT_EQ(rig.player.qttally(), 3);
    EXPECT_TRUE(m->calls.empty());
}

TEST_F(TransportWindow, RhsLightsWhenItsCueUpStopsAMovingPlayer)
{
    Transport& t = rig.open();
    loadscene();
    click(t.key1canvas(keyplay));
    click(t.key1canvas(keyrhs));
    EXPECT_EQ(rig.player.qttally(), 1);
    EXPECT_TRUE(t.key1[keyrhs].lit) << "the stop found the edit mode set";

    click(t.key1canvas(keyplay));
    EXPECT_FALSE(t.key1[keyrhs].lit) << "off at the next state change";

    click(t.key1canvas(keystop));
    click(t.key1canvas(keyrhs));
    EXPECT_FALSE(t.key1[keyrhs].lit) << "already stopped: no state change";
}

TEST_F(TransportWindow, TypedInPointGoesToThePlayerAndTheCueFileAndShowsAtTheNextStateChange)
{
    Transport& t = rig.open();
    loadscene();
    ASSERT_EQ(t.tpoz.caption, "00:00:04:00");
    const std::string before = t.tin.caption;

    // 00:00:08:00 at 25 fps is frame 200, which becomes the in point. The cue file is saved once,
    // but the in display keeps its old text until a state change refreshes it.
    keypadvisit pad = enter(t.tincanvas(), {10, 7}, "00:00:08:00", Qt::Key_Return);
    ASSERT_TRUE(pad.shown);
    EXPECT_EQ(pad.place, QPoint(245 + 10 + 20, 5 + 7 + 20)) << "the mouse in the window, plus 20, on the screen";
    EXPECT_EQ(pad.proposed, "00:00:04:00") << "starts from the position shown";
    EXPECT_EQ(rig.player.inpoint(), 200);
    EXPECT_EQ(rig.shell.saves, 1);
    EXPECT_EQ(t.tin.caption, before);

    click(t.key1canvas(keyplay));
    EXPECT_EQ(t.tin.caption, "00:00:08:00");
}

TEST_F(TransportWindow, OutPointKeypadOpensWhereItLastStood)
{
    Transport& t = rig.open();
    loadscene();
    // The keypad is placed at 600, 400 before the entry, and it opens there rather than next to
    // the mouse.
    auto placed = keybd::touch();
    placed->setleft(600);
    placed->settop(400);

    keypadvisit pad = enter(t.toutcanvas(), {50, 20}, "00:00:20:00", Qt::Key_Return);
    ASSERT_TRUE(pad.shown);
    EXPECT_EQ(pad.place, QPoint(600, 400));
    // 00:00:20:00 is frame 500 at 25 fps.
    EXPECT_EQ(rig.player.outpoint(), 500);
    EXPECT_EQ(rig.shell.saves, 1);
}

TEST_F(TransportWindow, EntriesNotConfirmedOrWithoutAMovieWriteNothing)
{
    Transport& t = rig.open();
    // With no movie loaded the keypad still opens and accepts the entry, but no point is set and
    // nothing is saved.
    EXPECT_TRUE(enter(t.tincanvas(), {5, 5}, "00:00:08:00", Qt::Key_Return).shown);
    EXPECT_EQ(rig.player.inpoint(), -1) << "no movie: the player ignores it";
    EXPECT_EQ(rig.shell.saves, 0);

    loadscene();
    EXPECT_TRUE(enter(t.tincanvas(), {5, 5}, "00:00:08:00", Qt::Key_Escape).shown);
    EXPECT_TRUE(enter(t.toutcanvas(), {5, 5}, "00:00:08:00", Qt::Key_Escape).shown);
    EXPECT_EQ(rig.player.inpoint(), 500);
    EXPECT_EQ(rig.player.outpoint(), -1);
    EXPECT_EQ(rig.shell.saves, 0) << "aborted";
}

// --- the engine's events ---------------------------------------------------------

TEST_F(TransportWindow, EditPresetSenseSetsNoPresetBit)
{
    Transport& t = rig.open();
    struct row {
        uint8_t databyte;
        const char* reply;
    };
    const row rows[] = {{0x00, "70 30"}, {0x03, "73 30 00 00 00"}, {0xF2, "72 30 00 00"}, {0x0F, "7F 30 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"}};
    // The low nibble of the data byte gives the count of zero bytes in the reply, and the high
    // nibble is ignored (F2 gives two). The reply has no checksum; the line shows it added on
    // sending, as in 74 30 00 00 00 00 A4.
    for (const row& r : rows)
        EXPECT_EQ(hexof(t.tpoz.getrectally(r.databyte)), r.reply) << int(r.databyte);
}

TEST_F(TransportWindow, TrafficRowsOnlyWhileTheMonitorIsShownNewestOnTop)
{
    // view is on, so the engine produces monitor lines, and the shell keeps them only while it is
    // shown.
    rig.open().tpoz.view = true;
    ASSERT_TRUE(rig.portopen());
    EXPECT_EQ(hexof(rig.exchange(hex("20 01 21"), 3)), "10 01 11");
    EXPECT_TRUE(rig.shell.inrows.empty()) << "hidden: dropped";
    EXPECT_TRUE(rig.shell.outrows.empty());

    rig.shell.shown = true;
    EXPECT_EQ(hexof(rig.exchange(hex("20 00 20"), 3)), "10 01 11");
    EXPECT_EQ(hexof(rig.exchange(hex("61 20 03 84"), 6)), "73 20 00 00 00 93");
    // Rows read newest first. Input rows carry the Rx-0 tag and output rows a trailing space.
    EXPECT_EQ(rig.shell.inrows, (std::vector<std::string>{"61 20 03 84  Rx-0", "20 00 20  Rx-0"}));
    EXPECT_EQ(rig.shell.outrows, (std::vector<std::string>{"73 20 00 00 00 93 ", "10 01 11 "}));
}

// --- the line ------------------------------------------------------------------------

TEST_F(TransportWindow, PlayFromTheLineIsTakenAndReportedBeforeItsReply)
{
    Transport& t = rig.open();
    auto m = loadscene();
    ASSERT_TRUE(rig.portopen());

    // What the controller has received, and how the keys stand, at the
    // moment the player reports its new state.
    std::optional<std::string> atreport;
    bool playlit = false;
    // The player's own tallychange is kept and called first, so the window still relights. Then
    // the line is read with no wait and the play key is sampled, capturing both at the moment of
    // the report.
    auto forward = rig.player.tallychange;
    rig.player.tallychange = [&](int32_t state) {
        forward(state);
        atreport = rig.line.receive(1, 0ms);
        playlit = t.key1[keyplay].lit;
    };

    EXPECT_EQ(hexof(rig.exchange(hex("20 01 21"), 3)), "10 01 11");
    ASSERT_TRUE(atreport.has_value());
    EXPECT_EQ(*atreport, "") << "the reply left after the report";
    EXPECT_TRUE(playlit);
    EXPECT_EQ(m->speed, normalrate);
    EXPECT_EQ(t.tally, 3);
    // Three status bytes from 0: 00, then play's 81 80.
    EXPECT_EQ(hexof(rig.exchange(hex("61 20 03 84"), 6)), "73 20 00 81 80 94") << "status: play";
}

TEST_F(TransportWindow, TransportCommandsFromTheLineDriveThePlayer)
{
    Transport& t = rig.open();
    auto m = loadscene();
    ASSERT_TRUE(rig.portopen());
    struct row {
        const char* name;
        const char* frame;
        int32_t state;
        int32_t rate;
    };
    // Speed byte 40 is play speed in every variable row, so jog, shuttle and var run at
    // ±normalrate. Var reverse at play speed is reverse play and gives state 10 here. Fast forward
    // runs at four times play rate from windspeed 4.
    const row rows[] = {
        {"jog forward at play speed", "21 11 40 72", 8, normalrate},
        {"shuttle back at play speed", "21 23 40 84", 9, -normalrate},
        {"variable forward at play speed", "21 12 40 73", 10, normalrate},
        {"reverse play", "21 22 40 83", 10, -normalrate},
        {"fast forward", "20 10 30", 5, 4 * normalrate},
        {"stop", "20 00 20", 1, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(hexof(rig.exchange(hex(r.frame), 3)), "10 01 11");
        EXPECT_EQ(rig.player.qttally(), r.state);
        EXPECT_EQ(t.tpoz.tally, r.state);
        EXPECT_EQ(m->speed, r.rate);
    }
}

TEST_F(TransportWindow, CueUpFromTheLineLocatesAndTheStatusSaysSeeking)
{
    Transport& t = rig.open();
    auto m = loadscene();
    ASSERT_TRUE(rig.portopen());
    // 00:00:08:00 at 25 frames per second: movie frame 200.
    EXPECT_EQ(hexof(rig.exchange(hex("24 31 00 08 00 00 5D"), 3)), "10 01 11");
    EXPECT_EQ(rig.player.targetfrm(), 200);
    EXPECT_EQ(m->now, 200 * unitsperframe);
    EXPECT_EQ(t.tpoz.gotof, 1);
    // Five bytes from 0 show the stopped A0 02, with byte 4 at 01, the bit set by gotof 1.
    EXPECT_EQ(hexof(rig.exchange(hex("61 20 05 86"), 8)), "75 20 00 A0 02 00 01 38") << "seeking bit in byte 4";
}

TEST_F(TransportWindow, PositionRequestRunsAnExtraPollAfterTakingThePosition)
{
    Transport& t = rig.open();
    auto m = loadscene();
    ASSERT_TRUE(rig.portopen());
    // With pozrqf on, a time sense polls the player once after the position is taken.
    t.tpoz.setpozrq(true);
    m->now = 150 * unitsperframe;

    EXPECT_EQ(hexof(rig.exchange(hex("61 0C 01 6E"), 7)), "74 04 00 04 00 00 7C") << "00:00:04:00, before the poll";
    EXPECT_EQ(rig.shell.xrefcount, 1);
    // 150 frames is 00:00:06:00 at 25 fps.
    EXPECT_EQ(t.tpoz.caption, "00:00:06:00") << "the poll pushed frame 150";
}

// A file takes its time to read on the movie engine's worker; meanwhile the
// controller is answered, the open movie obeys it and the main loop pushes
// its position.
TEST_F(TransportWindow, TheLineAndTheMainLoopRunOnWhileAMovieOpens)
{
    Transport& t = rig.open();
    auto m = loadscene();
    ASSERT_TRUE(rig.portopen());
    // With atonce off, the opener holds the open until answer is called, so it stays under way
    // through the line traffic below.
    opener.atonce = false;
    std::optional<bool> answer;
    rig.player.openmovie("/movies/other.mov", [&](bool opened) { answer = opened; });
    rig.shell.runloop();

    EXPECT_EQ(hexof(rig.exchange(hex("20 01 21"), 3)), "10 01 11") << "PLAY";
    EXPECT_EQ(m->speed, normalrate);
    m->now = 150 * unitsperframe;
    EXPECT_TRUE(rununtil([&] { return t.tpoz.caption == "00:00:06:00"; })) << "the main loop pushes the position";
    // The 06 in the seconds byte comes from frame 150, the one the main loop pushed.
    EXPECT_EQ(hexof(rig.exchange(hex("61 0C 01 6E"), 7)), "74 04 00 06 00 00 7E");
    EXPECT_FALSE(answer.has_value());

    auto other = fakemovie::uniform(50000, unitsperframe, 3000);
    // Answering with the other movie completes the open: the callback reports success and the
    // player switches to it, stopped.
    ASSERT_TRUE(opener.answer({other, std::nullopt}));
    EXPECT_EQ(answer, true);
    EXPECT_EQ(rig.player.dkmovie(), other);
    EXPECT_EQ(t.tally, 1) << "the new movie starts stopped";
}

TEST_F(TransportWindow, EditPresetSenseFromTheLine)
{
    rig.open();
    ASSERT_TRUE(rig.portopen());
    // Count 4 gives four zero bytes after 74 30, with checksum A4.
    EXPECT_EQ(hexof(rig.exchange(hex("61 30 04 95"), 7)), "74 30 00 00 00 00 A4");
}

// Before the application installs its neighbours there is no player.
TEST_F(TransportWindow, WithoutAPlayerTheLineIsStillAnswered)
{
    // Cleared neighbours leave the window with no player. Frames are still acknowledged and clicks
    // and entries change nothing. settally still lights keys but leaves the in display empty.
    Transport::setneighbours(nullptr);
    Transport& t = rig.open();
    ASSERT_TRUE(rig.portopen());
    EXPECT_EQ(hexof(rig.exchange(hex("20 01 21"), 3)), "10 01 11");
    EXPECT_EQ(hexof(rig.exchange(hex("24 31 00 08 00 00 5D"), 3)), "10 01 11");
    click(t.key1canvas(keyplay));
    EXPECT_TRUE(enter(t.tincanvas(), {5, 5}, "00:00:08:00", Qt::Key_Return).shown);
    t.settally(3);
    EXPECT_EQ(litkeys(t), std::set<int>{keyplay});
    EXPECT_EQ(t.tin.caption, "--:--:--:--");
}

// The window's reception drops what the last connection left half-received
// (the serial thread's test has the ways a port opens again).
TEST_F(TransportWindow, AControllerOnTheLineAfterAnotherIsAnsweredForItsOwnRequestsAlone)
{
    Transport& t = rig.open();
    ASSERT_TRUE(rig.portopen());
    // A wrong checksum, then requests taken for the data of a frame under way.
    rig.line.send(hex("61 20 0F 80  61 0C 01 6E  60 0A 6A  20 01 21  61 20 03 84"));
    // Sixteen bytes are held as a frame under way when the line drops.
    ASSERT_TRUE(rununtil([&] { return t.tpoz.pending() == 16; })) << t.tpoz.pending();

    rig.unplug();
    ASSERT_TRUE(rununtil([&] { return !t.Seriala.isopen(); }));
    rig.plugin();
    ASSERT_TRUE(rununtil([&] { return t.Seriala.isopen(); }, 5000));
    // After the port reopens, a DEVICE TYPE must be answered with its own reply alone. The extra
    // 300 ms collect shows that nothing from the earlier held bytes follows it.
    std::string replies = rig.exchange(hex("00 11 11"), 5);
    replies += rig.collect(64, 300);
    EXPECT_EQ(hexof(replies), "12 11 01 A5 C9");
}

// Whether anyone has the line's device open, as the far end sees it.
bool lineheld(pseudoterminal& line)
{
    // POLLHUP on the far end means no one holds the line's device open. A zero timeout makes the
    // check immediate.
    pollfd p{line.far(), POLLIN, 0};
    poll(&p, 1, 0);
    return !(p.revents & POLLHUP);
}

TEST_F(TransportWindow, CloseserialStopsReceptionBeforeClosingThePort)
{
    Transport& t = rig.open();
    ASSERT_TRUE(rig.portopen());
    ASSERT_TRUE(lineheld(rig.line));
    rig.line.send(hex("20 01 21"));
    t.closeserial();
    EXPECT_FALSE(t.Seriala.isopen());
    EXPECT_FALSE(lineheld(rig.line));
    // 1300 ms gives any reopening pass time to run.
    runfor(1300);
    EXPECT_FALSE(t.Seriala.isopen()) << "no pass opens it again";
    EXPECT_EQ(rig.collect(1, 0), "") << "the waiting bytes were never read";
}

TEST_F(TransportWindow, ClosingTheWindowEndsTheProgramAndReleasesTheLine)
{
    Transport& t = rig.open();
    ASSERT_TRUE(rig.portopen());
    // Closing the window asks the shell to quit once. Dropping the rig's reference and flushing
    // posted events finishes its removal, after which the line's device is free.
    t.close();
    EXPECT_EQ(rig.shell.quits, 1);
    rig.transport.reset();
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(Transport::exists());
    EXPECT_FALSE(lineheld(rig.line));
}

// --- a picture for people to look at -------------------------------------------------

TEST_F(TransportWindow, Screenshot)
{
    // Tportsize 3 gives the full 648-pixel width. An out point of 700 and a play click fill the
    // points and light play for the picture.
    config::putconfig("Tportsize", 3);
    Transport& t = rig.open();
    loadscene();
    rig.player.qtcmdtc(145, 700);
    click(t.key1canvas(keyplay));
    const QImage shot = t.grab().toImage();
    EXPECT_EQ(shot.size(), QSize(648, 104));
    // keepartefact returns an empty path when it keeps nothing. With VIDREX_TEST_ARTEFACTS set, an
    // empty path fails the test.
    const std::string path = keepartefact(shot, "transport");
    if (qEnvironmentVariableIsSet("VIDREX_TEST_ARTEFACTS")) {
        EXPECT_FALSE(path.empty()) << "screenshot not saved";
    }
    if (!path.empty())
        std::cout << "transport screenshot: " << path << "\n";
}

}  // namespace
}  // namespace vidrex
