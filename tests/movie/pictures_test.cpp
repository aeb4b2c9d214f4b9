// Pictures of single frames, as the cue strip's marks ask for them.
#include <gtest/gtest.h>

#include "tests/movie/moviesupport.h"

namespace vidrex {
namespace {

using namespace moviesupport;

// Made at the size they are drawn at, on the movie's worker.
TEST(Pictures, ComeAtTheSizeAskedFor)
{
    auto m = openmovienow(theclips().path(mpeg2ps())).opened;
    ASSERT_TRUE(m);
    struct {
        int frame, width, height;
    } cases[] = {{30, 80, 45}, {3, 160, 90}, {59, 0, 0}};
    std::map<int, QImage> got;
    // Each request stays alive in this vector until the test ends; as the next test shows,
    // dropping one means it is never answered.
    std::vector<std::unique_ptr<picturerequest>> requests;
    for (const auto& c : cases)
        requests.push_back(m->requestpicture(int64_t(c.frame) * 3600, c.width, c.height,
                                             [&got, frame = c.frame](const QImage& image) { got[frame] = image; }));
    // Waits until all three frames have answered; `got` is keyed by frame, so a repeat answer
    // would overwrite an entry rather than add one.
    ASSERT_TRUE(waitfor([&] { return got.size() == std::size(cases); }));
    for (const auto& c : cases) {
        const QImage& image = got[c.frame];
        // A request for width 0 by height 0 (frame 59) expects a 256 by 144 picture rather than an
        // empty one.
        EXPECT_EQ(image.size(), c.width > 0 ? QSize(c.width, c.height) : QSize(256, 144)) << c.frame;
        EXPECT_EQ(testclips::framenumber(image), c.frame);
    }
}

TEST(Pictures, ADroppedRequestIsNeverAnswered)
{
    auto m = openmovienow(theclips().path(h264())).opened;
    ASSERT_TRUE(m);
    std::vector<int> answered;
    std::vector<std::unique_ptr<picturerequest>> requests;
    for (int frame : {10, 20, 30, 40})
        requests.push_back(m->requestpicture(frame * 512, 80, 45, [&answered, frame](const QImage& image) {
            answered.push_back(frame);
            EXPECT_EQ(testclips::framenumber(image), frame);
        }));
    // Frames 20 and 40 are dropped right after being asked for, so only 10 and 30 may answer.
    requests[1].reset();
    requests[3].reset();
    ASSERT_TRUE(waitfor([&] { return answered.size() == 2; }));
    // The extra 200 ms lets a late answer to a dropped request show up in `answered` before the
    // check.
    waitfor([] { return false; }, std::chrono::milliseconds(200));
    std::sort(answered.begin(), answered.end());  // in whatever order the readers finish
    EXPECT_EQ(answered, (std::vector<int>{10, 30}));
}

}  // namespace
}  // namespace vidrex
