// The command entry: what every command code does to the movie, the player
// state and the loop, and which events it raises in which order.
#include <algorithm>

#include "tests/player/playerfixture.h"

namespace vidrex {
namespace {

using events_t = std::vector<std::string>;

// From the scene: stopped at frame 100 (time 200000), in 50, out 300,
// wind speed 4, 25 frames per second, 2000 units a frame, 3000 frames.
struct commandcase {
    // One command and its argument, then every piece of state and the event list expected after it
    // runs on the fresh scene.
    int32_t code, argument;
    int32_t tally, gotof;
    bool reverse;
    int32_t rate;
    int64_t time;
    int32_t target, in, out, delay, loop;
    events_t events;
};

// Lets gtest name a failing row by its code and argument instead of dumping the struct's bytes.
void PrintTo(const commandcase& c, std::ostream* os)
{
    *os << "code " << c.code << " argument " << c.argument;
}

class CommandTable : public playertest, public testing::WithParamInterface<commandcase> {};

TEST_P(CommandTable, MovesTheMovieAndReportsInOrder)
{
    const commandcase& c = GetParam();
    auto m = scene();
    // Exactly one command per row, so each expectation is what that code alone does from the
    // stopped scene.
    player.qtcmdtc(c.code, c.argument);
    EXPECT_EQ(player.qttally(), c.tally);
    EXPECT_EQ(player.gotof(), c.gotof);
    EXPECT_EQ(player.reversef(), c.reverse);
    EXPECT_EQ(m->rate(), c.rate);
    EXPECT_EQ(m->time(), c.time);
    EXPECT_EQ(player.targetfrm(), c.target);
    EXPECT_EQ(player.inpoint(), c.in);
    EXPECT_EQ(player.outpoint(), c.out);
    EXPECT_EQ(player.delaycmd(), c.delay);
    EXPECT_EQ(player.loopflag(), c.loop);
    EXPECT_EQ(events, c.events);
    // Checked after every code, since some locates set an edit mode during the command.
    EXPECT_EQ(player.automode(), 0) << "an edit mode lasts only within its command";
}

const events_t none{};
const events_t seeking{"goto 1"};

// Rates follow argument × 65536 / 1000: 2000 gives 131072, 1500 gives 98304, -500 gives -32768.
// Times are target frame × 2000. Code 128 steps back to 99 (198000) and 129 forward to 101
// (202000). Code 137 adds ten seconds, 250 frames at 25 a second, to 100, giving 350 and 700000.
// Codes 147 and 148 move 25 frames to 125 and 75. Rows with goto 1 report "goto 1" and nothing
// else, because the player was already stopped.
INSTANTIATE_TEST_SUITE_P(EveryCode, CommandTable, testing::Values(
    //            code arg   tally goto rev   rate     time     tgt  in   out  dly loop events
    commandcase{1, 0, 1, 0, false, 0, 200000, 0, 50, 300, 0, 0, none},
    commandcase{2, 0, 1, 0, false, 0, 200000, 0, 50, 300, 0, 0, none},
    commandcase{3, 0, 3, 0, false, 65536, 200000, 0, 50, 300, 0, 0, {"tally 3"}},
    commandcase{4, 0, 10, 0, true, -65536, 200000, 0, 50, 300, 0, 0, {"tally 10", "reverse"}},
    commandcase{5, 0, 5, 0, false, 262144, 200000, 0, 50, 300, 0, 0, {"tally 5"}},
    commandcase{6, 0, 6, 0, true, -262144, 200000, 0, 50, 300, 0, 0, {"reverse", "tally 6"}},
    commandcase{7, 0, 7, 0, false, 0, 200000, 0, 50, 300, 0, 0, {"tally 7"}},
    commandcase{8, -500, 8, 0, true, -32768, 200000, 0, 50, 300, 0, 0, {"tally 8", "reverse"}},
    commandcase{9, 2000, 9, 0, false, 131072, 200000, 0, 50, 300, 0, 0, {"tally 9"}},
    commandcase{10, 1500, 10, 0, false, 98304, 200000, 0, 50, 300, 0, 0, {"tally 10"}},
    // In point 50 less the preroll of 125 is held at the start.
    commandcase{20, 0, 1, 1, false, 0, 0, 0, 50, 300, 0, 0, seeking},
    commandcase{21, 0, 1, 1, false, 0, 0, 0, 50, 300, 0, 0, seeking},
    commandcase{22, 0, 1, 1, false, 0, 0, 0, 50, 300, 0, 0, seeking},
    commandcase{23, 0, 1, 1, false, 0, 0, 0, 50, 300, 0, 0, seeking},
    commandcase{128, 0, 1, 1, false, 0, 198000, 99, 50, 300, 0, 0, seeking},
    commandcase{129, 0, 1, 1, false, 0, 202000, 101, 50, 300, 0, 0, seeking},
    commandcase{130, 0, 1, 1, false, 0, 0, 0, 50, 300, 0, 0, seeking},
    commandcase{131, 0, 1, 1, false, 0, 100000, 50, 50, 300, 0, 0, seeking},
    commandcase{132, 0, 1, 1, false, 0, 600000, 300, 50, 300, 0, 0, seeking},
    commandcase{133, 0, 1, 0, false, 0, 200000, 0, 100, 300, 0, 0, none},
    commandcase{134, 0, 1, 0, false, 0, 200000, 0, 50, 100, 0, 0, none},
    // Held one and a half frames before the end: 6000000 - 3000.
    commandcase{135, 0, 1, 0, false, 0, 5997000, 0, 50, 300, 0, 0, none},
    commandcase{136, 0, 1, 0, false, 0, 200000, 0, 50, 300, 0, 2, none},
    commandcase{137, 0, 1, 1, false, 0, 700000, 350, 50, 300, 3, 0, seeking},
    // 100 - 250 is held at the start.
    commandcase{138, 0, 1, 1, false, 0, 0, 0, 50, 300, 3, 0, seeking},
    commandcase{139, 0, 1, 1, false, 0, 100000, 50, 50, 300, 3, 1, seeking},
    // The empty play list: in and out point 0.
    commandcase{140, 0, 1, 1, false, 0, 0, 0, 0, 0, 3, 1, seeking},
    commandcase{141, 0, 1, 1, false, 0, 0, 0, 50, 300, 0, 0, seeking},
    commandcase{144, 500, 1, 0, false, 0, 200000, 0, 500, 300, 0, 0, none},
    commandcase{145, 600, 1, 0, false, 0, 200000, 0, 50, 600, 0, 0, none},
    commandcase{145, -1, 1, 0, false, 0, 200000, 0, 50, -1, 0, 0, none},
    commandcase{146, 0, 3, 0, false, 65536, 200000, 0, 50, 300, 0, 0, {"tally 3"}},
    commandcase{147, 0, 1, 1, false, 0, 250000, 125, 50, 300, 0, 0, seeking},
    commandcase{148, 0, 1, 1, false, 0, 150000, 75, 50, 300, 0, 0, seeking},
    commandcase{149, 0, 1, 1, false, 0, 0, 0, 50, 300, 0, 0, seeking},
    commandcase{0, 0, 1, 0, false, 0, 200000, 0, 50, 300, 0, 0, none},
    commandcase{18, 0, 1, 0, false, 0, 200000, 0, 50, 300, 0, 0, none},
    commandcase{19, 0, 1, 0, false, 0, 200000, 0, 50, 300, 0, 0, none},
    commandcase{142, 0, 1, 0, false, 0, 200000, 0, 50, 300, 0, 0, none},
    commandcase{143, 0, 1, 0, false, 0, 200000, 0, 50, 300, 0, 0, none},
    commandcase{999, 0, 1, 0, false, 0, 200000, 0, 50, 300, 0, 0, none}));

TEST_F(playertest, WithoutAMovieNoCodeChangesOrReportsAnything)
{
    player.Event_Open();
    // Every code from -1 to 300 is sent, including the keypad code 150. host.entries staying 0
    // shows the keypad is never shown without a movie.
    for (int32_t code = -1; code <= 300; ++code)
        player.qtcmdtc(code, 1000);
    player.gofrms(250);
    player.golzero();
    player.qtpoll();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(player.qttally(), 0);
    EXPECT_EQ(player.inpoint(), -1);
    EXPECT_EQ(player.outpoint(), -1);
    EXPECT_EQ(player.loopflag(), 0);
    EXPECT_EQ(player.automode(), 0);
    EXPECT_EQ(player.delaycmd(), 0);
    EXPECT_TRUE(host.frames.empty());
    EXPECT_TRUE(host.proposed.empty());
    EXPECT_EQ(host.entries, 0);
}

TEST_F(playertest, EveryLocateStopsTheMovieBeforeItSeeks)
{
    // Code 3 first sets the movie playing, so each locate must report the stop as its first event.
    for (int32_t code : {20, 128, 129, 130, 131, 132, 135, 137, 138, 139, 140, 141, 147, 148, 149}) {
        SCOPED_TRACE(code);
        auto m = scene();
        player.qtcmdtc(3, 0);
        clearrecords(*m);
        player.qtcmdtc(code, 0);
        // Exactly two calls: the rate is set to 0 before the time, with no other movie call.
        ASSERT_EQ(m->calls.size(), 2u);
        EXPECT_EQ(m->calls[0], "setrate 0");
        EXPECT_EQ(m->calls[1].rfind("settime ", 0), 0u);
        EXPECT_EQ(events.front(), "tally 1");
        EXPECT_EQ(player.qttally(), 1);
    }
}

TEST_F(playertest, ALocateFromPlayingReportsStopThenSeeking)
{
    auto m = scene();
    // Code 4 plays in reverse. gofrms then reports the stop, the direction turning forward, and
    // the seek, in that order.
    player.qtcmdtc(4, 0);
    events.clear();
    player.gofrms(250);
    EXPECT_EQ(events, (events_t{"tally 1", "forward", "goto 1"}));
}

TEST_F(playertest, PlayStopToggleFollowsThePlayerState)
{
    struct togglecase {
        int32_t before;  // the command that sets the state first
        int32_t after;   // the state 146 leaves
    };
    // From playing (3), the toggle stops (1). From stop, shuttle, jog or reverse play, it plays
    // (3).
    for (togglecase c : {togglecase{3, 1}, togglecase{1, 3}, togglecase{5, 3}, togglecase{8, 3}, togglecase{4, 3}}) {
        SCOPED_TRACE(c.before);
        scene();
        player.qtcmdtc(c.before, 1000);
        player.qtcmdtc(146, 0);
        EXPECT_EQ(player.qttally(), c.after);
    }
}

TEST_F(playertest, ARepeatedCommandReportsOnce)
{
    scene();
    player.qtcmdtc(3, 0);
    player.qtcmdtc(3, 0);
    player.qtcmdtc(131, 0);
    player.qtcmdtc(131, 0);
    player.qtcmdtc(8, -500);
    player.qtcmdtc(8, -800);
    // The first 131 leaves gotof at 1, so the first jog's "goto 0" appears here but not in the
    // table's row 8. The repeated 3, 131 and jog at -800 add nothing.
    EXPECT_EQ(events, (events_t{"tally 3", "tally 1", "goto 1", "tally 8", "reverse", "goto 0"}));
}

TEST_F(playertest, JogAtSpeedZeroStopsTheMovieButReportsJog)
{
    auto m = scene();
    // Code 6 leaves the player reversed, so a jog at speed 0 both stops the movie and reports
    // "forward".
    player.qtcmdtc(6, 0);
    events.clear();
    m->calls.clear();
    player.qtcmdtc(8, 0);
    EXPECT_EQ(m->calls, (events_t{"setrate 0"}));
    EXPECT_EQ(events, (events_t{"tally 8", "forward"}));
}

TEST_F(playertest, EditModeIsSeenOnlyByTheStopReportInsideItsCommand)
{
    std::vector<int32_t> modeseen;
    // Records the edit mode only on stop reports, and -1 for any other state.
    player.tallychange = [&](int32_t s) { modeseen.push_back(s == 1 ? player.automode() : -1); };
    scene();
    player.qtcmdtc(3, 0);
    modeseen.clear();
    // Code 21 from playing stops with a report, and that report sees mode 2. The mode is 0 again
    // once the command returns.
    player.qtcmdtc(21, 0);
    EXPECT_EQ(modeseen, (std::vector<int32_t>{2}));
    EXPECT_EQ(player.automode(), 0);

    // Already stopped: no report, so nobody sees the mode.
    modeseen.clear();
    player.qtcmdtc(20, 0);
    EXPECT_TRUE(modeseen.empty());
    EXPECT_EQ(player.automode(), 0);
}

TEST_F(playertest, LocatesToAnUnsetPointDoNothing)
{
    for (int32_t code : {131, 132, 139, 141, 20}) {
        SCOPED_TRACE(code);
        auto m = scene();
        // Both points are unset to -1 before play, so in-point and out-point locates, including
        // 20, find nothing to go to.
        player.qtcmdtc(144, -1);
        player.qtcmdtc(145, -1);
        player.qtcmdtc(3, 0);
        clearrecords(*m);
        player.qtcmdtc(code, 0);
        EXPECT_TRUE(m->calls.empty());
        EXPECT_TRUE(events.empty());
        EXPECT_EQ(player.qttally(), 3);
        EXPECT_EQ(player.delaycmd(), 0);
        EXPECT_EQ(player.automode(), 0);
    }
}

TEST_F(playertest, OnlyPlayAndTheInPointLocatesLeaveALoopRunning)
{
    struct loopcase {
        int32_t code;
        int32_t loop;
    };
    // 131 and 141 leave it to their own stop, which ends it as every stop does.
    for (loopcase c : {loopcase{3, 2}, loopcase{18, 2}, loopcase{19, 2}, loopcase{136, 2}, loopcase{131, 0},
                       loopcase{141, 0}, loopcase{1, 0}, loopcase{4, 0}, loopcase{5, 0}, loopcase{7, 0},
                       loopcase{9, 0}, loopcase{133, 0}, loopcase{144, 0}, loopcase{145, 0}, loopcase{0, 0},
                       loopcase{142, 0}, loopcase{143, 0}, loopcase{139, 1}}) {
        SCOPED_TRACE(c.code);
        scene();
        player.qtcmdtc(136, 0);
        ASSERT_EQ(player.loopflag(), 2);
        player.qtcmdtc(c.code, 0);
        EXPECT_EQ(player.loopflag(), c.loop);
    }
}

TEST_F(playertest, PlayKeepsAPlayListsNextPairWhileOtherCommandsForgetIt)
{
    for (int32_t code : {3, 18, 5, 145}) {
        SCOPED_TRACE(code);
        scene();
        // 140 starts a play list. Only 3 and 18 keep its next pair, 2. The other codes reset it to
        // 0.
        player.qtcmdtc(140, 0);
        player.qtcmdtc(code, 0);
        EXPECT_EQ(player.nextclip(), code == 3 || code == 18 ? 2 : 0);
    }
}

TEST_F(playertest, LoopNeedsTheOutPointAfterTheInPoint)
{
    struct pointcase {
        int32_t in, out, loop;
    };
    // The loop is set only when both points are set and the out point is strictly after the in
    // point. Equal points give no loop.
    for (pointcase c : {pointcase{100, 200, 2}, pointcase{200, 200, 0}, pointcase{200, 100, 0}, pointcase{100, -1, 0},
                        pointcase{-1, -1, 0}}) {
        scene();
        player.qtcmdtc(144, c.in);
        player.qtcmdtc(145, c.out);
        player.qtcmdtc(136, 0);
        EXPECT_EQ(player.loopflag(), c.loop) << c.in << " " << c.out;
    }
}

TEST_F(playertest, TenSecondsOnCountsFromThePolledFrameAndPlaysAtTheNextPoll)
{
    auto m = scene();
    // The polled frame 1000, not the movie time, is the base: 1000 + 250 = 1250.
    pollat(*m, 1000);
    player.qtcmdtc(137, 0);
    EXPECT_EQ(player.targetfrm(), 1250);
    EXPECT_EQ(player.gotof(), 1);
    EXPECT_EQ(player.qttally(), 1);
    // The poll that follows starts play: state 3, rate 65536, and gotof cleared.
    player.qtpoll();
    EXPECT_EQ(player.qttally(), 3);
    EXPECT_EQ(player.gotof(), 0);
    EXPECT_EQ(m->rate(), 65536);
}

TEST_F(playertest, MarkInJoinsTheFrameList)
{
    auto m = scene();
    pollat(*m, 420);
    player.qtcmdtc(133, 0);
    EXPECT_EQ(player.inpoint(), 420);
    // Marking in writes the frame into the list's first entry and ends the list with -1.
    EXPECT_EQ(dkutil::tolist[0], 420);
    EXPECT_EQ(dkutil::tolist[1], -1);
}

TEST_F(playertest, GoToLocalZeroLocatesToThePresetFrame)
{
    auto m = scene();
    // A preset offset of 250 frames locates to 250 × 2000 = 500000.
    dkutil::frmoffset = 250;
    player.qtcmdtc(149, 0);
    EXPECT_EQ(m->time(), 500000);
    EXPECT_EQ(player.targetfrm(), 250);
    // golzero goes back to the same preset frame, so the target is unchanged.
    player.golzero();
    EXPECT_EQ(player.targetfrm(), 250);
}

TEST_F(playertest, OneSecondStepsWithoutAFrameDurationLocateToTheStart)
{
    player.Event_Open();
    // One frame: no later sample to measure a frame duration from.
    auto m = load(fakemovie::uniform(50000, 2000, 1));
    m->now = 1000;
    player.qtcmdtc(147, 0);
    // Nothing measured: the current frame reads 0 and every frame time is 0.
    EXPECT_EQ(m->time(), 0);
    EXPECT_EQ(player.targetfrm(), 0);
    player.qtpoll();
    EXPECT_EQ(player.gotof(), 2) << "the locate arrives where it went";
}

TEST_F(playertest, GotoKeypadLocatesToTheConfirmedTimecodeAndOffersItAgain)
{
    auto m = scene();
    // The display holds an older entry. The first keypad proposes nothing, and the confirmed
    // 00:00:10:00 locates to frame 250, 500000.
    host.display = "01:02:03:04";  // what the last entry left
    host.typed = "00:00:10:00";
    host.confirm = true;
    player.qtcmdtc(150, 0);
    EXPECT_TRUE(host.proposed.empty()) << "nothing to propose the first time";
    EXPECT_EQ(host.entries, 1);
    EXPECT_EQ(player.lastlocate(), "00:00:10:00");
    EXPECT_EQ(m->time(), 500000);
    EXPECT_EQ(player.targetfrm(), 250);
    EXPECT_EQ(player.gotof(), 1);

    // No new entry is typed, and the proposal is the last locate, not the host's display.
    host.typed.reset();
    host.display = "11:11:11:11";
    player.qtcmdtc(150, 0);
    EXPECT_EQ(host.proposed, (events_t{"00:00:10:00"}));
}

// The keypad lets the event loop run while it waits: the program may end,
// or another movie open, before the entry does. The typed timecode then
// reaches no movie.
TEST_F(playertest, GotoKeypadOutlivedByThePlayerReachesNothing)
{
    auto m = fakemovie::uniform(50000, 2000, 3000);
    // A separate player the test can destroy while its own keypad is shown.
    auto doomed = std::make_unique<dkmovieplayer>(view, host, opener.opener());
    opener.next.opened = m;
    doomed->openmovie("/movies/clip.mov");
    ASSERT_EQ(doomed->dkmovie(), m);
    m->calls.clear();
    host.typed = "00:00:10:00";
    host.confirm = true;
    // The player is destroyed while the keypad waits, before the typed timecode is returned.
    host.whileshown = [&] { doomed.reset(); };

    // A raw pointer makes the call, because doomed is reset inside it.
    dkmovieplayer* entering = doomed.get();
    entering->qtcmdtc(150, 0);
    EXPECT_EQ(host.entries, 1);
    EXPECT_EQ(doomed, nullptr);
    EXPECT_TRUE(m->calls.empty()) << "located by a player that is gone";
}

TEST_F(playertest, GotoKeypadOutlivedByItsMovieReachesNothing)
{
    auto first = scene();
    // The open of the second movie stays pending until answered. The keypad's wait answers it, so
    // the entry returns to a different movie.
    opener.atonce = false;
    player.openmovie("/movies/other.mov");
    auto second = fakemovie::uniform(50000, 2000, 3000);
    host.typed = "00:00:10:00";
    host.confirm = true;
    host.whileshown = [&] { ASSERT_TRUE(opener.answer({second, {}})); };

    player.qtcmdtc(150, 0);
    EXPECT_EQ(player.dkmovie(), second);
    for (const auto& m : {first, second})
        for (const std::string& call : m->calls)
            EXPECT_NE(call.rfind("settime", 0), 0u) << call;
    EXPECT_EQ(player.gotof(), 0) << "the new movie stands unlocated";
    EXPECT_EQ(player.lastlocate(), "");
}

TEST_F(playertest, GotoKeypadAbortedChangesNothing)
{
    auto m = scene();
    host.typed = "00:00:10:00";
    // Declined: the typed timecode is neither stored nor used to locate, and no event is raised.
    host.confirm = false;
    player.qtcmdtc(150, 0);
    EXPECT_EQ(host.entries, 1);
    EXPECT_EQ(player.lastlocate(), "");
    EXPECT_TRUE(m->calls.empty());
    EXPECT_TRUE(events.empty());
}

}  // namespace
}  // namespace vidrex
