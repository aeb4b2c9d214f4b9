// Movies that open but whose frames do not all decode: a copy still in
// progress, a file that only looks like a movie, a file changed on disk
// while it is open. Every locate arrives all the same, so that a
// controller waiting for it never waits for ever.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "movie/movie.h"
#include "tests/movie/moviesupport.h"

namespace vidrex {
namespace {

using namespace moviesupport;

// The index at the head of the file, so that a part of it opens.
testclips::clip faststart()
{
    return {"faststart.mp4", 256, 144, "25", 60,
            {"-c:v", "libx264", "-g", "25", "-bf", "3", "-pix_fmt", "yuv420p", "-movflags", "+faststart"}};
}

// An AVI whose headers claim pictures 16000 pixels wide.
std::string widelie()
{
    testclips::clip c{"wide.avi", 256, 144, "25", 30, {"-c:v", "rawvideo", "-pix_fmt", "yuv420p"}};
    std::string bytes = readbytes(theclips().path(c));
    auto patch = [&](const char* chunk, size_t offset) {
        size_t at = bytes.find(chunk);
        if (at == std::string::npos)
            return;
        const uint32_t wide = 16000;
        std::memcpy(&bytes[at + 8 + offset], &wide, sizeof wide);  // little-endian, as AVI is
    };
    patch("avih", 32);  // the main header's width
    patch("strf", 4);   // the stream format's width
    return writeclip("wide.avi", bytes);
}

// What FFmpeg's own plain decode of a file yields, front to back on one
// thread: the number each picture carries, by the frame its timestamp names.
std::map<int64_t, int> plaindecode(const std::string& path)
{
    std::map<int64_t, int> numbers;
    av_log_set_level(AV_LOG_QUIET);  // a damaged file is no message
    AVFormatContext* file = nullptr;
    if (avformat_open_input(&file, path.c_str(), nullptr, nullptr) < 0)
        return numbers;
    const AVCodec* codec = nullptr;
    const int stream = avformat_find_stream_info(file, nullptr) >= 0
                           ? av_find_best_stream(file, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0)
                           : -1;
    AVCodecContext* c = stream >= 0 ? avcodec_alloc_context3(codec) : nullptr;
    if (c && avcodec_parameters_to_context(c, file->streams[stream]->codecpar) >= 0 &&
        avcodec_open2(c, codec, nullptr) >= 0) {
        const AVStream* st = file->streams[stream];
        AVPacket* p = av_packet_alloc();
        AVFrame* f = av_frame_alloc();
        auto receive = [&] {
            while (avcodec_receive_frame(c, f) == 0) {
                const int64_t frame =
                    av_rescale_q(f->best_effort_timestamp - st->start_time, st->time_base, av_inv_q(st->avg_frame_rate));
                const QImage luma(f->data[0], f->width, f->height, f->linesize[0], QImage::Format_Grayscale8);
                numbers[frame] = testclips::framenumber(luma);
                av_frame_unref(f);
            }
        };
        while (av_read_frame(file, p) >= 0) {
            if (p->stream_index == stream) {
                avcodec_send_packet(c, p);
                receive();
            }
            av_packet_unref(p);
        }
        avcodec_send_packet(c, nullptr);
        receive();
        av_frame_free(&f);
        av_packet_free(&p);
    }
    avcodec_free_context(&c);
    avformat_close_input(&file);
    return numbers;
}

// Locates to each frame in turn: each must arrive, offering a picture no
// later than the frame (the last that decoded before it, or black).
void everylocatearrives(movie& m, std::initializer_list<int> frames, const std::string& what)
{
    for (int frame : frames) {
        const int64_t start = framestart(m, frame);
        if (start < 0)
            continue;  // the index holds fewer frames
        m.settime(start);
        EXPECT_TRUE(waitfor([&] { return m.pictureready(); })) << what << ": the locate to " << frame << " never arrived";
        EXPECT_LE(shownpicture(m).number, frame) << what;
    }
}

TEST(UndecodableMovies, EveryLocateArrives)
{
    const std::string whole = readbytes(theclips().path(faststart()));
    ASSERT_FALSE(whole.empty());
    std::string still = theclips().path({"still.jpg", 256, 144, "25", 1, {"-c:v", "mjpeg", "-pix_fmt", "yuvj420p"}});
    const std::pair<std::string, std::string> cases[] = {
        {"a copy cut at 10 %", writeclip("cut10.mp4", whole.substr(0, whole.size() / 10))},
        {"a copy cut at 50 %", writeclip("cut50.mp4", whole.substr(0, whole.size() / 2))},
        {"a JPEG image", still},
        {"an AVI claiming 16000-pixel frames", widelie()},
    };
    for (const auto& [what, path] : cases) {
        SCOPED_TRACE(what);
        auto m = openmovienow(path).opened;
        if (!m)
            continue;  // nothing to locate
        everylocatearrives(*m, {0, 40, 10, 59, 30, 5, 20}, what);
    }

    // An image is a movie of one frame, and that frame decodes.
    auto m = openmovienow(still).opened;
    ASSERT_TRUE(m);
    m->settime(0);
    EXPECT_GT(brightnessofshownpicture(*m), 100) << "black, not the image";
}

// A copy cut short: every frame whose picture FFmpeg still decodes shows as
// itself, wherever the locates come from; the others show the last picture
// decoded before them, and past the end the last one that decodes.
TEST(UndecodableMovies, WhatStillDecodesShowsAsItself)
{
    const testclips::clip longer{"faststart250.mp4", 256, 144, "25", 250,
                                 {"-c:v", "libx264", "-g", "25", "-bf", "3", "-pix_fmt", "yuv420p", "-movflags",
                                  "+faststart"}};
    const std::string whole = readbytes(theclips().path(longer));
    ASSERT_FALSE(whole.empty());
    for (int percent : {10, 50, 99}) {
        SCOPED_TRACE(std::to_string(percent) + " %");
        const std::string path =
            writeclip("short" + std::to_string(percent) + ".mp4", whole.substr(0, whole.size() * percent / 100));
        const std::map<int64_t, int> reference = plaindecode(path);
        ASSERT_FALSE(reference.empty());
        auto expected = [&](int64_t frame) {
            auto it = reference.upper_bound(frame);
            return it == reference.begin() ? 0 : std::prev(it)->second;
        };
        const int lastdecoded = int(reference.rbegin()->first);
        // Forwards through the end of what decodes and back, then each
        // frame near it alone, after a locate from far away.
        std::vector<int> targets;
        const int first = std::max(0, lastdecoded - 12), last = std::min(longer.frames - 1, lastdecoded + 5);
        for (int f = first; f <= last; ++f)
            targets.push_back(f);
        for (int f = last; f >= first; --f)
            targets.push_back(f);
        for (int f = first; f <= last; ++f) {
            targets.push_back(0);
            targets.push_back(f);
        }
        auto m = openmovienow(path).opened;
        ASSERT_TRUE(m);
        for (int frame : targets) {
            m->settime(frame * 512);
            ASSERT_TRUE(waitfor([&] { return m->pictureready(); })) << "the locate to " << frame << " never arrived";
            const shown s = shownpicture(*m);
            EXPECT_EQ(s.number, expected(frame)) << "locate to " << frame;
            if (reference.count(frame)) {
                EXPECT_EQ(s.frametime, frame * 512) << "locate to " << frame;
            }
        }
    }
}

// Played backwards onto a frame whose picture does not decode, in a movie
// whose pictures come out in file order, the decoder ends its pass at the
// frame with nothing after it: the frame shows the picture before it, and
// the decoder rests while the head stands by it, as by any other frame.
TEST(UndecodableMovies, ReversePlayByAFrameThatDoesNotDecodeLeavesTheDecoderAtRest)
{
    const testclips::clip clips[] = {
        {"reverse-prores.mov", 256, 144, "25", 120, {"-c:v", "prores_ks", "-profile:v", "0"}},
        {"reverse-h264.mp4", 256, 144, "25", 120, {"-c:v", "libx264", "-g", "30", "-bf", "0", "-pix_fmt", "yuv420p"}},
    };
    constexpr int damaged = 100;
    for (const testclips::clip& c : clips) {
        SCOPED_TRACE(c.name);
        const std::string path = withdamagedframe(theclips().path(c), damaged, "damaged-" + c.name);
        ASSERT_FALSE(path.empty());
        auto m = openmovienow(path).opened;
        ASSERT_TRUE(m);
        ASSERT_TRUE(showsframe(*m, 0));
        settle(*m);
        // From the frame's end back at a hundredth of play speed: the head
        // stands on the frame, and the first pass ends there.
        const int64_t before = picturesdecoded(*m);
        m->settime(framestart(*m, damaged + 1) - 1);
        m->setrate(-normalrate / 100);
        waitfor([] { return false; }, std::chrono::milliseconds(2000));
        m->stop();
        EXPECT_EQ(int(m->time() / 512), damaged);
        EXPECT_LT(picturesdecoded(*m) - before, 200) << "pictures decoded while the head stood by the frame";
        ASSERT_TRUE(waitfor([&] { return m->pictureready(); }));
        EXPECT_EQ(shownpicture(*m).number, damaged - 1);
    }
}

// A file cut short on disk after the decoder has been further on: a locate
// past the new end reads what is left once, and the movie ends there, not
// where the decoder stood before.
TEST(UndecodableMovies, AFileCutShortOnDiskIsReadToItsNewEndOnce)
{
    // Without B-pictures, so that the locate leaves out nothing it will need.
    const std::string clip = theclips().path(
        {"faststart-nob.mp4", 256, 144, "25", 60,
         {"-c:v", "libx264", "-g", "25", "-bf", "0", "-pix_fmt", "yuv420p", "-movflags", "+faststart"}});
    const std::string whole = readbytes(clip);
    const int64_t cut = packetof(clip, 20).first;  // frames 0 to 19 whole
    ASSERT_GT(cut, 0);
    const std::string path = writeclip("cutshort.mp4", whole);
    auto m = openmovienow(path).opened;
    ASSERT_TRUE(m);
    m->settime(55 * 512);
    ASSERT_TRUE(showsframe(*m, 55));
    settle(*m);
    writebytes(path, whole.substr(0, size_t(cut)));
    const int64_t before = picturesdecoded(*m);
    m->settime(25 * 512);
    ASSERT_TRUE(waitfor([&] { return m->pictureready(); }));
    settle(*m);
    EXPECT_EQ(shownpicture(*m).number, 19);
    EXPECT_LE(picturesdecoded(*m) - before, 20) << "what is left of the file read more than once";
}

TEST(UndecodableMovies, ALocateArrivesAfterTheFileChangesOnDisk)
{
    const std::string whole = readbytes(theclips().path(faststart()));
    ASSERT_FALSE(whole.empty());
    std::mt19937 random(9);
    std::string noise(whole.size(), '\0');
    for (char& c : noise)
        c = static_cast<char>(random());
    const std::pair<std::string, std::string> changes[] = {
        {"truncated", whole.substr(0, whole.size() / 3)},
        {"rewritten", noise},
        {"emptied", ""},
    };
    for (const auto& [what, bytes] : changes) {
        SCOPED_TRACE(what);
        const std::string path = writeclip("changing.mp4", whole);
        auto m = openmovienow(path).opened;
        ASSERT_TRUE(m);
        m->settime(0);
        ASSERT_TRUE(showsframe(*m, 0));
        // The file changes in place, as a copy over it or a cut does.
        writebytes(path, bytes);
        everylocatearrives(*m, {59, 30, 45, 2, 20}, what);
    }
}

}  // namespace
}  // namespace vidrex
