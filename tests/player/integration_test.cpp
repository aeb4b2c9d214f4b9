// The player over real movie files, in its real place on screen, seen the
// way the operator and the controller see it: the picture in the player's
// view, read back by the number every frame of the clips carries, and the
// frames and state reports the player hands on.
#include "player/dkmovieplayer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <utility>
#include <vector>

#include "common/config.h"
#include "common/dkutil.h"
#include "platform/appfolder.h"
#include "player/playerwidget.h"
#include "tests/movie/moviesupport.h"
#include "tests/player/playerfixture.h"

namespace vidrex {

namespace testclips {
void PrintTo(const clip& c, std::ostream* out)
{
    *out << c.name;
}
}  // namespace testclips

namespace {

using namespace moviesupport;
using namespace std::chrono_literals;
using steadyclock = std::chrono::steady_clock;

// Film transferred at 23.976 frames per second.
testclips::clip film()
{
    return {"film.mov", 256, 144, "24000/1001", 48, {"-c:v", "libx264", "-g", "24", "-bf", "2", "-pix_fmt", "yuv420p"}};
}

// Long enough to wind through for a while: 16 seconds, 1.6 at ten times play speed.
testclips::clip longclip()
{
    return {"long.mp4", 256, 144, "25", 400, {"-c:v", "libx264", "-g", "25", "-bf", "3", "-pix_fmt", "yuv420p"}};
}

// A position pushed to the controller, and when.
struct pushed {
    steadyclock::time_point at;
    double frame;
};

// Frames per second between the first and the last of the pushes.
double speed(const std::vector<pushed>& p)
{
    if (p.size() < 2)
        return 0;
    const double seconds = std::chrono::duration<double>(p.back().at - p.front().at).count();
    return seconds > 0 ? (p.back().frame - p.front().frame) / seconds : 0;
}

// Whether the numbers only ever go the one way (`direction` +1 or -1).
bool onewaysonly(const std::vector<int>& numbers, int direction)
{
    for (size_t i = 1; i < numbers.size(); ++i)
        if ((numbers[i] - numbers[i - 1]) * direction < 0)
            return false;
    return true;
}

// A first run of the program: an empty application folder (so the wind
// speed is the default 10), the video offset set to 0, and the player
// opened in its black container on screen.
class PlayerOverMovies : public testing::Test {
protected:
    // The stand-in main loop polls this often; faster than the real 40 ms,
    // which only shortens the waits.
    static constexpr auto tick = 10ms;

    PlayerOverMovies()
    {
        theclips();  // sound goes to the dummy driver before any movie opens
        setappfolder(dir.path());
        config::initconfig("Vidrex");
        config::putconfig("voffset", 0);
        dkutil::tcstd = 0;
        dkutil::tczero = 0;
        dkutil::frmoffset = 0;
        dkutil::toclear();
        recordevents(player, events);
        player.Event_Open();
        widget.show();
    }
    ~PlayerOverMovies() override
    {
        config::waitsaved();  // before the folder goes
        setappfolder({});
        dkutil::tcstd = 0;
    }

    std::shared_ptr<movie> open(const testclips::clip& c)
    {
        const std::string path = theclips().path(c);
        EXPECT_FALSE(path.empty()) << "ffmpeg could not make " << c.name;
        EXPECT_EQ(openandwait(player, path), true) << c.name;
        return player.dkmovie();
    }

    // Pumps events and polls the player every tick until `done` holds.
    bool run(const std::function<bool()>& done, std::chrono::milliseconds limit = eventually)
    {
        auto polled = steadyclock::now() - tick;
        return waitfor(
            [&] {
                if (steadyclock::now() - polled >= tick) {
                    polled = steadyclock::now();
                    player.qtpoll();
                }
                return done();
            },
            limit);
    }

