// The movie engine's workings that need no file: frame index, time scale,
// clock line, picture cache and picture conversion.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
}

#include "movie/framecache.h"
#include "movie/frameindex.h"
#include "movie/movie.h"
#include "movie/movieclock.h"
#include "movie/movielayout.h"
#include "movie/picturescaler.h"

namespace vidrex {
namespace {

// Four frames of 100 units, built once as uniform and once from listed starts, must give the same
// answers at every sampled time.
TEST(FrameIndex, UniformAndListedFramesAnswerAlike)
{
    frameindex even = frameindex::uniform(4, 100);
    frameindex listed = frameindex::fromstarts({0, 100, 200, 300}, 400);
    for (const frameindex* f : {&even, &listed}) {
        EXPECT_EQ(f->count(), 4);
        EXPECT_EQ(f->end(), 400);
        struct {
            int64_t t, at, nearest, firstfrom;
        } cases[] = {{-5, 0, 0, 0},   {0, 0, 0, 0},    {1, 0, 0, 1},   {49, 0, 0, 1},   {50, 0, 0, 1},
                     {51, 0, 1, 1},   {99, 0, 1, 1},   {100, 1, 1, 1}, {299, 2, 3, 3},  {300, 3, 3, 3},
                     {301, 3, 3, 4},  {399, 3, 3, 4},  {400, 3, 3, 4}, {9999, 3, 3, 4}};
        // Traced through the table: frameat gives the frame containing t, clamped to the first and
        // last frame. nearest picks the frame whose start is closest, and a tie, as at 50, goes to
        // the earlier one. firstfrom gives the first frame starting at or after t, or 4 (the
        // count) past the last start, so 301 gives 4.
        for (const auto& c : cases) {
            EXPECT_EQ(f->frameat(c.t), c.at) << c.t;
            EXPECT_EQ(f->nearest(c.t), c.nearest) << c.t;
            EXPECT_EQ(f->firstfrom(c.t), c.firstfrom) << c.t;
        }
    }
    frameindex uneven = frameindex::fromstarts({0, 10, 30, 60}, 100);
    // A frame's length is the next start minus its own; the last frame runs to the end: 100 - 60 =
    // 40.
    EXPECT_EQ(uneven.length(0), 10);
    EXPECT_EQ(uneven.length(3), 40);
    // Frame 1 covers 10 to 29, and the first start at or after 11 is 30, which is frame 2.
    EXPECT_EQ(uneven.frameat(29), 1);
    EXPECT_EQ(uneven.firstfrom(11), 2);
    // An empty index answers -1.
    EXPECT_EQ(frameindex().frameat(0), -1);
}

// choosetimescale returns the time scale and sets `frame` to one frame's duration in its units.
// With base 1/12800 at 25 frames a second, that is 12800 / 25 = 512. With base 1/1000 at
// 30000/1001, a frame would last 33.366 units, not a whole number, so the scale becomes 30000 and
// the frame 1001.
TEST(TimeScale, FramesLastWholeUnits)
{
    struct {
        AVRational base, rate;
        int32_t scale;
        int64_t frame;
    } cases[] = {
        {{1, 12800}, {25, 1}, 12800, 512},      {{1, 90000}, {25, 1}, 90000, 3600},
        {{1, 90000}, {30000, 1001}, 90000, 3003}, {{1, 30000}, {30000, 1001}, 30000, 1001},
        {{1, 1000}, {30000, 1001}, 30000, 1001},  {{1, 25}, {25, 1}, 25, 1},
        {{1, 1000}, {25, 1}, 1000, 40},          {{1, 24000}, {24000, 1001}, 24000, 1001},
        {{1, 600}, {0, 0}, 600, 24},  // no stated rate: 25 assumed
    };
    for (const auto& c : cases) {
        int64_t frame = 0;
        EXPECT_EQ(choosetimescale(c.base, c.rate, frame), c.scale) << c.base.den << " " << c.rate.num;
        EXPECT_EQ(frame, c.frame) << c.base.den << " " << c.rate.num;
    }
}

// The line moves from `anchor` at the rate for the wall time elapsed since `since`, clamped to 0
// and `end`. At normal rate, one second adds 1000 units, giving 2000. Double rate for 10 seconds
// would reach 21000 and holds at 5000. A rate just under a hundredth of normal for 100 seconds
// adds just under 1000 units, so the result reads 1999 and rounds down.
TEST(MovieClock, LineMovesAtTheRateAndHoldsAtTheEnds)
{
    movieclock::line l;
    l.anchor = 1000;
    l.since = movieclock::wall::time_point{};
    l.timescale = 1000;
    l.end = 5000;
    auto at = [&](int32_t rate, double seconds) {
        l.rate = rate;
        return l.at(l.since + std::chrono::duration_cast<movieclock::wall::duration>(std::chrono::duration<double>(seconds)));
    };
    EXPECT_EQ(at(0, 10), 1000);
    EXPECT_EQ(at(normalrate, 1), 2000);
    EXPECT_EQ(at(-normalrate, 0.5), 500);
    EXPECT_EQ(at(2 * normalrate, 10), 5000);
    EXPECT_EQ(at(-maxrate, 10), 0);
    EXPECT_EQ(at(655, 100), 1999);  // 0.01 times
    EXPECT_EQ(at(normalrate / 2, 1), 1500);

    l.rate = -normalrate;
    // Going backwards from 1000, `when` finds the wall time at which the line reaches 500. 1500
    // lies behind the direction of travel, so it is never reached and gives no time.
    auto when = l.when(500);
    ASSERT_TRUE(when.has_value());
    EXPECT_EQ(l.at(*when), 500);
    EXPECT_FALSE(l.when(1500).has_value());
}

TEST(MovieClock, RateChangesKeepThePositionAndSetTimeReadsBack)
{
    movieclock c(1000, 10000);
    c.settime(4000);
    EXPECT_EQ(c.time(), 4000);
    uint64_t g = c.read().generation;
    // The rate is clamped to maxrate.
    c.setrate(maxrate * 4);
    EXPECT_EQ(c.rate(), maxrate);
    c.setrate(0);
    int64_t held = c.time();
    // The clock ran at maxrate between the calls, so the held time may lie past 4000.
    EXPECT_GE(held, 4000);
    EXPECT_EQ(c.time(), held);
    // Rate changes keep the position without bumping the generation; only settime bumps it.
    EXPECT_EQ(c.read().generation, g);
    c.settime(20000);
    // settime is clamped to the end, 10000.
    EXPECT_EQ(c.time(), 10000);
    EXPECT_EQ(c.read().generation, g + 1);
}

// Only buf[0] is allocated, so each picture's size is just `bytes`; ten pictures of 100 bytes fill
// the 1000-byte budget exactly.
AVFrame* pictureofsize(int bytes)
{
    AVFrame* f = av_frame_alloc();
    f->buf[0] = av_buffer_alloc(bytes);
    return f;
}

decodedpicture shared(AVFrame* f)
{
    return decodedpicture(f, [](const AVFrame* p) {
        AVFrame* q = const_cast<AVFrame*>(p);
        av_frame_free(&q);
    });
}

// Once the cache is full, put evicts whatever is farthest behind the head in the playing
// direction, and it refuses a picture farther away than everything kept. After the puts, frames 9
// and 11 to 19 remain.
TEST(FrameCache, KeepsThePicturesNearestTheHeadWithinItsBudget)
{
    framecache cache(1000);
    for (int64_t k = 10; k < 20; ++k)
        EXPECT_TRUE(cache.put(k, shared(pictureofsize(100)), 10, 1));
    EXPECT_EQ(cache.bytes(), 1000u);
    // Playing forward from 15: the frames already passed go first.
    EXPECT_TRUE(cache.put(20, shared(pictureofsize(100)), 15, 1));
    EXPECT_FALSE(cache.has(10));
    EXPECT_TRUE(cache.has(20));
    // A picture farther than everything kept is not taken.
    EXPECT_FALSE(cache.put(40, shared(pictureofsize(100)), 15, 1));
    EXPECT_FALSE(cache.has(40));
    EXPECT_EQ(cache.bytes(), 1000u);
    // Backwards from 12: frames ahead of the head in that direction matter most.
    EXPECT_TRUE(cache.put(9, shared(pictureofsize(100)), 12, -1));
    EXPECT_FALSE(cache.has(20));
    EXPECT_EQ(cache.peakbytes(), 1000u);

    // nearestbetween gives the kept frame nearest its second argument within the range: 17 is
    // kept, 9 is the nearest kept frame to 8, and no frame between 30 and 40 is kept, so the
    // answer is -1.
    EXPECT_EQ(cache.nearestbetween(12, 17), 17);
    EXPECT_EQ(cache.nearestbetween(17, 8), 9);
    EXPECT_EQ(cache.nearestbetween(30, 40), -1);
}

// FFmpeg converts a picture at its own size in blocks of 64 bytes a row,
// and wrote past the end of an image whose rows are not a multiple of them:
// a movie shown at exactly its recorded size corrupted the heap.
TEST(PictureScaler, WritesNothingPastTheImageItIsGiven)
{
    const int widths[] = {7, 9, 360, 1000, 1918};
    const AVPixelFormat formats[] = {AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUV422P, AV_PIX_FMT_NV12};
    for (AVPixelFormat format : formats) {
        for (int width : widths) {
            SCOPED_TRACE(testing::Message() << width << " wide, format " << format);
            const int height = 24;
            AVFrame* f = av_frame_alloc();
            f->width = width;
            f->height = height;
            f->format = format;
            ASSERT_EQ(av_frame_get_buffer(f, 0), 0);
            // Chroma rows are the height shifted by the format's vertical subsampling, rounded up:
            // 12 for 4:2:0, 24 for 4:2:2.
            const int chromarows = AV_CEIL_RSHIFT(height, av_pix_fmt_desc_get(format)->log2_chroma_h);
            // NV12 has only two planes, so the loop stops at the first null plane; luma 200 with
            // neutral chroma 128 converts to light grey.
            for (int plane = 0; plane < 3 && f->data[plane]; ++plane)
                std::memset(f->data[plane], plane ? 128 : 200, size_t(f->linesize[plane]) * (plane ? chromarows : height));

            // Rows packed tight, and guard bytes after them.
            const size_t bytes = size_t(width) * 4 * height;
            // 256 guard bytes of 0xEE follow the tightly packed rows, with 4 bytes a pixel and no
            // padding, so any write past the image changes them.
            std::vector<uchar> memory(bytes + 256, 0xEE);
            QImage image(memory.data(), width, height, width * 4, QImage::Format_RGB32);
            picturescaler scaler(0);
            ASSERT_TRUE(scaler.scaleinto(f, image));
            EXPECT_EQ(std::vector<uchar>(memory.begin() + bytes, memory.end()), std::vector<uchar>(256, 0xEE));
            EXPECT_EQ(image.size(), QSize(width, height));
            EXPECT_GT(qGray(image.pixel(width - 1, height - 1)), 150);  // light grey, drawn to the last pixel

            // An image of its own: the scaler writes into it as it is.
            QImage own = picturescaler::newimage(QSize(width, height));
            const uchar* bits = own.constBits();
            ASSERT_TRUE(scaler.scaleinto(f, own));
            EXPECT_EQ(own.constBits(), bits);
            EXPECT_EQ(own, image);
            av_frame_free(&f);
        }
    }
}

}  // namespace
}  // namespace vidrex
