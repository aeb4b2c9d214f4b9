// The movie engine against its goals, on clips this program makes with the
// ffmpeg command (each frame carries its number in its pixels):
//   accuracy  random changes of time show exactly the frame asked for;
//   cue time  setting the time to the exact picture ready for the view,
//             against bare FFmpeg decoding from the keyframe in the same run;
//   playback  frames shown on time and dropped at 1, 2, 10, -1 and -10 times;
//   steps     single frames forward and backward, one per frame period;
//   stall     the longest any movie call held its caller;
//   memory    the peak size of the decoded-frame cache.
// Ends with its figures one per line as "name: value".
#include <QCoreApplication>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "movie/ffmovie.h"
#include "movie/ffutil.h"
#include "tests/movie/testclips.h"
#include "tests/support/tempfolder.h"

namespace vidrex {
namespace {

using wall = std::chrono::steady_clock;
using ms = std::chrono::duration<double, std::milli>;

constexpr int accuracytargets = 200;
constexpr auto pictureorfail = std::chrono::seconds(10);

std::vector<std::pair<std::string, double>> figures;

void figure(const std::string& name, double value)
{
    figures.emplace_back(name, value);
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

// Every call the benchmark makes on a movie goes through here, so that the
// longest any of them held the caller is known.
// Per call, the longest it held the caller.
std::map<std::string, double> stalls;
template <typename F>
auto timed(const char* call, F&& f)
{
    auto t0 = wall::now();
    auto note = [&] {
        double took = ms(wall::now() - t0).count();
        double& worst = stalls[call];
        worst = std::max(worst, took);
    };
    if constexpr (std::is_void_v<decltype(f())>) {
        f();
        note();
    } else {
        auto r = f();
        note();
        return r;
    }
}

int64_t shownstart(movie& m, int& number)
{
    QImage image;
    int64_t t = -1;
    bool got = timed("picture", [&] { return m.picture(image, t); });
    number = got ? testclips::framenumber(image) : -1;
    return got ? t : -1;
}

// Waits for the picture of the frame starting at `start`; its time in ms, or -1.
double waitpicture(movie& m, int64_t start, int& number)
{
    auto t0 = wall::now();
    while (wall::now() - t0 < pictureorfail) {
        if (shownstart(m, number) == start)
            return ms(wall::now() - t0).count();
        timed("time", [&] { return m.time(); });
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return -1;
}

// Bare FFmpeg: seek to the keyframe before the frame and decode up to it,
// with the same decoder threads as the movie; no conversion, no threads of ours.
class baredecoder {
public:
    explicit baredecoder(const std::string& path)
    {
        file_ = ff::openfile(path, ff::nostop);
        stream_ = av_find_best_stream(file_.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        codec_ = ff::opendecoder(file_->streams[stream_], 0);
    }

    double decode(int64_t pts)
    {
        auto t0 = wall::now();
        av_seek_frame(file_.get(), stream_, pts, AVSEEK_FLAG_BACKWARD);
        avcodec_flush_buffers(codec_.get());
        ff::packet p = ff::makepacket();
        ff::frame f = ff::makeframe();
        bool key = false, drained = false;
        for (;;) {
            int r = avcodec_receive_frame(codec_.get(), f.get());
            if (r == 0) {
                if (f->best_effort_timestamp >= pts)
                    break;
                continue;
            }
            if (r != AVERROR(EAGAIN) || drained)
                break;
            if (av_read_frame(file_.get(), p.get()) < 0) {
                avcodec_send_packet(codec_.get(), nullptr);
                drained = true;
                continue;
            }
            if (p->stream_index == stream_ && (key || (p->flags & AV_PKT_FLAG_KEY))) {
                key = true;
                avcodec_send_packet(codec_.get(), p.get());
            }
            av_packet_unref(p.get());
        }
        return ms(wall::now() - t0).count();
    }

    const AVStream* stream() const { return file_->streams[stream_]; }

private:
    ff::format file_;
    int stream_ = -1;
    ff::codec codec_;
};

struct benchclip {
    std::string tag;
    testclips::clip clip;
};

void accuracyandcue(const benchclip& c, const std::string& path, size_t& cachepeak)
{
    auto opened = wall::now();
    auto m = openmovienow(path).opened;
    figure("open_" + c.tag + "_ms", ms(wall::now() - opened).count());
    if (!m) {
        figure("accuracy_" + c.tag + "_exact_percent", 0);
        return;
    }
    baredecoder bare(path);
    std::mt19937 random(11);
    int exact = 0;
    std::vector<double> cue, baseline;
    videosample first;
    m->nextvideosample(0, first);
    const int64_t d = first.duration;
    for (int i = 0; i < accuracytargets; ++i) {
        int frame = std::uniform_int_distribution<int>(0, c.clip.frames - 1)(random);
        int64_t t = frame * d + std::uniform_int_distribution<int64_t>(0, d - 1)(random);
        timed("settime", [&] { m->settime(t); });
        int number = -1;
        double took = waitpicture(*m, frame * d, number);
        if (took >= 0)
            cue.push_back(took);
        if (number == frame)
            ++exact;
        // The same frame by bare FFmpeg, in stream timestamps.
        const AVStream* st = bare.stream();
        int64_t startpts = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
        int64_t pts = startpts + av_rescale_q(frame * d, AVRational{1, m->timescale()}, st->time_base);
        baseline.push_back(bare.decode(pts));
    }
    auto* ff = dynamic_cast<ffmovie*>(m.get());
    cachepeak = std::max(cachepeak, ff->stats().cachepeakbytes);
    double cuemedian = percentile(cue, 0.5), baremedian = percentile(baseline, 0.5);
    figure("accuracy_" + c.tag + "_exact_percent", 100.0 * exact / accuracytargets);
    figure("cue_" + c.tag + "_median_ms", cuemedian);
    figure("cue_" + c.tag + "_p95_ms", percentile(cue, 0.95));
    figure("cue_" + c.tag + "_bare_ffmpeg_median_ms", baremedian);
    figure("cue_" + c.tag + "_bare_ffmpeg_p95_ms", percentile(baseline, 0.95));
    figure("cue_" + c.tag + "_median_ratio_to_bare", baremedian > 0 ? cuemedian / baremedian : 0);
    figure("cue_" + c.tag + "_p95_ratio_to_bare",
           percentile(baseline, 0.95) > 0 ? percentile(cue, 0.95) / percentile(baseline, 0.95) : 0);
    auto closing = wall::now();
    m.reset();
    figure("close_" + c.tag + "_ms", ms(wall::now() - closing).count());
}

// What the presenter published while a movie played: each picture's frame
// and the clock's time at that moment.
struct publication {
    int64_t framestart;
    int64_t clock;
};

void playback(const benchclip& c, const std::string& path, size_t& cachepeak)
{
    struct run {
        const char* name;
        int32_t rate;
        double seconds;
    } runs[] = {{"1x", normalrate, 4}, {"2x", 2 * normalrate, 2}, {"10x", 10 * normalrate, 0.8},
                {"minus1x", -normalrate, 4}, {"minus10x", -10 * normalrate, 0.8}};
    for (const run& r : runs) {
        auto m = openmovienow(path).opened;
        if (!m)
            return;
        std::mutex lock;
        std::vector<publication> published;
        movie* raw = m.get();
        m->setpicturehook([&] {
            QImage image;
            int64_t t = 0;
            if (raw->picture(image, t)) {
                std::lock_guard<std::mutex> hold(lock);
                published.push_back({t, raw->time()});
            }
        });
        videosample first;
        m->nextvideosample(0, first);
        const int64_t d = first.duration;
        const int64_t from = r.rate > 0 ? 0 : m->duration() - 1;
        timed("settime", [&] { m->settime(from); });
        int number = 0;
        waitpicture(*m, from / d * d, number);
        {
            std::lock_guard<std::mutex> hold(lock);
            published.clear();
        }
        timed("setrate", [&] { m->setrate(r.rate); });
        auto until = wall::now() + std::chrono::duration<double>(r.seconds);
        videosample s;
        while (wall::now() < until) {
            QCoreApplication::processEvents();  // the picture hook runs here
            // The main loop's own calls, as often as a busy serial line makes them.
            int64_t t = timed("time", [&] { return m->time(); });
            timed("nextvideosample", [&] { return m->nextvideosample(t + 1, s); });
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        int64_t reached = timed("time", [&] { return m->time(); });
        timed("stop", [&] { m->stop(); });
        m->setpicturehook({});
        std::set<int64_t> shown, ontime;
        {
            std::lock_guard<std::mutex> hold(lock);
            for (const publication& p : published) {
                shown.insert(p.framestart / d);
                if (p.clock / d == p.framestart / d)
                    ontime.insert(p.framestart / d);
            }
        }
        int64_t a = std::min(from, reached) / d, b = std::max(from, reached) / d;
        // The first frame was on screen before play began; the last may still be coming.
        int64_t expected = std::max<int64_t>(1, b - a - 1);
        int64_t seen = 0, punctual = 0;
        for (int64_t k = a + 1; k < b; ++k) {
            seen += shown.count(k);
            punctual += ontime.count(k);
        }
        std::string tag = "playback_" + c.tag + "_" + r.name;
        figure(tag + "_shown_on_time_percent", 100.0 * double(punctual) / double(expected));
        figure(tag + "_dropped_percent", 100.0 * double(expected - seen) / double(expected));
        auto* ff = dynamic_cast<ffmovie*>(m.get());
        cachepeak = std::max(cachepeak, ff->stats().cachepeakbytes);
    }
}

void steps(const benchclip& c, const std::string& path, size_t& cachepeak)
{
    auto m = openmovienow(path).opened;
    if (!m)
        return;
    videosample first;
    m->nextvideosample(0, first);
    const int64_t d = first.duration;
    const int start = c.clip.frames / 2;
    int number = 0;
    timed("settime", [&] { m->settime(start * d); });
    waitpicture(*m, start * d, number);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // an operator pauses before jogging
    std::vector<double> forward, backward;
    int wrong = 0;
    // A jog wheel turned at play speed: one step every frame period.
    const auto period = std::chrono::microseconds(1'000'000 * d / m->timescale());
    auto step = [&](int frame, std::vector<double>& into) {
        auto next = wall::now() + period;
        timed("settime", [&] { m->settime(frame * d); });
        double took = waitpicture(*m, frame * d, number);
        into.push_back(took);
        wrong += number != frame;
        std::this_thread::sleep_until(next);
    };
    for (int k = 1; k <= 30; ++k)
        step(start + k, forward);
    for (int k = 29; k >= -60; --k)
        step(start + k, backward);
    figure("step_" + c.tag + "_forward_p95_ms", percentile(forward, 0.95));
    figure("step_" + c.tag + "_backward_p95_ms", percentile(backward, 0.95));
    figure("step_" + c.tag + "_frame_period_ms", 1000.0 * double(d) / m->timescale());
    figure("step_" + c.tag + "_wrong_frames", wrong);
    auto* ff = dynamic_cast<ffmovie*>(m.get());
    cachepeak = std::max(cachepeak, ff->stats().cachepeakbytes);
}

}  // namespace
}  // namespace vidrex

int main(int argc, char** argv)
{
    using namespace vidrex;
    QCoreApplication app(argc, argv);
    tempfolder folder;
    auto hd = [](const char* name, const char* rate, int frames, std::vector<std::string> codec) {
        return testclips::clip{name, 1920, 1080, rate, frames, std::move(codec)};
    };
    const benchclip h264long{"h264_1080p25_gop50",
                             hd("long.mp4", "25", 250,
                                {"-c:v", "libx264", "-preset", "veryfast", "-g", "50", "-bf", "3", "-pix_fmt", "yuv420p"})};
    const benchclip proreshd{"prores_1080p25", hd("prores.mov", "25", 100, {"-c:v", "prores_ks", "-profile:v", "2"})};
    const benchclip mpeg2sd{"mpeg2_576p25_gop12",
                            testclips::clip{"sd.mpg", 720, 576, "25", 250,
                                            {"-c:v", "mpeg2video", "-g", "12", "-bf", "2", "-b:v", "8M", "-f", "mpeg"}}};
    const benchclip ntsc{"h264_1080p2997",
                         hd("ntsc.mov", "30000/1001", 300,
                            {"-c:v", "libx264", "-preset", "veryfast", "-g", "30", "-bf", "2", "-pix_fmt", "yuv420p"})};
    const benchclip shortgop{"h264_1080p25_gop15",
                             hd("short.mp4", "25", 250,
                                {"-c:v", "libx264", "-preset", "veryfast", "-g", "15", "-bf", "2", "-pix_fmt", "yuv420p"})};

    std::map<std::string, std::string> paths;
    for (const benchclip* c : {&h264long, &proreshd, &mpeg2sd, &ntsc, &shortgop}) {
        std::fprintf(stderr, "making %s\n", c->clip.name.c_str());
        paths[c->tag] = testclips::make(folder.path(), c->clip).string();
        if (paths[c->tag].empty()) {
            std::fprintf(stderr, "ffmpeg could not make %s\n", c->clip.name.c_str());
            return 1;
        }
    }
    // A section's name as the argument runs that section alone.
    const std::string only = argc > 1 ? argv[1] : "";
    auto section = [&](const char* name) { return only.empty() || only == name; };
    size_t cachepeak = 0;
    if (section("cue")) {
        for (const benchclip* c : {&h264long, &proreshd, &mpeg2sd, &ntsc}) {
            std::fprintf(stderr, "accuracy and cue time: %s\n", c->tag.c_str());
            accuracyandcue(*c, paths[c->tag], cachepeak);
        }
    }
    if (section("playback")) {
        std::fprintf(stderr, "playback\n");
        playback(shortgop, paths[shortgop.tag], cachepeak);
    }
    if (section("steps")) {
        std::fprintf(stderr, "frame steps\n");
        steps(shortgop, paths[shortgop.tag], cachepeak);
        steps(h264long, paths[h264long.tag], cachepeak);
        steps(mpeg2sd, paths[mpeg2sd.tag], cachepeak);
    }

    double longest = 0;
    for (const auto& [call, worst] : stalls) {
        figure("caller_stall_" + call + "_max_ms", worst);
        longest = std::max(longest, worst);
    }
    figure("caller_stall_max_ms", longest);
    figure("cache_peak_mb", double(cachepeak) / (1 << 20));
    for (const auto& [name, value] : figures)
        std::printf("%s: %.3f\n", name.c_str(), value);
    return 0;
}
