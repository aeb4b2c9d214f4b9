// The main loop and its wiring over a scripted movie: the player's reports
// reaching the deck control, the pacing of the timer against a
// controller's position requests, the staged refresh's countdown, and the
// keypad's Goto entry outlived by the program or by its movie.
#include "app/mainloop.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "common/dkutil.h"
#include "controls/keybd.h"
#include "deck/transport.h"
#include "platform/screens.h"
#include "tests/controls/keypadentry.h"
#include "tests/controls/settingsfolder.h"
#include "tests/player/playerfixture.h"
#include "tests/support/fakemovie.h"
#include "tests/support/scriptedopener.h"

namespace vidrex {
namespace {

// The scene's movie: 25 frames per second (2000 units a frame at 50000 a
// second), 3000 frames.
constexpr int64_t unitsperframe = 2000;
constexpr int keygoto = 2;

class MainLoop : public testing::Test {
protected:
    MainLoop()
    {
        dkutil::tcstd = 0;
        dkutil::tczero = 0;
        dkutil::frmoffset = 0;
    }

    ~MainLoop() override
    {
        shell.reset();
        if (keybd::exists())
            keybd::touch()->close();
        if (Transport::exists())
            Transport::touch()->close();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dkutil::tcstd = 0;
    }

    // The player opens as the main window's does, then the scene's movie,
    // measured and stopped at frame 100; the movie's record cleared.
    std::shared_ptr<fakemovie> loadscene()
    {
        config::putconfig("voffset", 0);
        auto m = fakemovie::uniform(50000, unitsperframe, 3000);
        shell->dkplayer.Event_Open();
        opener.next.opened = m;
        shell->dkplayer.openmovie("/movies/clip.mov");
        m->now = 100 * unitsperframe;
        shell->dkplayer.qtpoll();
        shell->dkplayer.qtcmdtc(cmd::stop, 0);
        m->calls.clear();
        m->idles = 0;
        return m;
    }

    // Clicks the Transport window's Goto key; `during` runs while the keypad
    // waits for the entry.
    void gotoentry(const std::function<void(keybd&)>& during)
    {
        // Not held here: the window lives only as long as the program keeps it.
        canvas* key = &Transport::touch()->key1canvas(keygoto);
        // The key acts on the press; the window may be gone before a release.
        const auto press = [key] { QTest::mousePress(key, Qt::LeftButton, {}, {5, 5}); };
        EXPECT_TRUE(duringentry(press, during).shown) << "the keypad waited";
    }

