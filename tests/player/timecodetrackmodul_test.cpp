// The frame-rate measurement of a movie.
#include <gtest/gtest.h>

#include "player/timecodetrackmodul.h"
#include "tests/support/fakemovie.h"

namespace vidrex {
namespace {

TEST(VideoFPS, MeasuresTheSecondSample)
{
    struct fpscase {
        int32_t timescale;
        std::vector<videosample> samples;
        double fps;
    };
    const std::vector<fpscase> cases{
        {600, {{0, 20}, {20, 20}}, 30.0},
        {24000, {{0, 1001}, {1001, 1001}}, 24000.0 / 1001},
        {25, {{0, 1}, {1, 1}, {2, 1}}, 25.0},
        {25000, {{0, 500}, {500, 1000}}, 25.0},  // a short first frame is not measured
        {25, {}, 0.0},                            // no video
        {600, {{0, 24}}, 25.0},                   // a single frame measures by itself
        {600, {{0, 0}}, 0.0},                     // a single frame of no length
        {600, {{0, 24}, {24, 0}}, 0.0},           // a second sample of no length
        {0, {{0, 24}, {24, 24}}, 0.0},            // no time scale
    };
    for (const fpscase& c : cases) {
        fakemovie m;
        m.scale = c.timescale;
        m.samples = c.samples;
        EXPECT_DOUBLE_EQ(TimeCodeTrackModul::VideoFPS(m), c.fps) << c.timescale << " " << c.samples.size();
    }
}

}  // namespace
}  // namespace vidrex