    // Lets the movie move for `span`, polling every tick, and answers the
    // positions the polls pushed and the numbers the view showed meanwhile.
    // A push is timed only when its poll was not held up, so that a busy
    // machine cannot make the position seem to move at another speed.
    std::pair<std::vector<pushed>, std::vector<int>> watch(std::chrono::milliseconds span)
    {
        std::vector<pushed> positions;
        std::vector<int> pictures;
        const auto until = steadyclock::now() + span;
        waitfor([&] {
            const auto before = steadyclock::now();
            player.qtpoll();
            const auto after = steadyclock::now();
            if (after - before < 2ms)
                positions.push_back({before + (after - before) / 2, host.frames.back()});
            pictures.push_back(viewshows());
            std::this_thread::sleep_for(tick);
            return steadyclock::now() >= until;
        });
        return {positions, pictures};
    }

    // The number of the picture on screen, grabbed from the player's view.
    int viewshows()
    {
        movieview& v = widget.MoviePlayer1();
        return testclips::framenumber(v.grab().toImage(), QRect(1, 1, v.width() - 2, v.height() - 2));
    }

    // Waits until the movie's picture, and so the view, is exactly the
    // frame at the movie's time.
    testing::AssertionResult stillpictureattime()
    {
        const movie& m = *player.dkmovie();
        // A movie wound into its end stands at its duration, on the last frame.
        const auto frame = int32_t(std::min(m.time(), m.duration() - 1) / player.frmdur());
        const int64_t start = framestart(m, frame);
        if (!run([&] { return shownpicture(m).frametime == start && viewshows() == frame; }))
            return testing::AssertionFailure() << "stopped on frame " << frame << ", the view shows " << viewshows()
                                               << ", the movie offers " << shownpicture(m).number;
        if (shownpicture(m).number != frame)
            return testing::AssertionFailure() << "frame " << frame << "'s picture carries " << shownpicture(m).number;
        return testing::AssertionSuccess();
    }

    // Locates to `frame`; the player must end cued on `reached`, stopped,
    // with exactly that frame's picture in its view by the time it says so.
    testing::AssertionResult locates(int32_t frame, int32_t reached)
    {
        events.clear();
        player.gofrms(frame);
        // The movie reads a seek back at once; cued waits for its picture.
        if (!run([&] { return player.gotof() == gotostate::cued; }))
            return testing::AssertionFailure() << "the locate to " << frame << " never cued; at frame "
                                               << player.getfrm();
        if (shownpicture(*player.dkmovie()).number != reached)
            return testing::AssertionFailure() << "the locate to " << frame << " cued while the movie offered frame "
                                               << shownpicture(*player.dkmovie()).number;
        if (events.size() < 2 || events[events.size() - 2] != "goto 1" || events.back() != "goto 2")
            return testing::AssertionFailure() << "the locate to " << frame << " did not report seeking, then cued";
        if (player.targetfrm() != reached || player.getfrm() != reached || host.frames.back() != reached)
            return testing::AssertionFailure() << "the locate to " << frame << " cued on " << player.getfrm()
                                               << ", pushed " << host.frames.back() << ", not on " << reached;
        if (player.qttally() != cmd::stop || player.dkmovie()->rate() != 0)
            return testing::AssertionFailure() << "the locate to " << frame << " left the movie moving";
        return stillpictureattime();
    }

