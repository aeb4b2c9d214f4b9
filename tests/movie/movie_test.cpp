#include "movie/movie.h"

#include <gtest/gtest.h>

#include <random>

#include "tests/movie/moviesupport.h"

namespace vidrex {
namespace {

using namespace moviesupport;

struct formatcase {
    testclips::clip clip;
    int32_t timescale;
    int64_t frameduration;
};

void PrintTo(const formatcase& c, std::ostream* out)
{
    *out << c.clip.name;
}

class MovieFormats : public ::testing::TestWithParam<formatcase> {};

// Every kind of compression the deck is fed: the structure reads right, and
// the first picture and every change of time show exactly the frame asked
// for, keyframes, frames deep in a long GOP, B-frames, first and last frames
// alike.
TEST_P(MovieFormats, EveryChangeOfTimeShowsExactlyThatFrame)
{
    const formatcase& c = GetParam();
    std::string path = theclips().path(c.clip);
    ASSERT_FALSE(path.empty()) << "ffmpeg could not make " << c.clip.name;
    auto m = openmovienow(path).opened;
    ASSERT_TRUE(m);
    EXPECT_EQ(m->timescale(), c.timescale);
    EXPECT_EQ(m->width(), c.clip.width);
    EXPECT_EQ(m->height(), c.clip.height);
    EXPECT_EQ(m->duration(), c.frameduration * c.clip.frames);

    videosample first, second;
    ASSERT_TRUE(m->nextvideosample(0, first));
    EXPECT_EQ(first.time, 0);
    EXPECT_EQ(first.duration, c.frameduration);
    ASSERT_TRUE(m->nextvideosample(first.time + 1, second));
    EXPECT_EQ(second.time, c.frameduration);
    videosample none;
    EXPECT_FALSE(m->nextvideosample((c.clip.frames - 1) * c.frameduration + 1, none));
    EXPECT_TRUE(showsframe(*m, 0)) << c.clip.name << ": the picture the opening decoded";

    const int last = c.clip.frames - 1;
    std::mt19937 random(7);
    std::vector<int> targets{3, 0, last, 1, last - 1, c.clip.frames / 2, 2};
    for (int i = 0; i < 6; ++i)
        targets.push_back(std::uniform_int_distribution<int>(0, last)(random));
    for (int frame : targets) {
        // Anywhere inside the frame's interval shows the frame; the time
        // stands no later than the start of the last frame.
        int64_t t = frame * c.frameduration + (frame % 2 ? c.frameduration - 1 : 0);
        m->settime(t);
        EXPECT_EQ(m->time(), std::min(t, last * c.frameduration));
        EXPECT_TRUE(showsframe(*m, frame)) << c.clip.name;
    }
}

// HEVC with B-frames, whose pictures the decoder's frame threads work on
// several at a time.
testclips::clip hevc()
{
    return {"hevc.mp4", 256, 144, "25", 60,
            {"-c:v", "libx265", "-x265-params", "keyint=25:bframes=3:log-level=error", "-pix_fmt", "yuv420p"}};
}

INSTANTIATE_TEST_SUITE_P(Formats, MovieFormats,
                         ::testing::Values(formatcase{h264(), 12800, 512}, formatcase{mpeg2ps(), 90000, 3600},
                                           formatcase{h264ntsc(), 30000, 1001}, formatcase{prores(), 12800, 512},
                                           formatcase{dnxhr(), 12800, 512}, formatcase{mjpeg(), 12800, 512},
                                           formatcase{mpeg4(), 12800, 512}, formatcase{hevc(), 12800, 512}),
                         [](const auto& info) {
                             std::string n = info.param.clip.name;
                             return n.substr(0, n.find('.'));
                         });

// What a locate waits for before it counts as arrived: whenever the movie
// says its picture is ready, the picture offered is the frame at the time,
// never the one shown before the change.
TEST(Movie, PictureIsReadyOnlyOnceItShowsTheFrameAtTheTime)
{
    for (const testclips::clip& c : {h264(), mpeg2ps()}) {
        SCOPED_TRACE(c.name);
        auto m = openmovienow(theclips().path(c)).opened;
        ASSERT_TRUE(m);
        for (int frame : {3, 49, 24, 30, 0}) {
            m->settime(framestart(*m, frame));
            ASSERT_TRUE(waitfor([&] { return m->pictureready(); })) << frame;
            EXPECT_EQ(shownpicture(*m).number, frame);
            m->settime(framestart(*m, frame) + 1);
            EXPECT_TRUE(m->pictureready()) << "still the same frame";
        }
    }
    auto tone = openmovienow(theclips().soundpath("tone.wav", 2.0, {"-c:a", "pcm_s16le"})).opened;
    ASSERT_TRUE(tone);
    tone->settime(48000);
    EXPECT_TRUE(tone->pictureready()) << "no picture to wait for";
}

// The time reads back exactly, and never leaves the movie's frames: past
// the start of the last frame it would name a frame that does not exist,
// and a cue back to the time read would land elsewhere.
TEST(Movie, TimeReadsBackExactlyAndHoldsAtBothEnds)
{
    auto m = openmovienow(theclips().path(h264())).opened;
    ASSERT_TRUE(m);
    const int64_t end = m->duration();
    const int64_t last = end - 512;  // the start of frame 59, the last
    for (int64_t t : {int64_t(0), int64_t(1), int64_t(12345), last - 1, last}) {
        m->settime(t);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(m->time(), t);
    }
    m->settime(-100);
    EXPECT_EQ(m->time(), 0);
    for (int64_t t : {last + 1, end - 1, end, end + 100}) {
        m->settime(t);
        EXPECT_EQ(m->time(), last) << t;
    }

    // Play and shuttle into each end: the time stops there, no looping, on
    // the frame the picture shows.
    for (int32_t rate : {normalrate, maxrate}) {
        m->settime(last - 2 * 512);
        m->setrate(rate);
        EXPECT_TRUE(waitfor([&] { return m->time() == last; })) << rate;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(m->time(), last) << rate;
        EXPECT_TRUE(showsframe(*m, 59)) << rate;
        m->stop();
        m->settime(m->time());
        EXPECT_TRUE(showsframe(*m, 59)) << "a cue back to the time read, " << rate;
    }
    m->setrate(-maxrate);
    EXPECT_TRUE(waitfor([&] { return m->time() == 0; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(m->time(), 0);
    m->stop();
}

TEST(Movie, RateIsHeldWithinSixtyFourTimesEitherWay)
{
    auto m = openmovienow(theclips().path(h264())).opened;
    ASSERT_TRUE(m);
    struct {
        int32_t asked, held;
    } cases[] = {{655, 655},           {-655, -655},         {normalrate, normalrate}, {-normalrate, -normalrate},
                 {maxrate, maxrate},   {maxrate + 1, maxrate}, {-maxrate - 1, -maxrate}, {INT32_MAX, maxrate},
                 {INT32_MIN, -maxrate}, {0, 0}};
    for (const auto& c : cases) {
        m->setrate(c.asked);
        EXPECT_EQ(m->rate(), c.held) << c.asked;
    }
    m->play();
    EXPECT_EQ(m->rate(), normalrate);
    m->stop();
    EXPECT_EQ(m->rate(), 0);
}

// Playing moves the time at the rate from a monotonic clock; stopping leaves
// the picture on exactly the frame at the time where it stopped.
TEST(Movie, PlaybackAdvancesTheTimeForwardAndBackward)
{
    auto m = openmovienow(theclips().path(h264())).opened;
    ASSERT_TRUE(m);
    const int64_t second = m->timescale();
    for (int32_t rate : {normalrate, -normalrate}) {
        const int64_t from = m->duration() / 2;
        m->settime(from);
        auto started = std::chrono::steady_clock::now();
        m->setrate(rate);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        int64_t now = m->time();
        double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        m->stop();
        int64_t moved = rate > 0 ? now - from : from - now;
        EXPECT_GE(moved, int64_t(0.29 * second)) << rate;
        EXPECT_LE(moved, int64_t(elapsed * second) + 1) << rate;
        int64_t stoppedat = m->time();
        EXPECT_EQ(m->time(), stoppedat);
        EXPECT_TRUE(showsframe(*m, int(stoppedat / 512))) << rate;
    }
}

// Whatever the movie was doing, once it stops the picture is exactly the
// frame at its time: nothing stale from shuttling or jogging stays up.
TEST(Movie, AfterAnyMotionTheStillPictureIsTheFrameAtTheTime)
{
    auto m = openmovienow(theclips().path(h264())).opened;
    ASSERT_TRUE(m);
    const int32_t rates[] = {maxrate, -maxrate, 10 * normalrate, -10 * normalrate, 655, -655, 3 * normalrate / 2};
    for (int32_t rate : rates) {
        m->settime(m->duration() / 2 + 100);
        m->setrate(rate);
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        m->stop();
        int64_t at = m->time();
        EXPECT_TRUE(showsframe(*m, int(std::min<int64_t>(at, m->duration() - 1) / 512))) << "rate " << rate;
    }
    m->settime(m->duration());
    EXPECT_TRUE(showsframe(*m, 59)) << "the end shows the last frame";
}

// While playing backwards the picture never shows a frame later than one
// already shown: no stale picture from before the change of direction.
TEST(Movie, ReversePlayShowsFramesInDescendingOrder)
{
    auto m = openmovienow(theclips().path(h264())).opened;
    ASSERT_TRUE(m);
    m->settime(50 * 512);
    ASSERT_TRUE(showsframe(*m, 50));
    m->setrate(-2 * normalrate);
    int lowest = 50;
    bool ordered = true;
    waitfor([&] {
        shown s = shownpicture(*m);
        if (s.number > lowest)
            ordered = false;
        lowest = std::min(lowest, s.number);
        return m->time() == 0;
    });
    EXPECT_TRUE(ordered);
    EXPECT_TRUE(showsframe(*m, 0));
}

// Jog by single frames both ways across keyframe boundaries (GOP 12 with B-frames).
TEST(Movie, FrameStepsBothWaysShowEachFrame)
{
    auto m = openmovienow(theclips().path(mpeg2ps())).opened;
    ASSERT_TRUE(m);
    const int64_t d = 3600;
    for (int frame = 30; frame >= 10; --frame) {
        m->settime(frame * d);
        ASSERT_TRUE(showsframe(*m, frame));
    }
    for (int frame = 20; frame <= 40; ++frame) {
        m->settime(frame * d);
        ASSERT_TRUE(showsframe(*m, frame));
    }
}

TEST(Movie, PicturesOfFramesLeaveThePlayingMovieAlone)
{
    auto m = openmovienow(theclips().path(h264())).opened;
    ASSERT_TRUE(m);
    m->settime(10 * 512);
    ASSERT_TRUE(showsframe(*m, 10));
    std::map<int, int> got;
    const int asked[] = {40, 5, 33, 59, 0};
    std::vector<std::unique_ptr<picturerequest>> requests;
    for (int frame : asked)
        requests.push_back(m->requestpicture(frame * 512 + 100, 0, 0, [&got, frame](const QImage& image) {
            got[frame] = testclips::framenumber(image);
            EXPECT_EQ(image.size(), QSize(256, 144));
        }));
    ASSERT_TRUE(waitfor([&] { return got.size() == std::size(asked); }));
    for (int frame : asked)
        EXPECT_EQ(got[frame], frame);
    EXPECT_EQ(m->time(), 10 * 512);
    EXPECT_EQ(shownpicture(*m).number, 10);
}

TEST(Movie, PicturesAskedForByAClosedMovieNeverArrive)
{
    int delivered = 0;
    std::vector<std::unique_ptr<picturerequest>> requests;
    {
        auto m = openmovienow(theclips().path(prores())).opened;
        ASSERT_TRUE(m);
        for (int i = 0; i < 5; ++i)
            requests.push_back(m->requestpicture(i * 512, 0, 0, [&](const QImage&) { ++delivered; }));
    }
    waitfor([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(delivered, 0);
}

TEST(Movie, WhatIsNoMovieOpensAsNone)
{
    const auto& folder = theclips().folder();
    std::string random(4096, '\0');
    std::mt19937 gen(3);
    for (char& c : random)
        c = char(gen());
    const std::string whole = readbytes(theclips().path(h264()));
    std::filesystem::create_directories(folder / "folder.mov");
    const std::string paths[] = {
        (folder / "absent.mov").string(),
        (folder / "folder.mov").string(),
        writeclip("empty.mov", ""),
        writeclip("text.mov", "This is not a movie.\nJust some lines of text.\n"),
        writeclip("noise.mpg", random),
        writeclip("truncated.mp4", whole.substr(0, whole.size() / 3)),  // its index sits at the end
        writeclip("notes.txt", "cue 1\ncue 2\n"),
    };
    for (const auto& p : paths) {
        const openedfile f = openmovienow(p);
        EXPECT_EQ(f.opened, nullptr) << p;
        EXPECT_FALSE(f.tracks.has_value()) << p;
    }
}

TEST(Movie, SoundOnlyMoviesOpenAndPlay)
{
    struct {
        std::string name;
        std::vector<std::string> codec;
    } cases[] = {{"tone.wav", {"-c:a", "pcm_s16le"}}, {"tone.m4a", {"-c:a", "aac"}}};
    for (const auto& c : cases) {
        std::string path = theclips().soundpath(c.name, 2.0, c.codec);
        auto m = openmovienow(path).opened;
        ASSERT_TRUE(m) << c.name;
        EXPECT_EQ(m->timescale(), 48000);
        EXPECT_NEAR(double(m->duration()), 2.0 * 48000, 48000 * 0.05) << c.name;
        EXPECT_EQ(m->width(), 0);
        EXPECT_EQ(m->height(), 0);
        videosample s;
        EXPECT_FALSE(m->nextvideosample(0, s));
        auto tracks = m->tracks();
        ASSERT_EQ(tracks.size(), 1u);
        EXPECT_EQ(tracks[0].mediatype, "soun");
        EXPECT_EQ(tracks[0].samplerate, 48000);
        EXPECT_EQ(tracks[0].channels, 2);

        m->setvolume(128);
        m->play();
        EXPECT_TRUE(waitfor([&] { return m->time() > 48000 / 4; })) << c.name;
        m->stop();
        bool answered = false;
        QImage picture;
        auto request = m->requestpicture(0, 0, 0, [&](const QImage& image) {
            answered = true;
            picture = image;
        });
        EXPECT_TRUE(waitfor([&] { return answered; }));
        EXPECT_TRUE(picture.isNull());
    }
}

// Sound plays beside the picture at normal speed and trims, and the clock
// goes on exactly the same.
TEST(Movie, MovieWithSoundPlaysAtEveryRate)
{
    auto m = openmovienow(theclips().path(withsound())).opened;
    ASSERT_TRUE(m);
    for (int32_t rate : {normalrate, normalrate * 21 / 20, 70000, 2 * normalrate, -normalrate}) {
        m->settime(m->duration() / 2);
        m->setrate(rate);
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        EXPECT_NE(m->time(), m->duration() / 2) << rate;
        m->setvolume(rate == normalrate ? 0 : 256);
    }
    m->stop();
    int64_t at = m->time();
    EXPECT_TRUE(showsframe(*m, int(at / 512)));
}

TEST(Movie, TracksDescribeTheFile)
{
    auto tracks = openmovienow(theclips().path(withsound())).tracks;
    ASSERT_TRUE(tracks.has_value());
    ASSERT_EQ(tracks->size(), 2u);
    const trackinfo& v = (*tracks)[0];
    EXPECT_EQ(v.mediatype, "vide");
    EXPECT_EQ(v.codec, "avc1");
    EXPECT_DOUBLE_EQ(v.framerate, 25.0);
    EXPECT_EQ(v.depth, 24);
    EXPECT_EQ(v.frameduration, 512);
    const trackinfo& a = (*tracks)[1];
    EXPECT_EQ(a.mediatype, "soun");
    EXPECT_EQ(a.codec, "twos");
    EXPECT_EQ(a.samplerate, 48000);
    EXPECT_EQ(a.samplesize, 16);
    EXPECT_EQ(a.channels, 2);

    auto ps = openmovienow(theclips().path(mpeg2ps())).tracks;
    ASSERT_TRUE(ps.has_value());
    ASSERT_EQ(ps->size(), 1u);
    EXPECT_EQ((*ps)[0].codec, "m2v1");
    EXPECT_EQ((*ps)[0].frameduration, 3600);

    auto m = openmovienow(theclips().path(withsound())).opened;
    ASSERT_TRUE(m);
    EXPECT_EQ(m->tracks().size(), 2u);
}

}  // namespace
}  // namespace vidrex
