// Movies whose frames do not all last the same: each frame is found by the
// time it is shown at, not by the order it is stored in.
#include <gtest/gtest.h>

#include <random>

#include "movie/movie.h"
#include "tests/movie/moviesupport.h"

namespace vidrex {
namespace {

using namespace moviesupport;

// 100 frames at 25 per second, then 100 at 50, with B-frames: around the
// change the order frames are stored in runs ahead of the order they show
// in by more than a frame.
testclips::clip ratechange()
{
    testclips::clip c{"ratechange.mp4", 256, 144, "50", 200,
                      {"-fps_mode", "passthrough", "-c:v", "libx264", "-bf", "3", "-g", "25", "-pix_fmt", "yuv420p",
                       "-video_track_timescale", "100"}};
    c.retime = "settb=1/100,setpts='if(lt(N,100),4*N,400+2*(N-100))'";
    return c;
}

TEST(VariableRate, EveryFrameIsFoundAtTheTimeItShows)
{
    std::string path = theclips().path(ratechange());
    ASSERT_FALSE(path.empty()) << "ffmpeg could not make the clip";
    auto m = openmovienow(path).opened;
    ASSERT_TRUE(m);

    videosample before, after;
    ASSERT_TRUE(m->nextvideosample(framestart(*m, 98), before));
    ASSERT_TRUE(m->nextvideosample(framestart(*m, 101), after));
    EXPECT_EQ(before.duration, 2 * after.duration) << "the rate doubles at frame 100";
    EXPECT_EQ(framestart(*m, 100), 100 * before.duration);

    // Both sides of the change, the change itself, the last frames, and
    // random frames in between.
    std::vector<int> targets{0, 1, 50, 97, 98, 99, 100, 101, 102, 103, 150, 196, 197, 198, 199};
    std::mt19937 random(5);
    for (int i = 0; i < 20; ++i)
        targets.push_back(std::uniform_int_distribution<int>(0, 199)(random));
    for (int frame : targets) {
        const int64_t start = framestart(*m, frame);
        ASSERT_GE(start, 0) << frame;
        m->settime(start);
        EXPECT_TRUE(showsframe(*m, frame));
    }
}

}  // namespace
}  // namespace vidrex