    settingsfolder settings;
    // One screen whose whole area is available, so the keypad stays where put.
    fakescreens screen{{{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}}}};
    fakeview view;
    scriptedopener opener;
    std::unique_ptr<mainloop> shell = std::make_unique<mainloop>(view, opener.opener());
};

// --- the wiring ---------------------------------------------------------------------

TEST_F(MainLoop, ThePlayersReportsReachTheDeckControl)
{
    ASSERT_FALSE(Transport::exists());
    auto m = loadscene();
    ASSERT_TRUE(Transport::exists()) << "created by the first report";
    std::shared_ptr<Transport> t = Transport::touch();
    EXPECT_EQ(t->tpoz.frames, 100) << "the pushed position";
    EXPECT_EQ(t->tpoz.caption, "00:00:04:00");

    dkmovieplayer& player = shell->dkplayer;
    player.qtcmdtc(cmd::play, 0);
    EXPECT_EQ(t->tally, cmd::play);
    EXPECT_EQ(t->tpoz.tally, cmd::play);
    EXPECT_TRUE(t->key1[8].lit) << "\">\" lit";

    player.qtcmdtc(cmd::jog, -500);
    EXPECT_EQ(t->tpoz.tally, cmd::jog);
    EXPECT_TRUE(t->tpoz.reversef);

    player.gofrms(200);
    EXPECT_EQ(t->tpoz.tally, cmd::stop);
    EXPECT_FALSE(t->tpoz.reversef);
    EXPECT_EQ(t->tpoz.gotof, 1);
    m->now = 200 * unitsperframe;
    shell->mainpoll();
    EXPECT_EQ(t->tpoz.gotof, 2) << "cued";
    EXPECT_EQ(t->tpoz.caption, "00:00:08:00");
}

TEST_F(MainLoop, TheTransportWindowDrivesThePlayer)
{
    auto m = loadscene();
    std::shared_ptr<Transport> t = Transport::touch();
    QTest::mouseClick(&t->key1canvas(8), Qt::LeftButton, {}, {5, 5});
    EXPECT_EQ(shell->dkplayer.qttally(), cmd::play);
    EXPECT_EQ(m->speed, normalrate);
}

// --- the pacing ---------------------------------------------------------------------

// A step of the main loop's life: "tick" (Timer1 fires) or "request" (a
// controller's position request), with the polls made so far and the
// timer's period after it.
struct step {
    const char* what;
    int polls;
    int period;
};

struct pacing {
    const char* name;
    std::vector<step> steps;
};

TEST_F(MainLoop, PositionRequestsTakeThePollingOverAndHandItBack)
{
    const pacing cases[] = {
        {"no requests: every tick polls",
         {{"tick", 1, 40}, {"tick", 2, 40}, {"tick", 3, 40}}},
        {"a single request between two ticks",
         {{"tick", 1, 40}, {"request", 2, 40}, {"tick", 2, 1000}, {"tick", 3, 40}}},
        {"requests at least once a period: one poll per request, none from the timer",
         {{"request", 1, 40}, {"tick", 1, 1000}, {"request", 2, 1000}, {"request", 3, 1000},
          {"tick", 3, 1000}, {"request", 4, 1000}, {"tick", 4, 1000}, {"tick", 5, 40}}},
    };
    auto m = loadscene();
    for (const pacing& c : cases) {
        SCOPED_TRACE(c.name);
        m->idles = 0;
        shell->Timer1.setInterval(mainloop::tickms);
        for (const step& s : c.steps) {
            SCOPED_TRACE(s.what);
            if (std::string(s.what) == "tick")
                shell->Timer1_Action();
            else
                shell->xpoll();
            EXPECT_EQ(m->idles, s.polls);
            EXPECT_EQ(shell->Timer1.interval(), s.period);
        }
    }
}

TEST_F(MainLoop, TheTimerPollsOnceRunningAndNeverOnceStopped)
{
    auto m = loadscene();
    shell->runloop();
    EXPECT_EQ(shell->Timer1.interval(), mainloop::tickms);
    EXPECT_TRUE(rununtil([&] { return m->idles >= 2; }));
    shell->stoploop();
    const int polls = m->idles;
    runfor(200);
    EXPECT_EQ(m->idles, polls);
}

// Armed with 14 by the cue strip and 35 by the cue-file reader; every poll
// counts, with or without a movie, from the timer or from a request.
TEST_F(MainLoop, TheStagedRefreshCountsDownOnePollAtATime)
{
    std::vector<int32_t> steps;
    shell->updstripi = [&](int32_t n) { steps.push_back(n); };
    shell->waitload = 14;
    for (int i = 0; i < 4; ++i)
        shell->xpoll();
    // The first tick after the requests only slows the timer: 15 polls.
    for (int i = 0; i < 12; ++i)
        shell->Timer1_Action();
    std::vector<int32_t> countdown;
    for (int n = 13; n >= 0; --n)
        countdown.push_back(n);
    EXPECT_EQ(steps, countdown) << "down to 0, and no further";

    steps.clear();
    shell->waitload = 14;
    shell->mainpoll();
    shell->mainpoll();
    shell->waitload = 35;
    shell->mainpoll();
    EXPECT_EQ(steps, (std::vector<int32_t>{13, 12, 34})) << "armed again, it starts over";
}

// --- the keypad entry outlived ---------------------------------------------------------

// The program ends while the Goto keypad waits: the main window, and with it
// the player, goes first, and the keypad closes or is confirmed after.
TEST_F(MainLoop, TheGotoEntryOutlivedByTheProgramReachesNothing)
{
    for (bool confirmed : {false, true}) {
        SCOPED_TRACE(confirmed ? "confirmed after" : "closed after");
        if (!shell)
            shell = std::make_unique<mainloop>(view, opener.opener());
        auto m = loadscene();
        gotoentry([&](keybd& pad) {
            shell.reset();
            if (confirmed) {
                pad.poz.tcstr = "00:00:10:00";
                QTest::keyClick(&pad, Qt::Key_Return);
            } else {
                pad.close();
            }
        });
        EXPECT_EQ(shell, nullptr);
        EXPECT_TRUE(m->calls.empty()) << "the player that is gone located its movie";
    }
}

TEST_F(MainLoop, TheGotoEntryOutlivedByItsMovieLocatesNeither)
{
    auto first = loadscene();
    opener.atonce = false;
    shell->dkplayer.openmovie("/movies/other.mov");
    auto second = fakemovie::uniform(50000, unitsperframe, 3000);
    gotoentry([&](keybd& pad) {
        ASSERT_TRUE(opener.answer({second, std::nullopt}));
        pad.poz.tcstr = "00:00:10:00";
        QTest::keyClick(&pad, Qt::Key_Return);
    });
    EXPECT_EQ(shell->dkplayer.dkmovie(), second);
    for (const auto& m : {first, second})
        for (const std::string& call : m->calls)
            EXPECT_NE(call.rfind("settime", 0), 0u) << call;
    EXPECT_EQ(shell->dkplayer.gotof(), 0);
}

// Closing the Transport window ends the program. The Goto key's click still
// returns through the window, which goes only at the event loop's next turn.
TEST_F(MainLoop, TheGotoEntryOutlivedByTheTransportWindow)
{
    auto m = loadscene();
    QPointer<QWidget> key = &Transport::touch()->key1canvas(keygoto);
    gotoentry([&](keybd& pad) {
        Transport::touch()->close();
        shell.reset();
        QCoreApplication::sendPostedEvents();  // the program lets the closed window go
        ASSERT_FALSE(Transport::exists());
        pad.close();
    });
    EXPECT_FALSE(key.isNull()) << "destroyed inside its own handler";
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(key.isNull());
    EXPECT_TRUE(m->calls.empty());
}

// The entry as it should go, through the real keypad: the confirmed
// timecode locates the movie and is proposed again next time.
TEST_F(MainLoop, TheGotoEntryLocatesTheMovie)
{
    auto m = loadscene();
    gotoentry([&](keybd& pad) {
        pad.poz.tcstr = "00:00:10:00";
        QTest::keyClick(&pad, Qt::Key_Return);
    });
    EXPECT_EQ(m->now, 250 * unitsperframe);
    EXPECT_EQ(shell->dkplayer.gotof(), 1);
    std::string proposed;
    gotoentry([&](keybd& pad) {
        proposed = pad.poz.tcstr;
        QTest::keyClick(&pad, Qt::Key_Escape);
    });
    EXPECT_EQ(proposed, "00:00:10:00");
}

}  // namespace
}  // namespace vidrex
