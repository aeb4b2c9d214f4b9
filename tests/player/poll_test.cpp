// The poll: the measured and pushed frame, the arrival of a locate, queued
// commands, loops and the play list.
#include "tests/player/playerfixture.h"

namespace vidrex {
namespace {

using events_t = std::vector<std::string>;

TEST_F(playertest, APollWithoutAMovieDoesNothing)
{
    // Event_Open has run but nothing is loaded, so the poll has no movie and pushes no frame.
    player.Event_Open();
    player.qtpoll();
    EXPECT_TRUE(host.frames.empty());
}

TEST_F(playertest, PushesTheMovieFrameWithTheVideoOffsetOnlyWhilePlaying)
{
    // The fixture's folder is empty, so this is a first run, and the video offset it gets is -1.
    player.Event_Open();  // a first run: the video offset becomes -1
    ASSERT_EQ(player.voffset(), -1);
    auto m = load(fakemovie::uniform(50000, 2000, 3000));
    // A time of 48000 at 2000 units a frame is frame 24.
    m->now = 48000;
    player.qtpoll();
    EXPECT_EQ(player.frmdur(), 2000);
    EXPECT_EQ(host.frames.back(), 24);
    player.qtcmdtc(3, 0);
    player.qtpoll();
    // Playing (command 3) adds the offset: 24 plus -1 gives 23.
    EXPECT_EQ(host.frames.back(), 23);
    EXPECT_EQ(player.getfrm(), 24) << "the query has no offset";
    player.qtcmdtc(5, 0);
    // Command 5 moves the movie but is not play, so the pushed frame drops the offset and is 24
    // again.
    player.qtpoll();
    EXPECT_EQ(host.frames.back(), 24);
}

TEST_F(playertest, FrameDurationIsThatOfTheNextSampleAndKeptAfterTheLast)
{
    player.Event_Open();
    auto m = std::make_shared<fakemovie>();
    m->scale = 30000;
    // The samples run 1001, 1001, then 2002 units; the duration used is that of the sample after
    // the current time.
    m->samples = {{0, 1001}, {1001, 1001}, {2002, 2002}};
    m->length = 4004;
    load(m);
    m->now = 1001;
    player.qtpoll();
    EXPECT_EQ(player.frmdur(), 2002) << "measured from the time after the current one";
    // The count fits the time divided by that duration, truncated: 1001/2002 gives 0, and
    // 2002/2002 gives 1 at the next poll.
    EXPECT_EQ(player.frmcount(), 0);
    m->now = 2002;
    player.qtpoll();
    EXPECT_EQ(player.frmdur(), 2002) << "no sample after the last one: kept";
    EXPECT_EQ(player.frmcount(), 1);
}

TEST_F(playertest, AMovieWithoutVideoKeepsItsFrameAtZero)
{
    player.Event_Open();
    auto m = std::make_shared<fakemovie>();
    m->length = 48000;
    load(m);
    m->now = 24000;
    player.qtcmdtc(3, 0);
    player.qtpoll();
    // With no samples the duration stays 0, and the poll still pushes frame 0 rather than dividing
    // by it.
    EXPECT_EQ(player.frmdur(), 0);
    EXPECT_EQ(player.frmcount(), 0);
    EXPECT_EQ(host.frames, (std::vector<double>{0}));
}

TEST_F(playertest, ALocateArrivesOnlyOnItsExactFrame)
{
    auto m = scene();
    player.gofrms(250);
    // A locate first stops the movie (rate 0), then seeks to 250 times 2000.
    EXPECT_EQ(m->calls, (events_t{"setrate 0", "settime 500000"}));
    // Being one frame short or one frame past is not arrival; gotof stays 1, meaning still
    // seeking.
    for (int64_t frame : {249, 251}) {
        pollat(*m, frame);
        EXPECT_EQ(player.gotof(), 1) << frame;
    }
    pollat(*m, 250);
    EXPECT_EQ(player.gotof(), 2);
    EXPECT_EQ(events, (events_t{"goto 1", "goto 2"}));

    // A stop leaves it cued; a new locate seeks again.
    player.qtcmdtc(1, 0);
    EXPECT_EQ(player.gotof(), 2);
    player.gofrms(260);
    EXPECT_EQ(player.gotof(), 1);
}

TEST_F(playertest, ALocateArrivesOnlyOnceThePictureShowsItsFrame)
{
    auto m = scene();
    player.gofrms(250);
    // ready false models a picture that has not drawn the frame yet, even though the clock already
    // shows the right time.
    m->ready = false;
    for (int polls = 0; polls < 3; ++polls)
        pollat(*m, 250);
    EXPECT_EQ(player.gotof(), 1) << "the time is there, the picture is not";
    m->ready = true;
    player.qtpoll();
    EXPECT_EQ(player.gotof(), 2);
    EXPECT_EQ(events, (events_t{"goto 1", "goto 2"}));
}

TEST_F(playertest, EveryLocateCanArrive)
{
    struct locatecase {
        const char* what;
        std::function<void(dkmovieplayer&)> locate;
        int32_t target;
    };
    // From the scene's frame 100, each target is clamped into the movie: -75 becomes 0, and 5000
    // becomes 2998 because the seek is held at 5997000 and 5997000/2000 is 2998 when truncated.
    // Ten seconds back from 100 also falls below 0, and so does the in point 50 less the preroll.
    const std::vector<locatecase> cases{
        {"one frame back", [](dkmovieplayer& p) { p.qtcmdtc(128, 0); }, 99},
        {"one frame on", [](dkmovieplayer& p) { p.qtcmdtc(129, 0); }, 101},
        {"start", [](dkmovieplayer& p) { p.qtcmdtc(130, 0); }, 0},
        {"before the start", [](dkmovieplayer& p) { p.gofrms(-75); }, 0},
        {"past the end", [](dkmovieplayer& p) { p.gofrms(5000); }, 2998},
        {"ten seconds back from frame 100", [](dkmovieplayer& p) { p.qtcmdtc(138, 0); }, 0},
        {"in point less the preroll", [](dkmovieplayer& p) { p.qtcmdtc(20, 0); }, 0},
    };
    for (const locatecase& c : cases) {
        SCOPED_TRACE(c.what);
        auto m = scene();
        c.locate(player);
        EXPECT_EQ(player.targetfrm(), c.target);
        EXPECT_EQ(player.gotof(), 1);
        player.qtpoll();
        EXPECT_EQ(player.frmcount(), c.target);
        // Arrival is reported as 2 only when no command is queued and the movie is not playing;
        // otherwise gotof goes to 0.
        EXPECT_EQ(player.gotof(), player.delaycmd() == 0 && player.qttally() != 3 ? 2 : 0);
    }
}

TEST_F(playertest, AQueuedCommandRunsOnceAtTheNextPollAndTheLastQueuedWins)
{
    auto m = scene();
    // Both commands queue a play (delaycmd 3), and the second replaces the first, so the locate
    // that runs is ten seconds back from 100, which is clamped to 0.
    player.qtcmdtc(137, 0);
    player.qtcmdtc(138, 0);
    EXPECT_EQ(player.delaycmd(), 3);
    events.clear();
    player.qtpoll();
    EXPECT_EQ(player.delaycmd(), 0);
    EXPECT_EQ(events, (events_t{"tally 3", "goto 0"}));
    events.clear();
    player.qtpoll();
    // The queued command ran once; the next poll has nothing left to do.
    EXPECT_TRUE(events.empty());
}

TEST_F(playertest, PlayInToOutStopsPastTheOutPointAndGoesThere)
{
    auto m = scene();
    player.qtcmdtc(144, 100);
    player.qtcmdtc(145, 200);
    // Command 139 seeks to the in point, 100 times 2000, and the play waits for the next poll.
    player.qtcmdtc(139, 0);
    EXPECT_EQ(m->time(), 200000);
    EXPECT_EQ(player.gotof(), 1);
    player.qtpoll();
    EXPECT_EQ(player.qttally(), 3);
    EXPECT_EQ(player.gotof(), 0);

    pollat(*m, 200);  // playing: 200 with the offset of 0
    EXPECT_EQ(player.qttally(), 3) << "on the out point is not past it";
    events.clear();
    // Frame 202 is past the out point, so the movie stops and queues command 132, which the next
    // poll runs to go to the out point, 200 times 2000.
    pollat(*m, 202);
    EXPECT_EQ(player.qttally(), 1);
    EXPECT_EQ(player.delaycmd(), 132);
    player.qtpoll();
    EXPECT_EQ(m->time(), 400000);
    EXPECT_EQ(player.targetfrm(), 200);
    EXPECT_EQ(events, (events_t{"tally 1", "goto 1"}));
}

TEST_F(playertest, LoopModeTwoKeepsLoopingUntilAnotherCommandEndsIt)
{
    auto m = scene();
    player.qtcmdtc(144, 100);
    player.qtcmdtc(145, 200);
    // Command 136 sets loop mode 2, which stays on across rounds.
    player.qtcmdtc(136, 0);
    player.qtcmdtc(3, 0);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        pollat(*m, 150);
        // Frame 201 is past the out point, so the movie jumps back to the in point and stops for
        // one poll, then plays again on the poll after.
        pollat(*m, 201);
        EXPECT_EQ(m->time(), 200000) << "back at the in point";
        EXPECT_EQ(player.qttally(), 1);
        EXPECT_EQ(player.loopflag(), 2);
        player.qtpoll();
        EXPECT_EQ(player.qttally(), 3) << "and playing again";
        EXPECT_EQ(m->rate(), 65536);
    }
    // Any other command, here wind forward, clears the loop, so passing the out point at 400
    // changes nothing.
    player.qtcmdtc(5, 0);
    EXPECT_EQ(player.loopflag(), 0);
    pollat(*m, 400);
    EXPECT_EQ(player.qttally(), 5);
}

TEST_F(playertest, LoopModeTwoPastTheOutPointWhileStoppedWaitsAtTheInPoint)
{
    auto m = scene();
    player.qtcmdtc(144, 100);
    player.qtcmdtc(145, 200);
    // The movie is stopped at 250, already past the out point, before looping is switched on.
    pollat(*m, 250);
    player.qtcmdtc(136, 0);
    player.qtpoll();
    EXPECT_EQ(m->time(), 200000);
    // This second poll reports arrival (gotof 2), and the movie waits stopped at the in point
    // instead of starting.
    player.qtpoll();
    EXPECT_EQ(player.qttally(), 1);
    EXPECT_EQ(player.gotof(), 2);
    EXPECT_EQ(player.loopflag(), 2);
    // Play then loops.
    player.qtcmdtc(3, 0);
    pollat(*m, 201);
    EXPECT_EQ(m->time(), 200000);
    EXPECT_EQ(player.loopflag(), 2);
}

TEST_F(playertest, LoopModeTwoWithoutAnInPointEndsAtTheOutPoint)
{
    auto m = scene();
    // An in point of -1 means none, so looping has nowhere to return to.
    player.qtcmdtc(144, -1);
    player.qtcmdtc(145, 200);
    player.qtcmdtc(136, 0);
    ASSERT_EQ(player.loopflag(), 2);
    player.qtcmdtc(3, 0);
    m->calls.clear();
    // Past the out point the loop just switches off; play continues and the movie gets no calls.
    pollat(*m, 201);
    EXPECT_EQ(player.loopflag(), 0);
    EXPECT_EQ(player.qttally(), 3);
    EXPECT_TRUE(m->calls.empty());
}

TEST_F(playertest, ThePlayListPlaysEachPairThenStopsAtTheLastOutPoint)
{
    auto m = scene();
    // The list holds in and out points in pairs: 100 to 200, then 400 to 500.
    player.playlist = {100, 200, 400, 500};
    player.qtcmdtc(140, 0);
    EXPECT_EQ(player.inpoint(), 100);
    EXPECT_EQ(player.outpoint(), 200);
    EXPECT_EQ(m->time(), 200000);
    player.qtpoll();
    EXPECT_EQ(player.qttally(), 3);

    // Passing the first out point loads the next pair and seeks to 400 times 2000; nextclip 4 is
    // the index of the pair after it.
    pollat(*m, 201);
    EXPECT_EQ(player.inpoint(), 400);
    EXPECT_EQ(player.outpoint(), 500);
    EXPECT_EQ(player.nextclip(), 4);
    EXPECT_EQ(m->time(), 800000);
    player.qtpoll();
    EXPECT_EQ(player.qttally(), 3) << "the list plays on";

    // The pair after 400 to 500 holds zeros, so the list ends: the movie stops, the loop clears
    // and the next poll goes to the last out point.
    pollat(*m, 501);
    EXPECT_EQ(player.qttally(), 1);
    EXPECT_EQ(player.loopflag(), 0);
    player.qtpoll();
    EXPECT_EQ(m->time(), 1000000);
    EXPECT_EQ(player.targetfrm(), 500);
}

TEST_F(playertest, AFullPlayListStartsOverFromNoListAfterItsTenthPair)
{
    auto m = scene();
    // The list has 20 entries, so there are 10 pairs; pair k starts at 100 + 20k.
    for (int i = 0; i < 20; ++i)
        player.playlist[static_cast<size_t>(i)] = 100 + 10 * i;
    player.qtcmdtc(140, 0);
    player.qtpoll();
    for (int pair = 1; pair < 10; ++pair) {
        pollat(*m, player.outpoint() + 1);
        EXPECT_EQ(player.inpoint(), 100 + 20 * pair);
        player.qtpoll();
    }
    // After the tenth pair is loaded, nextclip wraps back to 0.
    EXPECT_EQ(player.nextclip(), 0);
    pollat(*m, player.outpoint() + 1);
    EXPECT_EQ(player.qttally(), 1);
    EXPECT_EQ(player.delaycmd(), 132);
}

TEST_F(playertest, TheEmptyPlayListPlaysFromFrameZeroAndComesBack)
{
    auto m = scene();
    // With every list entry still 0, the first pair is 0 to 0, so play stops as soon as frame 1 is
    // reached and returns to frame 0.
    player.qtcmdtc(140, 0);
    player.qtpoll();
    EXPECT_EQ(player.qttally(), 3);
    pollat(*m, 1);
    EXPECT_EQ(player.qttally(), 1);
    player.qtpoll();
    EXPECT_EQ(m->time(), 0);
    EXPECT_EQ(player.gotof(), 1);
}

}  // namespace
}  // namespace vidrex
