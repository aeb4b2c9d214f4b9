// How the movie's workers follow the controller: a new target replaces the
// old one at once, motion at any speed leaves the picture exact, and a
// moving picture changes no faster than the screen.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "tests/support/eventloop.h"
#include "tests/movie/moviesupport.h"

namespace vidrex {
namespace {

using namespace moviesupport;

// 40 seconds in a single keyframe range, every picture a reference: a cue
// to its end decodes all 1000 pictures.
testclips::clip onekeyframe()
{
    return {"onekey.mp4", 640, 360, "25", 1000,
            {"-c:v", "libx264", "-g", "1000", "-sc_threshold", "0", "-bf", "0", "-pix_fmt", "yuv420p"}};
}

TEST(Motion, ANewTargetAbandonsTheWorkForTheOldOne)
{
    auto m = openmovienow(theclips().path(onekeyframe())).opened;
    ASSERT_TRUE(m);
    ASSERT_TRUE(showsframe(*m, 0));
    settle(*m);
    const int64_t before = picturesdecoded(*m);
    m->settime(999 * 512);
    // Once the long roll forward is under way, the controller changes its mind.
    ASSERT_TRUE(waitfor([&] { return picturesdecoded(*m) != before; }));
    m->settime(2 * 512);
    ASSERT_TRUE(showsframe(*m, 2));
    settle(*m);
    EXPECT_LT(picturesdecoded(*m) - before, 500) << "the roll to frame 999 went on after the new target";
}

// A controller may send a cue again while it is under way: the decoder goes
// on with the work for it, leaving out what it left out the first time,
// rather than beginning again.
TEST(Motion, ACueSentAgainWhileUnderWayGoesOnWithTheWork)
{
    // One keyframe range, with B-pictures a cue may pass over undecoded.
    const std::string path = theclips().path({"onekey-b.mp4", 640, 360, "25", 400,
                                              {"-c:v", "libx264", "-g", "400", "-sc_threshold", "0", "-bf", "3",
                                               "-pix_fmt", "yuv420p"}});
    auto decodedforcue = [&](bool sentagain) {
        auto m = openmovienow(path).opened;
        EXPECT_TRUE(m);
        if (!m)
            return int64_t(0);
        m->settime(300 * 512);
        EXPECT_TRUE(showsframe(*m, 300));
        settle(*m);
        const int64_t before = picturesdecoded(*m);
        m->settime(240 * 512);
        EXPECT_TRUE(waitfor([&] {
            if (sentagain)
                m->settime(240 * 512);
            return m->pictureready();
        }));
        EXPECT_TRUE(showsframe(*m, 240));
        settle(*m);
        return picturesdecoded(*m) - before;
    };
    const int64_t once = decodedforcue(false), again = decodedforcue(true);
    EXPECT_LE(again, once + once / 10) << "sent once, the cue took " << once << " pictures";
}

// Played backwards the decoder works through keyframe ranges out of order
// and ends each early: wherever the motion stops, the still picture is
// exactly the frame at the time, never a neighbour standing in for it.
TEST(Motion, WhereverReversePlayStopsThePictureIsTheFrameAtTheTime)
{
    auto m = openmovienow(theclips().path(h264())).opened;
    ASSERT_TRUE(m);
    // Back from frame 50 at play speed, stopping a few times on each frame
    // from 43 to 40, each time with what the runs before left decoded.
    for (int played = 280; played <= 400; played += 7) {
        m->settime(50 * 512);
        ASSERT_TRUE(showsframe(*m, 50));
        m->setrate(-normalrate);
        std::this_thread::sleep_for(std::chrono::milliseconds(played));
        m->stop();
        const int stoppedat = int(m->time() / 512);
        EXPECT_TRUE(showsframe(*m, stoppedat)) << "stopped after " << played << " ms";
    }
}

// Fast motion passes frames by without keeping their pictures; slowed to
// play speed, the picture shows every frame again, those included.
TEST(Motion, AfterFastMotionPlayShowsEveryFrame)
{
    const testclips::clip shortranges{"shortranges.mp4", 256, 144, "25", 500,
                                      {"-c:v", "libx264", "-g", "12", "-bf", "2", "-pix_fmt", "yuv420p"}};
    auto m = openmovienow(theclips().path(shortranges)).opened;
    ASSERT_TRUE(m);
    std::mutex lock;
    std::set<int64_t> shown;
    movie* raw = m.get();
    m->setpicturehook([&] {
        QImage image;
        int64_t t = 0;
        if (raw->picture(image, t)) {
            std::lock_guard<std::mutex> hold(lock);
            shown.insert(t / 512);
        }
    });
    for (int direction : {1, -1}) {
        const int start = direction > 0 ? 20 : 480;
        m->settime(start * 512);
        ASSERT_TRUE(showsframe(*m, start));
        m->setrate(direction * 10 * normalrate);
        runfor(300);  // the picture hook runs on this thread's event loop
        m->setrate(direction * normalrate);
        const int64_t from = m->time() / 512;
        {
            std::lock_guard<std::mutex> hold(lock);
            shown.clear();
        }
        runfor(600);
        m->stop();
        const int64_t to = m->time() / 512;
        // A busy machine may make the picture late for a frame now and
        // then; passed-over frames left out would be every other one.
        std::lock_guard<std::mutex> hold(lock);
        int passed = 0, seen = 0;
        for (int64_t f = std::min(from, to) + 1; f < std::max(from, to); ++f, ++passed)
            seen += int(shown.count(f));
        EXPECT_GE(seen, passed * 9 / 10) << "direction " << direction;
    }
    m->setpicturehook({});
}

// Played back far faster than one core decodes, the decoder leaves pictures
// out: the picture then shows fewer frames, each exactly the frame it is
// labelled, never a picture standing in for a frame the pass left out.
TEST(Motion, FallingBehindShowsFewerPicturesNeverAWrongOne)
{
    const testclips::clip heavy{"heavy.mp4", 960, 544, "25", 750,
                                {"-c:v", "libx264", "-g", "50", "-bf", "0", "-pix_fmt", "yuv420p"}};
    const std::string path = theclips().path(heavy);
    ASSERT_FALSE(path.empty());
    auto m = openononecore(path);
    ASSERT_TRUE(m);
    std::vector<std::pair<int64_t, int>> pictures;  // frame labelled, frame pictured
    movie* raw = m.get();
    m->setpicturehook([&] {
        QImage image;
        int64_t t = 0;
        if (raw->picture(image, t))
            pictures.emplace_back(t / 512, testclips::framenumber(image));
    });
    for (int32_t rate : {-maxrate, maxrate}) {
        const int start = rate < 0 ? 749 : 0;
        m->settime(start * 512);
        ASSERT_TRUE(showsframe(*m, start));
        pictures.clear();
        m->setrate(rate);
        runfor(600);  // the picture hook runs on this thread's event loop
        m->stop();
        EXPECT_GE(pictures.size(), 2u) << "rate " << rate << ": the picture stood still";
        for (const auto& [label, pictured] : pictures)
            EXPECT_EQ(pictured, label) << "rate " << rate;
    }
    m->setpicturehook({});
}

TEST(Motion, AMovingPictureChangesNoMoreOftenThanTheScreenRefreshes)
{
    auto m = openmovienow(theclips().path(onekeyframe())).opened;
    ASSERT_TRUE(m);
    constexpr double refresh = 10;
    m->setrefreshrate(refresh);
    std::atomic<int> pictures{0};
    m->setpicturehook([&] { ++pictures; });
    for (int32_t rate : {normalrate, 10 * normalrate, -10 * normalrate}) {
        m->settime(500 * 512);
        ASSERT_TRUE(showsframe(*m, 500));
        pictures = 0;
        const auto started = std::chrono::steady_clock::now();
        m->setrate(rate);
        runfor(800);  // the picture hook runs on this thread's event loop
        m->stop();
        const int made = pictures;
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        EXPECT_LE(made, refresh * seconds + 2) << "rate " << rate;
        EXPECT_GE(made, 2) << "rate " << rate << ": the picture stood still";
    }
    m->setpicturehook({});
}

}  // namespace
}  // namespace vidrex
