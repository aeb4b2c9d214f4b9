// Opening a movie, the frame-rate classes it sets and the rate measurement.
#include <tuple>

#include "tests/player/playerfixture.h"

namespace vidrex {
namespace {

struct rateclasscase {
    int32_t timescale;
    int64_t frameduration;
    int32_t vfps, tcstd, ffps;
    const char* title;
};

void PrintTo(const rateclasscase& c, std::ostream* os)
{
    *os << c.timescale << "/" << c.frameduration;
}

class RateClass : public playertest, public testing::WithParamInterface<rateclasscase> {};

TEST_P(RateClass, SetsTheTimecodeRateTheFilmRateAndTheTitles)
{
    const rateclasscase& c = GetParam();
    player.Event_Open();
    // Event_Open has already run, so the opener answers with the scripted movie of 100 frames,
    // each `frameduration` units long.
    load(fakemovie::uniform(c.timescale, c.frameduration, 100), "/movies/clip.mov");
    EXPECT_EQ(player.vfps(), c.vfps);
    EXPECT_EQ(dkutil::tcstd, c.tcstd);
    EXPECT_EQ(player.ffps(), c.ffps);
    EXPECT_EQ(player.playfps(), c.ffps);
    EXPECT_EQ(player.filmname(), "clip.mov");
    EXPECT_EQ(host.maintitle, c.title);
    EXPECT_EQ(host.detailstitle, c.title);
    // The total is in movie time units rather than frames: 100 samples of 1001 units give 100100
    // for the 24000/1001 row.
    EXPECT_EQ(player.totalfrms(), 100 * c.frameduration);
}

// Each class is the fraction rounded to a whole rate: 24000/1001 is about 23.976 and lands in the
// 24 class, with tcstd 2; 30000/1001 and 600/20 land in the 30 class, with tcstd 1, yet their film
// rate is 24. Rates such as 15, 50 and 60 keep their own vfps and ffps, but still get tcstd 0 and
// a "25fps" title.
INSTANTIATE_TEST_SUITE_P(Rates, RateClass, testing::Values(
    rateclasscase{25, 1, 25, 0, 25, "clip.mov 25fps"},
    rateclasscase{50000, 2000, 25, 0, 25, "clip.mov 25fps"},
    rateclasscase{24000, 1001, 24, 2, 24, "clip.mov 24fps"},
    rateclasscase{24, 1, 24, 2, 24, "clip.mov 24fps"},
    rateclasscase{30000, 1001, 30, 1, 24, "clip.mov 30fps"},
    rateclasscase{600, 20, 30, 1, 24, "clip.mov 30fps"},
    rateclasscase{600, 40, 15, 0, 15, "clip.mov 25fps"},
    rateclasscase{50, 1, 50, 0, 50, "clip.mov 25fps"},
    rateclasscase{60000, 1001, 60, 0, 60, "clip.mov 25fps"},
    // Half-way rounds away from zero.
    rateclasscase{49, 2, 25, 0, 25, "clip.mov 25fps"}));

// A movie with a length but no samples has no video frames, so no rate can be measured from it.
TEST_F(playertest, AMovieWithoutVideoIsTheTwentyFiveClassWithNoFilmRate)
{
    player.Event_Open();
    // tcstd is preset to 2 so that the check below shows the open writes 0 rather than leaving the
    // old value.
    dkutil::tcstd = 2;
    auto m = std::make_shared<fakemovie>();
    m->length = 6000;
    load(m, "/movies/sound.wav");
    EXPECT_EQ(player.vfps(), 0);
    EXPECT_EQ(player.ffps(), 0);
    EXPECT_EQ(player.playfps(), 0);
    EXPECT_EQ(dkutil::tcstd, 0);
    EXPECT_EQ(host.maintitle, "sound.wav 25fps");
}

TEST_F(playertest, OpeningResetsThePerMovieStateAndShowsTheMovie)
{
    // The scene leaves a movie at frame 100 with in and out points set; the commands and the
    // play-list entry below add more per-movie state for the second open to clear.
    auto first = scene();
    player.qtcmdtc(133, 0);  // puts frame 100 in the frame list
    player.qtcmdtc(136, 0);
    player.playlist[0] = 7;
    // Opening replaces the scene's movie without a further Event_Open.
    auto second = load(fakemovie::uniform(24000, 1001, 50), "/movies/other.mov");
    EXPECT_EQ(player.dkmovie(), second);
    EXPECT_EQ(view.shown, second);
    EXPECT_EQ(second->volume, 100);
    EXPECT_EQ(player.inpoint(), -1);
    EXPECT_EQ(player.outpoint(), -1);
    EXPECT_EQ(player.loopflag(), 0);
    // The scene's movie had 2000 units a frame, so 1001 can only come from the new movie's first
    // sample, read at open time before any poll.
    EXPECT_EQ(player.frmdur(), 1001) << "measured on the new movie, not carried over";
    EXPECT_EQ(player.frmcount(), 0);
    EXPECT_EQ(player.playlist[0], 0);
    EXPECT_EQ(dkutil::tolist[0], -1);
    EXPECT_EQ(player.getin(), dkmovieplayer::unsettext);
    // The opener has seen both paths, in the order they were opened.
    EXPECT_EQ(opener.paths, (std::vector<std::string>{"/movies/clip.mov", "/movies/other.mov"}));
}

TEST_F(playertest, AFailedOpenChangesNothingOfThePlayer)
{
    // Every piece of per-movie state is made non-default first (frame list, loop, play, play list,
    // a polled frame and titles), so an accidental reset would show up in the comparison.
    auto m = scene();
    player.qtcmdtc(133, 0);
    player.qtcmdtc(136, 0);
    player.qtcmdtc(3, 0);
    player.playlist[0] = 7;
    pollat(*m, 120);
    host.maintitle = host.detailstitle = "kept";
    // The snapshot is taken after all the set-up, so the later equality covers each of these
    // values at once.
    const auto before = std::tuple(player.inpoint(), player.outpoint(), player.loopflag(), player.frmdur(),
                                   player.frmcount(), player.vfps(), player.ffps(), player.playfps(),
                                   player.totalfrms(), player.filmname(), player.qttally());
    // Only the media type is set; the other fields keep their defaults, which is why the expected
    // caption shows zeros and an empty compression type.
    trackinfo video;
    video.mediatype = "vide";
    filetracks = std::vector<trackinfo>{video};

    // With no movie in the answer, the open reports false; it answers inside openmovie because the
    // opener answers at once.
    EXPECT_EQ(open("/movies/notamovie.txt", nullptr), false);

    EXPECT_EQ(player.dkmovie(), m);
    EXPECT_EQ(view.shown, m);
    EXPECT_EQ(std::tuple(player.inpoint(), player.outpoint(), player.loopflag(), player.frmdur(),
                         player.frmcount(), player.vfps(), player.ffps(), player.playfps(),
                         player.totalfrms(), player.filmname(), player.qttally()),
              before);
    EXPECT_EQ(player.playlist[0], 7);
    // Frame 100 was put into the frame list by command 133 in the scene, and the failed open does
    // not clear it.
    EXPECT_EQ(dkutil::tolist[0], 100);
    EXPECT_EQ(dkutil::tcstd, 0);
    EXPECT_EQ(host.maintitle, "kept");
    EXPECT_EQ(host.detailstitle, "kept");
    EXPECT_EQ(m->rate(), 65536) << "the open movie plays on";
    // The details window shows the report of the file that failed.
    EXPECT_EQ(host.caption, "Track 1: vide\nVideo Frame Rate: 0\nVideo Compression Type: \n"
                            "Video Compression Quality: 0\nVideo Compression Depth: 0\n"
                            "Video Frame Duration: 0\n\n");
}

TEST_F(playertest, AMovieReplacingAnotherStartsStoppedAndUnlocated)
{
    // Command 3 starts play, so the replacement has a playing state to drop.
    scene();
    player.qtcmdtc(3, 0);
    events.clear();
    auto second = load(fakemovie::uniform(50000, 2000, 3000), "/movies/other.mov");
    // The only event is the tally going to 1; the new movie is not set playing (rate 0).
    EXPECT_EQ(events, (std::vector<std::string>{"tally 1"})) << "no longer reported playing";
    EXPECT_EQ(second->rate(), 0);

    // The locate makes a seek that is not yet reported as arrived, and it queues a play in
    // delaycmd.
    player.qtcmdtc(137, 0);  // locate ten seconds on, play at the next poll
    events.clear();
    load(fakemovie::uniform(50000, 2000, 3000), "/movies/third.mov");
    // Opening the third movie reports the seek state as 0 and drops the queued command, so the
    // poll that follows finds nothing to start.
    EXPECT_EQ(events, (std::vector<std::string>{"goto 0"})) << "no longer reported seeking";
    EXPECT_EQ(player.delaycmd(), 0) << "the old movie's queued play does not start the new one";
    player.qtpoll();
    EXPECT_EQ(player.qttally(), 1);
}

// Because the frame duration is known from the open itself, a locate needs no poll first: frame
// 250 at 2000 units a frame seeks to 500000.
TEST_F(playertest, ALocateRightAfterOpeningLandsOnItsFrame)
{
    player.Event_Open();
    auto m = load(fakemovie::uniform(50000, 2000, 3000));
    player.gofrms(250);
    EXPECT_EQ(m->now, 250 * 2000);
    EXPECT_EQ(player.targetfrm(), 250);
}

TEST_F(playertest, OpeningTheSameFileAgainReplacesTheMovie)
{
    auto first = scene();
    // Command 144 sets the in point to 10, so the check below shows the reopen resets it to -1
    // even though the path is the same.
    player.qtcmdtc(144, 10);
    auto again = load(fakemovie::uniform(50000, 2000, 3000));
    EXPECT_NE(again, first);
    EXPECT_EQ(player.dkmovie(), again);
    EXPECT_EQ(player.inpoint(), -1);
}

}  // namespace
}  // namespace vidrex

