#pragma once
// What the movie tests share: the clips, made once per test binary, and
// waiting for a movie's workers without timing them.
#include <QCoreApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <utility>

extern "C" {
#include <libavformat/avformat.h>
}

#include "movie/ffmovie.h"
#include "movie/movie.h"
#include "tests/movie/testclips.h"
#include "tests/support/filebytes.h"
#include "tests/support/tempfolder.h"

namespace vidrex::moviesupport {

// Generous: the sanitizer build on a two-core machine is slow, and these only
// bound how long a broken movie engine takes to fail.
constexpr auto eventually = std::chrono::seconds(30);

// Pumps the main thread's events until `done` holds; false when it never did.
inline bool waitfor(const std::function<bool()>& done, std::chrono::milliseconds limit = eventually)
{
    auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The number carried by the picture the movie now offers its view, and the
// start of the frame it says it is; -1 for both while there is none.
struct shown {
    int number = -1;
    int64_t frametime = -1;
};

inline shown shownpicture(const movie& m)
{
    QImage image;
    shown s;
    if (m.picture(image, s.frametime))
        s.number = testclips::framenumber(image);
    return s;
}

inline int64_t framestart(const movie& m, int64_t frame)
{
    videosample s;
    int64_t t = 0;
    for (int64_t k = 0; k <= frame; ++k) {
        if (!m.nextvideosample(t, s))
            return -1;
        t = s.time + (k < frame ? s.duration : 0);
    }
    return s.time;
}

// The brightest grey along the row three quarters down the picture the
// movie offers once it is ready: a black stand-in stays dark there, a
// picture of the test clips does not; -1 when no picture comes.
inline int brightnessofshownpicture(const movie& m)
{
    if (!waitfor([&] { return m.pictureready(); }))
        return -1;
    QImage image;
    int64_t frametime = -1;
    if (!m.picture(image, frametime))
        return -1;
    int brightest = 0;
    for (int x = 0; x < image.width(); x += 4)
        brightest = std::max(brightest, qGray(image.pixel(x, image.height() * 3 / 4)));
    return brightest;
}

// Opens the movie with its threads, and the codec's they start, sharing
// the core this thread runs on; null when it does not open.
inline std::shared_ptr<movie> openononecore(const std::string& path)
{
    cpu_set_t all, one;
    if (sched_getaffinity(0, sizeof all, &all) != 0)
        return nullptr;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    if (sched_setaffinity(0, sizeof one, &one) != 0)
        return nullptr;
    auto m = openmovienow(path).opened;
    sched_setaffinity(0, sizeof all, &all);
    return m;
}

// Waits until the movie offers the picture of `frame`, and answers whether
// the picture carries that number.
inline ::testing::AssertionResult showsframe(const movie& m, int frame)
{
    int64_t start = framestart(m, frame);
    if (!waitfor([&] { return shownpicture(m).frametime == start; }))
        return ::testing::AssertionFailure() << "frame " << frame << " never shown; showing "
                                             << shownpicture(m).number;
    int got = shownpicture(m).number;
    if (got != frame)
        return ::testing::AssertionFailure() << "asked for frame " << frame << ", picture carries " << got;
    return ::testing::AssertionSuccess();
}

// The clips every movie test uses. Made once in the build's test artefacts
// and shared by every test process (each test runs in a process of its
// own), or once per process in a folder that goes at exit when the tests
// run outside the build.
class clips {
public:
    clips()
    {
        // Sound goes to SDL's dummy device, which plays in real time, so the
        // sound path runs here as it does with a sound card.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        if (const char* artefacts = std::getenv("VIDREX_TEST_ARTEFACTS")) {
            shared_ = std::filesystem::path(artefacts) / "movieclips";
            std::error_code ec;
            std::filesystem::create_directories(shared_, ec);
            if (ec)
                shared_.clear();
        }
    }

    // Makes the clip the first time it is asked for.
    std::string path(const testclips::clip& c)
    {
        auto it = made_.find(c.name);
        if (it == made_.end())
            it = made_.emplace(c.name, testclips::make(clipfolder(), c).string()).first;
        return it->second;
    }
    std::string soundpath(const std::string& name, double seconds, const std::vector<std::string>& codec)
    {
        auto it = made_.find(name);
        if (it == made_.end())
            it = made_.emplace(name, testclips::makesound(clipfolder(), name, seconds, codec).string()).first;
        return it->second;
    }
    // A folder for a test's own files.
    const std::filesystem::path& folder() const { return folder_.path(); }

private:
    const std::filesystem::path& clipfolder() const { return shared_.empty() ? folder_.path() : shared_; }

    tempfolder folder_;
    std::filesystem::path shared_;
    std::map<std::string, std::string> made_;
};

inline clips& theclips()
{
    static clips c;
    return c;
}

// A file of these bytes in a test's own folder; its path.
inline std::string writeclip(const std::string& name, const std::string& bytes)
{
    const std::filesystem::path path = theclips().folder() / name;
    writebytes(path, bytes);
    return path.string();
}

inline int64_t picturesdecoded(movie& m)
{
    return dynamic_cast<ffmovie&>(m).stats().picturesdecoded;
}

// Waits until the decoder has been idle for a while.
inline void settle(movie& m)
{
    int64_t seen = -1;
    while (picturesdecoded(m) != seen) {
        seen = picturesdecoded(m);
        waitfor([] { return false; }, std::chrono::milliseconds(100));
    }
}

// Where the packet of frame `frame` of the movie at `path` lies in its
// file: its offset and size; an offset of -1 when it has none.
inline std::pair<int64_t, int64_t> packetof(const std::string& path, int64_t frame)
{
    std::pair<int64_t, int64_t> found{-1, 0};
    AVFormatContext* file = nullptr;
    if (avformat_open_input(&file, path.c_str(), nullptr, nullptr) < 0)
        return found;
    const int stream = avformat_find_stream_info(file, nullptr) >= 0
                           ? av_find_best_stream(file, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0)
                           : -1;
    AVPacket* p = av_packet_alloc();
    while (stream >= 0 && found.first < 0 && av_read_frame(file, p) >= 0) {
        const AVStream* st = file->streams[stream];
        if (p->stream_index == stream && p->pts != AV_NOPTS_VALUE &&
            av_rescale_q(p->pts - std::max<int64_t>(0, st->start_time), st->time_base, av_inv_q(st->avg_frame_rate)) ==
                frame)
            found = {p->pos, p->size};
        av_packet_unref(p);
    }
    av_packet_free(&p);
    avformat_close_input(&file);
    return found;
}

// A copy of the movie at `path`, named `name`, in which the picture of
// frame `frame` cannot be decoded: its packet's bytes are zeros, as a bad
// sector leaves them. Its path, or empty when the file has no such frame.
inline std::string withdamagedframe(const std::string& path, int64_t frame, const std::string& name)
{
    const auto [pos, size] = packetof(path, frame);
    std::string bytes = readbytes(path);
    if (pos < 0 || pos + size > int64_t(bytes.size()))
        return {};
    std::fill_n(bytes.begin() + pos, size, '\0');
    return writeclip(name, bytes);
}

// The clips, by what they stand for.
inline testclips::clip h264()
{
    return {"h264.mp4", 256, 144, "25", 60, {"-c:v", "libx264", "-g", "25", "-bf", "3", "-pix_fmt", "yuv420p"}};
}
inline testclips::clip mpeg2ps()
{
    return {"mpeg2.mpg", 256, 144, "25", 60, {"-c:v", "mpeg2video", "-g", "12", "-bf", "2", "-b:v", "2M", "-f", "mpeg"}};
}
inline testclips::clip h264ntsc()
{
    return {"ntsc.mov", 256, 144, "30000/1001", 60, {"-c:v", "libx264", "-g", "30", "-bf", "2", "-pix_fmt", "yuv420p"}};
}
inline testclips::clip prores()
{
    return {"prores.mov", 256, 144, "25", 30, {"-c:v", "prores_ks", "-profile:v", "2"}};
}
inline testclips::clip dnxhr()
{
    return {"dnxhr.mov", 256, 144, "25", 30, {"-c:v", "dnxhd", "-profile:v", "dnxhr_lb", "-pix_fmt", "yuv422p"}};
}
inline testclips::clip mjpeg()
{
    return {"mjpeg.mov", 256, 144, "25", 30, {"-c:v", "mjpeg", "-q:v", "3", "-pix_fmt", "yuvj420p"}};
}
inline testclips::clip mpeg4()
{
    return {"mpeg4.mov", 256, 144, "25", 40, {"-c:v", "mpeg4", "-g", "12", "-bf", "2", "-q:v", "4"}};
}
inline testclips::clip withsound()
{
    testclips::clip c{"sound.mov", 256, 144, "25", 50, {"-c:v", "libx264", "-g", "10", "-pix_fmt", "yuv420p"}};
    c.sound = true;
    c.soundcodec = {"-c:a", "pcm_s16be"};
    return c;
}

}  // namespace vidrex::moviesupport