    tempfolder dir;
    playerwidget widget;
    fakehost host;
    dkmovieplayer player{widget, host, &vidrex::openmovie};
    std::vector<std::string> events;
};

struct clipcase {
    testclips::clip clip;
    int32_t tcstd;
    int32_t vfps;
    int32_t ffps;
    const char* suffix;
    std::vector<int32_t> boundaries;  // frames on either side of a keyframe
};

void PrintTo(const clipcase& c, std::ostream* out)
{
    *out << c.clip.name;
}

class PlayerClips : public PlayerOverMovies, public testing::WithParamInterface<clipcase> {};

// Each kind of file the deck is fed, in each frame-rate class: the rates
// and the titles follow the file, and every locate ends cued on exactly
// the frame asked for: keyframes and the frames around them, jumps both
// ways, the start, and the end, where the seek is held one and a half
// frames short, so that the last frame a locate reaches is the one before
// the last.
TEST_P(PlayerClips, EveryLocateEndsCuedOnExactlyItsFrame)
{
    const clipcase& c = GetParam();
    auto m = open(c.clip);
    ASSERT_TRUE(m);
    EXPECT_EQ(dkutil::tcstd, c.tcstd);
    EXPECT_EQ(player.vfps(), c.vfps);
    EXPECT_EQ(player.ffps(), c.ffps);
    EXPECT_EQ(player.playfps(), c.ffps);
    EXPECT_EQ(host.maintitle, player.filmname() + c.suffix);

    const int32_t last = c.clip.frames - 1;
    const int32_t lastreached = last - 1;
    std::vector<std::pair<int32_t, int32_t>> cases;
    for (int32_t f : c.boundaries)
        cases.push_back({f, f});
    cases.insert(cases.end(), {{last / 2, last / 2},
                               {3, 3},
                               {lastreached, lastreached},
                               {0, 0},
                               {last, lastreached},
                               {7, 7},
                               {last + 500, lastreached},
                               {-5, 0}});
    for (auto [asked, reached] : cases)
        ASSERT_TRUE(locates(asked, reached)) << c.clip.name;

    // Winding runs at the wind speed in every class: the film rate and the
    // play rate are the same after each open.
    events.clear();
    player.qtcmdtc(cmd::fastforward, 0);
    EXPECT_EQ(m->rate(), player.windspeed() * normalrate);
    player.qtcmdtc(cmd::stop, 0);
}

INSTANTIATE_TEST_SUITE_P(Clips, PlayerClips,
                         testing::Values(clipcase{h264(), 0, 25, 25, " 25fps", {24, 25, 26, 49, 50}},
                                         clipcase{mpeg2ps(), 0, 25, 25, " 25fps", {11, 12, 13, 35, 36, 48}},
                                         clipcase{h264ntsc(), 1, 30, 24, " 30fps", {29, 30, 31}},
                                         clipcase{film(), 2, 24, 24, " 24fps", {23, 24, 25}}),
                         [](const auto& info) {
                             std::string n = info.param.clip.name;
                             return n.substr(0, n.find('.'));
                         });

class PlayerMotion : public PlayerOverMovies, public testing::WithParamInterface<testclips::clip> {};

// Play, then stop: the position the controller is given rises while the
// picture runs forwards, and the still picture after the stop is exactly
// the frame at the time it stopped on.
TEST_P(PlayerMotion, PlayThenStopAdvancesThePosition)
{
    auto m = open(GetParam());
    ASSERT_TRUE(m);
    ASSERT_TRUE(locates(10, 10));

    events.clear();
    player.qtcmdtc(cmd::play, 0);
    EXPECT_EQ((std::vector<std::string>{"tally 3", "goto 0"}), events);
    EXPECT_EQ(m->rate(), normalrate);
    auto [positions, pictures] = watch(300ms);
    EXPECT_TRUE(run([&, &pictures = pictures] {
        pictures.push_back(viewshows());
        return pictures.back() > 10;
    })) << "the picture stood still";
    player.qtcmdtc(cmd::stop, 0);

    ASSERT_FALSE(positions.empty());
    std::vector<int> frames;
    for (const auto& p : positions)
        frames.push_back(int(p.frame));
    EXPECT_TRUE(onewaysonly(frames, +1));
    EXPECT_GT(frames.back(), 10);
    EXPECT_TRUE(onewaysonly(pictures, +1));

    EXPECT_EQ(player.qttally(), cmd::stop);
    EXPECT_EQ(m->rate(), 0);
    const int64_t stoppedat = m->time();
    EXPECT_GE(player.getfrm(), frames.back());
    EXPECT_TRUE(stillpictureattime());
    EXPECT_EQ(m->time(), stoppedat);
    player.qtpoll();
    EXPECT_EQ(host.frames.back(), player.getfrm());
}

// Reverse play: the position falls, the direction is reported backwards,
// the picture runs backwards, and after the stop it is the frame at the time.
TEST_P(PlayerMotion, ReversePlayMovesBackwards)
{
    auto m = open(GetParam());
    ASSERT_TRUE(m);
    ASSERT_TRUE(locates(50, 50));

    events.clear();
    player.qtcmdtc(4, 0);
    EXPECT_EQ((std::vector<std::string>{"tally 10", "reverse", "goto 0"}), events);
    EXPECT_TRUE(player.reversef());
    EXPECT_EQ(m->rate(), -normalrate);
    auto [positions, pictures] = watch(300ms);
    EXPECT_TRUE(run([&, &pictures = pictures] {
        pictures.push_back(viewshows());
        return pictures.back() < 50;
    })) << "the picture stood still";
    events.clear();
    player.qtcmdtc(cmd::stop, 0);
    EXPECT_EQ((std::vector<std::string>{"tally 1", "forward"}), events);

    ASSERT_FALSE(positions.empty());
    std::vector<int> frames;
    for (const auto& p : positions)
        frames.push_back(int(p.frame));
    EXPECT_TRUE(onewaysonly(frames, -1));
    EXPECT_LT(frames.back(), 50);
    EXPECT_TRUE(onewaysonly(pictures, -1));
    EXPECT_LE(player.getfrm(), frames.back());
    EXPECT_TRUE(stillpictureattime());
}

// A locate while the movie moves, in any direction at any speed, ends cued
// on its frame, with no picture left over from the motion.
TEST_P(PlayerMotion, ALocateDuringMotionEndsCuedOnItsFrame)
{
    auto m = open(GetParam());
    ASSERT_TRUE(m);
    const struct {
        int32_t motion;
        int32_t target;
    } cases[] = {{cmd::play, 44}, {4, 12}, {cmd::fastforward, 37}, {cmd::rewind, 5}};
    for (const auto& c : cases) {
        ASSERT_TRUE(locates(30, 30));
        player.qtcmdtc(c.motion, 0);
        ASSERT_NE(m->rate(), 0);
        watch(60ms);
        ASSERT_TRUE(locates(c.target, c.target)) << "during motion " << c.motion;
        EXPECT_FALSE(player.reversef());
    }
}

INSTANTIATE_TEST_SUITE_P(Clips, PlayerMotion, testing::Values(h264(), mpeg2ps()), [](const auto& info) {
    std::string n = info.param.name;
    return n.substr(0, n.find('.'));
});

// Fast forward and rewind run at the wind speed: the movie's rate is the
// wind speed times play speed, and the position moves that many times
// faster than at play. The bounds are wide: they tell the wind speed from
// play speed and from the fastest shuttle, not one timing from another.
TEST_F(PlayerOverMovies, WindingMovesAtTheWindSpeed)
{
    auto m = open(longclip());
    ASSERT_TRUE(m);
    ASSERT_EQ(player.windspeed(), 10);

    ASSERT_TRUE(locates(20, 20));
    player.qtcmdtc(cmd::play, 0);
    const double playspeed = speed(watch(600ms).first);
    player.qtcmdtc(cmd::stop, 0);
    EXPECT_GT(playspeed, 25 * 0.6);
    EXPECT_LT(playspeed, 25 * 1.4);

    const struct {
        int32_t code;
        int32_t from;
        int direction;
        std::vector<std::string> reports;
    } cases[] = {
        {cmd::fastforward, 10, +1, {"goto 0", "tally 5"}},
        {cmd::rewind, 390, -1, {"reverse", "goto 0", "tally 6"}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(locates(c.from, c.from));
        events.clear();
        player.qtcmdtc(c.code, 0);
        EXPECT_EQ(c.reports, events);
        EXPECT_EQ(m->rate(), c.direction * player.windspeed() * normalrate);
        auto [positions, pictures] = watch(300ms);
        player.qtcmdtc(cmd::stop, 0);

        const double ratio = speed(positions) / playspeed;
        EXPECT_GT(ratio * c.direction, player.windspeed() * 0.6) << c.code;
        EXPECT_LT(ratio * c.direction, player.windspeed() * 1.4) << c.code;
        EXPECT_TRUE(onewaysonly(pictures, c.direction)) << c.code;
        EXPECT_TRUE(stillpictureattime()) << c.code;
    }
}

// A file that does not open as a movie changes nothing of the movie that
// plays: it goes on playing with its points, its rates, its titles and its
// timecode rate, and nothing is reported to the controller.
TEST_F(PlayerOverMovies, AFileThatIsNoMovieLeavesThePlayingMovieAlone)
{
    auto m = open(h264ntsc());
    ASSERT_TRUE(m);
    player.qtcmdtc(144, 5);
    player.qtcmdtc(145, 40);
    ASSERT_TRUE(locates(10, 10));
    player.qtcmdtc(cmd::play, 0);
    watch(40ms);
    const std::string title = host.maintitle;

    const std::string text = (dir.path() / "notes.mov").string();
    std::ofstream(text) << "This is not a movie.\n";
    for (const std::string& path : {text, (dir.path() / "absent.mov").string()}) {
        events.clear();
        const double before = host.frames.back();
        const int showing = viewshows();
        EXPECT_EQ(openandwait(player, path), false) << path;
        EXPECT_EQ(player.dkmovie(), m);
        EXPECT_EQ(m->rate(), normalrate);
        EXPECT_EQ(player.qttally(), cmd::play);
        EXPECT_EQ(player.inpoint(), 5);
        EXPECT_EQ(player.outpoint(), 40);
        EXPECT_EQ(player.vfps(), 30);
        EXPECT_EQ(player.ffps(), 24);
        EXPECT_EQ(dkutil::tcstd, 1);
        EXPECT_EQ(host.maintitle, title);

        EXPECT_TRUE(run([&] { return host.frames.back() > before && viewshows() > showing; }))
            << "the movie stood still after " << path;
        EXPECT_TRUE(events.empty()) << path;
    }
}

// A movie opened while another plays takes the view over standing still on
// its first frame, and the one it replaces stops.
TEST_F(PlayerOverMovies, AMovieOpenedDuringPlayStartsStillOnItsFirstFrame)
{
    auto first = open(h264());
    ASSERT_TRUE(first);
    ASSERT_TRUE(locates(20, 20));
    player.qtcmdtc(cmd::play, 0);
    watch(60ms);

    events.clear();
    auto second = open(mpeg2ps());
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_EQ((std::vector<std::string>{"tally 1"}), events);
    EXPECT_EQ(first->rate(), 0);
    EXPECT_EQ(second->rate(), 0);
    EXPECT_EQ(player.getfrm(), 0);
    EXPECT_TRUE(stillpictureattime());
    player.qtpoll();
    EXPECT_EQ(host.frames.back(), 0);
}

}  // namespace
}  // namespace vidrex

namespace vidrex {
namespace {

// At its recorded size the picture keeps the movie's proportions: the strip
// the layout adds below it for a controller is not part of the picture.
TEST_F(PlayerOverMovies, TheRecordedSizeShowsThePictureUnstretched)
{
    auto m = open(h264());
    ASSERT_TRUE(m);
    const viewrect control = widget.picture();
    EXPECT_EQ(control.width, m->width());
    EXPECT_EQ(control.height, m->height() + dkmovieplayer::heightadjust);
    const QRect shown = widget.MoviePlayer1().geometry();
    EXPECT_EQ(shown, QRect(control.left, control.top, m->width(), m->height()));
}

}  // namespace
}  // namespace vidrex