namespace vidrex {
namespace {

// --- opening through the worker -------------------------------------------------

TEST_F(playertest, TheOpenMoviePlaysOnUntilTheNewOneAnswers)
{
    auto first = scene();
    player.qtcmdtc(cmd::play, 0);
    // With atonce off, openmovie only records the request; the callback runs when the test calls
    // opener.answer.
    opener.atonce = false;
    std::vector<bool> answers;
    player.openmovie("/movies/other.mov", [&](bool opened) { answers.push_back(opened); });
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(player.dkmovie(), first);
    // The old movie is still polled while the open waits: host.frames holds only 130 because the
    // scene cleared the earlier records.
    pollat(*first, 130);
    EXPECT_EQ(host.frames, std::vector<double>{130}) << "polled meanwhile";
    EXPECT_EQ(player.qttally(), cmd::play);

    auto second = fakemovie::uniform(24000, 1001, 50);
    // answer returns true when a waiting open takes it; only then does the player switch movies
    // and call back.
    ASSERT_TRUE(opener.answer({second, std::nullopt}));
    EXPECT_EQ(answers, std::vector<bool>{true});
    EXPECT_EQ(player.dkmovie(), second);
    EXPECT_EQ(player.filmname(), "other.mov");
}

TEST_F(playertest, ANewerOpenAbandonsTheOneUnderWay)
{
    auto first = scene();
    opener.atonce = false;
    std::vector<std::string> answers;
    // The second openmovie call abandons this one while it is still waiting.
    player.openmovie("/movies/second.mov", [&](bool) { answers.push_back("second"); });
    player.openmovie("/movies/third.mov", [&](bool) { answers.push_back("third"); });
    EXPECT_TRUE(opener.oldestabandoned());
    // Answers go to the oldest waiting open first; that one is abandoned, so the answer returns
    // false and the "second" callback never runs.
    EXPECT_FALSE(opener.answer({fakemovie::uniform(50000, 2000, 10), std::nullopt})) << "never answered";

    auto third = fakemovie::uniform(50000, 2000, 3000);
    ASSERT_TRUE(opener.answer({third, std::nullopt}));
    EXPECT_EQ(answers, std::vector<std::string>{"third"});
    EXPECT_EQ(player.dkmovie(), third);
    EXPECT_EQ(player.filmname(), "third.mov");
}

// The main window opens a movie's cue file once its open has answered; a
// cue file may name the next movie to open.
TEST_F(playertest, AnAnswerMayStartTheNextOpen)
{
    player.Event_Open();
    // The first open is answered at once with this movie; atonce is only switched off inside its
    // callback, so the open started there is the one that waits.
    opener.next.opened = fakemovie::uniform(50000, 2000, 3000);
    std::optional<bool> secondanswer;
    player.openmovie("/movies/first.mov", [&](bool) {
        opener.atonce = false;
        player.openmovie("/movies/second.mov", [&](bool opened) { secondanswer = opened; });
    });
    // The first open has already finished, so the one waiting is the open begun in the callback,
    // and it is not abandoned.
    ASSERT_EQ(opener.waitingcount(), 1u);
    EXPECT_FALSE(opener.oldestabandoned()) << "the open started from the answer is the one under way";
    auto second = fakemovie::uniform(50000, 2000, 3000);
    ASSERT_TRUE(opener.answer({second, std::nullopt}));
    EXPECT_EQ(secondanswer, true);
    EXPECT_EQ(player.dkmovie(), second);
}

TEST_F(playertest, ThePlayersEndAbandonsItsOpen)
{
    opener.atonce = false;
    bool answered = false;
    {
        // A second player sharing the fixture's view and host; leaving the block destroys it while
        // its open is still waiting.
        dkmovieplayer ending(view, host, opener.opener());
        ending.openmovie("/movies/clip.mov", [&](bool) { answered = true; });
    }
    // Destroying the player marks its open abandoned, so a later answer is refused and the
    // callback is never called.
    EXPECT_TRUE(opener.oldestabandoned());
    EXPECT_FALSE(opener.answer({fakemovie::uniform(50000, 2000, 10), std::nullopt}));
    EXPECT_FALSE(answered);
}

}  // namespace
}  // namespace vidrex
