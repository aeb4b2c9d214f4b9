// Play rates: speeds in thousandths become 16.16 rates, held at the movie's
// fastest either way.
#include <limits>

#include "tests/player/playerfixture.h"

namespace vidrex {
namespace {

// The extreme int32 values check that the arithmetic does not overflow at either end.
constexpr int32_t int32max = std::numeric_limits<int32_t>::max();
constexpr int32_t int32min = std::numeric_limits<int32_t>::min();

TEST_F(playertest, JogSpeedsBecomeRatesThatKeepTheirSign)
{
    struct speedcase {
        int32_t speed, rate;
        bool reverse;
    };
    // The rate is the speed times 65536 over 1000, truncated toward zero: 10 gives 655 (from
    // 655.36), and -1 gives -65. 40000 times 65536 needs more than 32 bits, and large speeds are
    // held at plus or minus maxrate.
    for (speedcase c : {speedcase{1000, 65536, false}, speedcase{4000, 262144, false},
                        speedcase{-500, -32768, true}, speedcase{-1000, -65536, true}, speedcase{10, 655, false},
                        speedcase{1, 65, false}, speedcase{-1, -65, true},
                        // Beyond 32767 thousandths the product needs more than 32 bits.
                        speedcase{40000, 2621440, false}, speedcase{64000, maxrate, false},
                        speedcase{100000, maxrate, false}, speedcase{-930572, -maxrate, true},
                        speedcase{int32max, maxrate, false}, speedcase{int32min, -maxrate, true}}) {
        SCOPED_TRACE(c.speed);
        auto m = scene();
        player.qtcmdtc(10, c.speed);
        EXPECT_EQ(m->calls, (std::vector<std::string>{"setrate " + std::to_string(c.rate)}));
        // The reverse flag follows the sign of the speed, and a jog never starts a locate (gotof
        // 0).
        EXPECT_EQ(player.reversef(), c.reverse);
        EXPECT_EQ(player.gotof(), 0);
    }
}

TEST_F(playertest, AnyWindSpeedWindsTheRightWay)
{
    // Wind speeds are whole multiples of normal speed, 65536 each, held at maxrate; int32max makes
    // the product wider than 32 bits.
    for (int32_t wind : {2, 64, 100, 3000000, int32max}) {
        SCOPED_TRACE(wind);
        auto m = scene();
        player.setwind(wind);
        player.qtcmdtc(5, 0);
        EXPECT_EQ(m->rate(), std::min<int64_t>(int64_t{wind} * 65536, maxrate));
        EXPECT_FALSE(player.reversef());
        player.qtcmdtc(6, 0);
        EXPECT_EQ(m->rate(), -std::min<int64_t>(int64_t{wind} * 65536, maxrate));
        EXPECT_TRUE(player.reversef());
    }
}

TEST_F(playertest, WithoutAFilmRateEveryMotionRunsAtRateZero)
{
    // A movie without samples has no film rate (ffps 0), so every motion below is expected to run
    // at rate 0.
    player.Event_Open();
    auto m = std::make_shared<fakemovie>();
    m->length = 6000;
    load(m);
    ASSERT_EQ(player.ffps(), 0);

    struct motioncase {
        int32_t code, argument, tally;
        bool reverse;
    };
    // Each command still sets its own tally; command 4 is reported as tally 10 with reverse set.
    for (motioncase c : {motioncase{5, 0, 5, false}, motioncase{6, 0, 6, false}, motioncase{8, -500, 8, false},
                         motioncase{9, 3000, 9, false}, motioncase{10, -1000, 10, false},
                         // Reverse play still reports its direction.
                         motioncase{4, 0, 10, true}}) {
        SCOPED_TRACE(c.code);
        // Stopping before each command puts every case in the same starting state.
        player.qtcmdtc(1, 0);
        m->calls.clear();
        player.qtcmdtc(c.code, c.argument);
        EXPECT_EQ(m->calls, (std::vector<std::string>{"setrate 0"}));
        EXPECT_EQ(player.qttally(), c.tally);
        EXPECT_EQ(player.reversef(), c.reverse);
    }
    player.qtcmdtc(3, 0);
    EXPECT_EQ(m->rate(), 65536) << "play needs no film rate";
}

TEST_F(playertest, SeeksAreHeldInsideTheMovie)
{
    struct seekcase {
        int32_t frame;
        int64_t time;
    };
    // 3000 frames of 2000 units: the last seekable time is 6000000 - 3000.
    for (seekcase c : {seekcase{-75, 0}, seekcase{int32min, 0}, seekcase{0, 0}, seekcase{2998, 5996000},
                       seekcase{2999, 5997000}, seekcase{3000, 5997000}, seekcase{int32max, 5997000}}) {
        auto m = scene();
        player.gofrms(c.frame);
        EXPECT_EQ(m->time(), c.time) << c.frame;
    }
}

TEST_F(playertest, AMovieShorterThanTheEndMarginSeeksToItsStart)
{
    player.Event_Open();
    auto m = std::make_shared<fakemovie>();
    // The second sample's duration, 2000, is the one measured, and the movie is only 2100 units
    // long.
    m->samples = {{0, 100}, {100, 2000}};
    m->length = 2100;
    load(m);
    player.qtpoll();
    ASSERT_EQ(player.frmdur(), 2000);
    // Frame 1 would be time 2000, but the end margin leaves no seekable time past the start, so
    // the seek lands on 0 and the target becomes frame 0.
    player.gofrms(1);
    EXPECT_EQ(m->time(), 0);
    EXPECT_EQ(player.targetfrm(), 0);
}

}  // namespace
}  // namespace vidrex
