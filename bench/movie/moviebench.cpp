// The movie engine against its goals, on clips this program makes with the
// ffmpeg command (each frame carries its number in its pixels), on all the
// machine's cores and again on two:
//   accuracy  random cues show exactly the frame asked for;
//   cue time  from a cue until its exact picture is ready for the view,
//             against the best a user could have in the same run: bare
//             FFmpeg seeking and decoding to the same frame, with FFmpeg's
//             default threading or with slice threads, whichever is faster
//             on the clip (a few cues try both, the rest use the faster),
//             at normal priority in a process of its own with the
//             allocator as a program of its own has it, one cue of ours and
//             one of theirs in turn; the goal is the
//             larger of 1.25 times the bare time and the bare time plus
//             5 ms, for the median and the 95th percentile;
//   playback  at 1, 2, 10, -1 and -10 times: how many frames the picture
//             on screen lies from the clock's frame at each refresh of a
//             60 Hz screen (against the clock when the picture came out, or
//             one refresh earlier, whichever is later), how many pictures a
//             second are made against the screen's 60, and the longest wait
//             for a new one;
//   recue     a cue sent again every 15 to 60 ms while it is under way,
//             against the same cue sent once and bare FFmpeg's;
//   steps     single frames forward and backward, one per frame period;
//   stall     the longest any movie call held its caller;
//   memory    the peak size of the decoded-frame cache.
// The clips are kept beside the program between runs. The allocator is set
// as the program sets it where it loads the movie engine; with
// --allocator-as-is it is left as the system has it, to measure what that
// setting costs or saves. A section's name as the argument runs that
// section alone, and --clip (repeated) the cues of the clips named alone.
// Ends with its figures one per line as "name: value".
//
//   movie_bench [cue|recue|playback|steps] [--allocator-as-is] [--clip TAG]...
#include <QCoreApplication>
#include <QImage>
#include <QProcess>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/figures.h"
#include "bench/support/stats.h"
#include "movie/ffmovie.h"
#include "movie/ffutil.h"
#include "movie/workerthreads.h"
#include "tests/movie/testclips.h"

namespace vidrex {
namespace {

using bench::percentile;
using bench::figure;
using bench::printfigures;

using wall = std::chrono::steady_clock;
using ms = std::chrono::duration<double, std::milli>;

constexpr auto pictureorfail = std::chrono::seconds(10);
// Cues that try both bare threadings before the faster one does the rest.
constexpr int trialcues = 6;
// Between one cue's picture and the next cue: a frame of a 25 fps deck, no
// less than a controller leaves between its commands.
constexpr auto betweencues = std::chrono::milliseconds(40);

// Every call the benchmark makes on a movie goes through here, so that the
// longest any of them held the caller is known.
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

// The cores the benchmark runs on. Threads started afterwards keep to the
// same cores, and FFmpeg sizes its threads by them.
struct coreset {
    std::string suffix;  // appended to the figures' names
    cpu_set_t cpus;
};

std::vector<coreset> coresets()
{
    cpu_set_t all;
    CPU_ZERO(&all);
    sched_getaffinity(0, sizeof all, &all);
    std::vector<coreset> sets{{"", all}};
    cpu_set_t two;
    CPU_ZERO(&two);
    for (int cpu = 0, n = 0; cpu < CPU_SETSIZE && n < 2; ++cpu)
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &two);
            ++n;
        }
    if (CPU_COUNT(&all) > 2)
        sets.push_back({"_2cores", two});
    return sets;
}

void runon(const coreset& c)
{
    sched_setaffinity(0, sizeof c.cpus, &c.cpus);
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

// Bare FFmpeg, as a program of its own would seek exactly: to the keyframe
// before the frame, decoding up to it, further back when the keyframe
// found shows after the frame. No conversion, no threads of ours.
class baredecoder {
public:
    baredecoder(const std::string& path, bool slicethreads)
    {
        file_ = ff::openfile(path, ff::nostop);
        stream_ = av_find_best_stream(file_.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        const AVStream* st = file_->streams[stream_];
        const AVCodec* dec = avcodec_find_decoder(st->codecpar->codec_id);
        codec_.reset(avcodec_alloc_context3(dec));
        avcodec_parameters_to_context(codec_.get(), st->codecpar);
        codec_->pkt_timebase = st->time_base;
        codec_->thread_count = 0;
        if (slicethreads)
            codec_->thread_type = FF_THREAD_SLICE;
        avcodec_open2(codec_.get(), dec, nullptr);
    }

    // Decodes the frame at `pts`; the time it took in ms.
    double decode(int64_t pts)
    {
        const AVStream* st = file_->streams[stream_];
        const int64_t second = av_rescale_q(1, AVRational{1, 1}, st->time_base);
        auto t0 = wall::now();
        for (int64_t back = 0;; back = std::max(2 * back, second)) {
            av_seek_frame(file_.get(), stream_, pts - back, AVSEEK_FLAG_BACKWARD);
            avcodec_flush_buffers(codec_.get());
            int64_t first = decodeto(pts);
            if (first <= pts || back > 64 * second)
                break;
        }
        return ms(wall::now() - t0).count();
    }

    const AVStream* stream() const { return file_->streams[stream_]; }

private:
    // Decodes until the frame at `pts`; the timestamp of the first picture.
    int64_t decodeto(int64_t pts)
    {
        ff::packet p = ff::makepacket();
        ff::frame f = ff::makeframe();
        bool key = false, drained = false;
        int64_t first = AV_NOPTS_VALUE;
        for (;;) {
            int r = avcodec_receive_frame(codec_.get(), f.get());
            if (r == 0) {
                if (first == AV_NOPTS_VALUE)
                    first = f->best_effort_timestamp;
                if (f->best_effort_timestamp >= pts || first > pts)
                    return first;
                continue;
            }
            if (r != AVERROR(EAGAIN) || drained)
                return first == AV_NOPTS_VALUE ? pts : first;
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
    }

    ff::format file_;
    int stream_ = -1;
    ff::codec codec_;
};

struct benchclip {
    std::string tag;
    testclips::clip clip;
    int cues;  // random cues measured
};

// Bare FFmpeg's cues, in a process of its own at normal priority on the
// same cores: the best a program of its own would get from the same
// machine, whatever this process's threads and allocator are set to. The
// process is this program again, as "bare <path> <slice threads 0/1>": it
// reads a timestamp a line and answers each with the time its cue took.
class barecues {
public:
    barecues(const std::string& path, bool slicethreads)
    {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("GLIBC_TUNABLES");  // a setting this run's side was given to try
        process_.setProcessEnvironment(env);
        process_.start(QCoreApplication::applicationFilePath(),
                       {"bare", QString::fromStdString(path), slicethreads ? "1" : "0"});
    }
    ~barecues()
    {
        process_.closeWriteChannel();
        process_.waitForFinished();
    }

    // The time the frame at `pts` took, in ms; -1 when the process failed.
    double cue(int64_t pts)
    {
        process_.write((std::to_string(pts) + "\n").c_str());
        while (!process_.canReadLine())
            if (!process_.waitForReadyRead(int(std::chrono::milliseconds(pictureorfail).count())))
                return -1;
        return process_.readLine().trimmed().toDouble();
    }

    std::vector<double> cues(const std::vector<int64_t>& pts)
    {
        std::vector<double> took;
        for (int64_t p : pts)
            took.push_back(cue(p));
        return took;
    }

private:
    QProcess process_;
};

// The bare process's side.
int barecuesalone(const std::string& path, bool slicethreads)
{
    baredecoder bare(path, slicethreads);
    for (std::string line; std::getline(std::cin, line);)
        std::cout << bare.decode(std::stoll(line)) << std::endl;
    return 0;
}

// Frames of movie `m` as bare FFmpeg names them: in stream timestamps.
std::vector<int64_t> barestamps(const std::string& path, const movie& m, const std::vector<int>& frames)
{
    videosample first;
    m.nextvideosample(0, first);
    baredecoder probe(path, true);
    const AVStream* st = probe.stream();
    const int64_t start = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
    std::vector<int64_t> pts;
    for (int frame : frames)
        pts.push_back(start + av_rescale_q(frame * first.duration, AVRational{1, m.timescale()}, st->time_base));
    return pts;
}

// Whether bare FFmpeg cues faster with slice threads than with its default
// threading, by a few of the cues to `pts`.
bool slicethreadsfaster(const std::string& path, const std::vector<int64_t>& pts)
{
    const std::vector<int64_t> trial(pts.begin(), pts.begin() + std::min<size_t>(trialcues, pts.size()));
    return percentile(barecues(path, true).cues(trial), 0.5) < percentile(barecues(path, false).cues(trial), 0.5);
}

void cue(const benchclip& c, const std::string& path, const std::string& cores, size_t& cachepeak)
{
    const std::string tag = c.tag + cores;
    auto opened = wall::now();
    auto m = openmovienow(path).opened;
    figure("open_" + tag + "_ms", ms(wall::now() - opened).count());
    if (!m) {
        figure("accuracy_" + tag + "_exact_percent", 0);
        return;
    }
    std::mt19937 random(11);
    videosample first;
    m->nextvideosample(0, first);
    const int64_t d = first.duration;
    std::vector<int> frames;
    for (int i = 0; i < c.cues; ++i)
        frames.push_back(std::uniform_int_distribution<int>(0, c.clip.frames - 1)(random));

    const std::vector<int64_t> pts = barestamps(path, *m, frames);
    const bool slicefaster = slicethreadsfaster(path, pts);
    barecues bestbare(path, slicefaster);

    // Ours and bare FFmpeg's in turn, so that a machine whose load changes
    // weighs the two alike.
    int exact = 0;
    std::vector<double> took, bare;
    for (size_t i = 0; i < frames.size(); ++i) {
        const int frame = frames[i];
        int64_t t = frame * d + std::uniform_int_distribution<int64_t>(0, d - 1)(random);
        timed("settime", [&] { m->settime(t); });
        int number = -1;
        const double waited = waitpicture(*m, frame * d, number);
        if (waited >= 0)
            took.push_back(waited);
        exact += number == frame;
        std::this_thread::sleep_for(betweencues);
        bare.push_back(bestbare.cue(pts[i]));
    }
    cachepeak = std::max(cachepeak, dynamic_cast<ffmovie*>(m.get())->stats().cachepeakbytes);
    auto closing = wall::now();
    m.reset();
    figure("close_" + tag + "_ms", ms(wall::now() - closing).count());

    figure("accuracy_" + tag + "_exact_percent", 100.0 * exact / double(frames.size()));
    for (auto [name, p] : {std::pair{"median", 0.5}, std::pair{"p95", 0.95}}) {
        const double ours = percentile(took, p), best = percentile(bare, p);
        figure("cue_" + tag + "_" + name + "_ms", ours);
        figure("cue_" + tag + "_best_bare_" + name + "_ms", best);
        figure("cue_" + tag + "_" + name + "_ratio_to_best_bare", best > 0 ? ours / best : 0);
        figure("cue_" + tag + "_" + name + "_excess_ms", ours - best);
        figure("cue_" + tag + "_" + name + "_within_goal", ours <= std::max(1.25 * best, best + 5) ? 1 : 0);
    }
    figure("cue_" + tag + "_best_bare_uses_slice_threads", slicefaster ? 1 : 0);
}

// A cue that a controller sends again while it is under way, every 15 to
// 60 ms until its picture is ready, against the same cue sent once; both
// from a still picture 60 frames on, back into a long keyframe range, and
// both against bare FFmpeg's cue to the same frame.
void recue(const benchclip& c, const std::string& path, const std::string& cores)
{
    const std::string tag = c.tag + cores;
    std::vector<double> took[2], bares;
    std::optional<barecues> bare;
    std::mt19937 random(13);
    std::uniform_int_distribution<int> again(15, 60);
    const int target = c.clip.frames / 2 - 10, from = target + 60;
    for (int round = 0; round < 10; ++round)
        for (bool repeated : {false, true}) {
            // A movie of its own each time, so that nothing of the last
            // round's cue is kept.
            auto m = openmovienow(path).opened;
            if (!m)
                return;
            const std::vector<int64_t> pts = barestamps(path, *m, std::vector<int>(trialcues, target));
            if (!bare)
                bare.emplace(path, slicethreadsfaster(path, pts));
            videosample first;
            m->nextvideosample(0, first);
            const int64_t d = first.duration;
            // A cue before, so that the movie knows its keyframe distance,
            // as it does in use.
            int number = -1;
            m->settime(target / 2 * d);
            waitpicture(*m, target / 2 * d, number);
            m->settime(from * d);
            waitpicture(*m, from * d, number);
            // The neighbours of the still picture decoded too, so that the
            // cue finds the decoder at rest.
            for (int64_t seen = -1; seen != dynamic_cast<ffmovie&>(*m).stats().picturesdecoded;) {
                seen = dynamic_cast<ffmovie&>(*m).stats().picturesdecoded;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            const auto sent = wall::now();
            auto resend = sent + std::chrono::milliseconds(again(random));
            timed("settime", [&] { m->settime(target * d); });
            while (shownstart(*m, number) != target * d && wall::now() - sent < pictureorfail) {
                if (repeated && wall::now() >= resend) {
                    timed("settime", [&] { m->settime(target * d); });
                    resend = wall::now() + std::chrono::milliseconds(again(random));
                }
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
            took[repeated].push_back(ms(wall::now() - sent).count());
            m.reset();
            std::this_thread::sleep_for(betweencues);
            bares.push_back(bare->cue(pts.front()));
        }
    const double best = percentile(bares, 0.5);
    figure("recue_" + tag + "_best_bare_median_ms", best);
    for (bool repeated : {false, true}) {
        const std::string name = "recue_" + tag + (repeated ? "_sent_again" : "_sent_once");
        const double ours = percentile(took[repeated], 0.5);
        figure(name + "_median_ms", ours);
        figure(name + "_median_ratio_to_best_bare", best > 0 ? ours / best : 0);
    }
}

// What the presenter published while a movie played: each picture's frame
// and when it came out.
struct publication {
    int64_t frame;
    wall::time_point at;
};

struct playrun {
    const char* name;
    int32_t rate;
    double seconds;
};

// How far the picture on screen lies from the clock, seen at every refresh
// of a 60 Hz screen during the run. A picture is judged against the clock
// as it was when the picture came out, or one refresh before the look,
// whichever is later: no picture can follow the clock closer than the
// screen shows it, but a picture kept up longer falls behind.
std::vector<double> lags(const std::vector<publication>& published, publication still, wall::time_point started,
                         wall::time_point stopped, const std::function<int64_t(wall::time_point)>& clockframe)
{
    const auto refresh = std::chrono::microseconds(1'000'000 / 60);
    std::vector<double> out;
    size_t next = 0;
    publication shown = still;
    for (auto look = started + refresh; look < stopped; look += refresh) {
        while (next < published.size() && published[next].at <= look)
            shown = published[next++];
        out.push_back(double(std::abs(clockframe(std::max(shown.at, look - refresh)) - shown.frame)));
    }
    return out;
}

// `clip` names the clip in the figures' names, empty for the main one.
void playback(const std::string& path, const std::string& clip, const std::vector<playrun>& runs,
              const std::string& cores, size_t& cachepeak)
{
    for (const playrun& r : runs) {
        auto m = openmovienow(path).opened;
        if (!m)
            return;
        videosample first;
        m->nextvideosample(0, first);
        const int64_t d = first.duration;
        const int64_t last = m->duration() / d - 1;
        std::mutex lock;
        std::vector<publication> published;
        std::atomic<bool> recording{false};
        movie* raw = m.get();
        m->setpicturehook([&] {
            QImage image;
            int64_t t = 0;
            if (recording && raw->picture(image, t)) {
                std::lock_guard<std::mutex> hold(lock);
                published.push_back({t / d, wall::now()});
            }
        });
        const int64_t from = r.rate > 0 ? 0 : last * d;
        timed("settime", [&] { m->settime(from); });
        int number = 0;
        waitpicture(*m, from, number);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        recording = true;
        const auto started = wall::now();
        timed("setrate", [&] { m->setrate(r.rate); });
        videosample s;
        while (wall::now() - started < std::chrono::duration<double>(r.seconds)) {
            QCoreApplication::processEvents();  // the picture hook runs here
            // The main loop's own calls, as often as a busy serial line makes them.
            int64_t t = timed("time", [&] { return m->time(); });
            timed("nextvideosample", [&] { return m->nextvideosample(t + 1, s); });
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        timed("stop", [&] { m->stop(); });
        const auto stopped = wall::now();
        recording = false;
        m->setpicturehook({});
        const double perframe = double(d) / m->timescale();
        auto clockframe = [&](wall::time_point at) {
            const double frames = std::chrono::duration<double>(at - started).count() * r.rate / normalrate / perframe;
            return std::clamp<int64_t>(from / d + int64_t(std::floor(frames)), 0, last);
        };
        std::lock_guard<std::mutex> hold(lock);
        const std::vector<double> lag = lags(published, {from / d, started}, started, stopped, clockframe);
        double longestgap = 0;
        std::set<int64_t> shown;
        auto previous = started;
        for (const publication& p : published) {
            shown.insert(p.frame);
            longestgap = std::max(longestgap, ms(p.at - previous).count());
            previous = p.at;
        }
        const double seconds = std::chrono::duration<double>(stopped - started).count();
        const int64_t a = std::min(from / d, clockframe(stopped)), b = std::max(from / d, clockframe(stopped));
        // The first frame was on screen before play began; the last may still be coming.
        const int64_t passed = std::max<int64_t>(1, b - a - 1);
        int64_t seen = 0;
        for (int64_t k = a + 1; k < b; ++k)
            seen += shown.count(k);
        const std::string tag = "play_" + clip + r.name + cores;
        figure(tag + "_lag_p95_frames", percentile(lag, 0.95));
        figure(tag + "_lag_median_frames", percentile(lag, 0.5));
        figure(tag + "_pictures_per_second", double(published.size()) / seconds);
        figure(tag + "_longest_gap_ms", longestgap);
        figure(tag + "_frames_shown_percent", 100.0 * double(seen) / double(passed));
        cachepeak = std::max(cachepeak, dynamic_cast<ffmovie*>(m.get())->stats().cachepeakbytes);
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
    cachepeak = std::max(cachepeak, dynamic_cast<ffmovie*>(m.get())->stats().cachepeakbytes);
}

}  // namespace
}  // namespace vidrex

int main(int argc, char** argv)
{
    using namespace vidrex;
    if (argc == 4 && std::string(argv[1]) == "bare")
        return barecuesalone(argv[2], std::string(argv[3]) == "1");
    QCoreApplication app(argc, argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    std::set<std::string> clips;
    for (auto it = args.begin(); it != args.end();) {
        if (*it == "--clip" && it + 1 != args.end()) {
            clips.insert(it[1]);
            it = args.erase(it, it + 2);
        } else {
            ++it;
        }
    }
    const auto asisarg = std::find(args.begin(), args.end(), "--allocator-as-is");
    const bool asis = asisarg != args.end();
    if (asis)
        args.erase(asisarg);
    else
        workerthreads::setallocator();
    const std::filesystem::path folder = std::filesystem::path(app.applicationDirPath().toStdString()) / "clips";
    std::filesystem::create_directories(folder);
    auto hd = [](const char* name, int frames, std::vector<std::string> codec) {
        return testclips::clip{name, 1920, 1080, "25", frames, std::move(codec)};
    };
    const benchclip longgop{"h264_1080p25_gop250",
                            hd("gop250.mp4", 500,
                               {"-c:v", "libx264", "-preset", "veryfast", "-g", "250", "-bf", "3", "-pix_fmt", "yuv420p"}),
                            40};
    const benchclip hevc{"hevc_2160p25_gop50",
                         testclips::clip{"hevc4k.mp4", 3840, 2160, "25", 150,
                                         {"-c:v", "libx265", "-preset", "ultrafast", "-x265-params",
                                          "keyint=50:log-level=error", "-pix_fmt", "yuv420p"}},
                         30};
    const benchclip shortgop{"h264_1080p25_gop12",
                             hd("gop12.mp4", 250,
                                {"-c:v", "libx264", "-preset", "veryfast", "-g", "12", "-bf", "2", "-pix_fmt", "yuv420p"}),
                             60};
    const benchclip prores{"prores_1080p25", hd("prores.mov", 100, {"-c:v", "prores_ks", "-profile:v", "2"}), 60};
    const benchclip dnxhr{"dnxhr_1080p25",
                          hd("dnxhr.mov", 100, {"-c:v", "dnxhd", "-profile:v", "dnxhr_hq", "-pix_fmt", "yuv422p"}), 60};
    const benchclip mpeg2{"mpeg2_576p25_gop12",
                          testclips::clip{"sd.mpg", 720, 576, "25", 250,
                                          {"-c:v", "mpeg2video", "-g", "12", "-bf", "2", "-b:v", "8M", "-f", "mpeg"}},
                          60};
    const benchclip* const all[] = {&longgop, &hevc, &shortgop, &prores, &dnxhr, &mpeg2};

    std::map<std::string, std::string> paths;
    for (const benchclip* c : all) {
        std::fprintf(stderr, "making %s\n", c->clip.name.c_str());
        paths[c->tag] = testclips::make(folder, c->clip).string();
        if (paths[c->tag].empty()) {
            std::fprintf(stderr, "ffmpeg could not make %s\n", c->clip.name.c_str());
            return 1;
        }
    }
    const std::string only = args.empty() ? "" : args.front();
    auto section = [&](const char* name) { return only.empty() || only == name; };
    size_t cachepeak = 0;
    const std::vector<coreset> sets = coresets();
    for (const coreset& cores : sets) {
        runon(cores);
        if (section("cue")) {
            for (const benchclip* c : all) {
                if (!clips.empty() && !clips.count(c->tag))
                    continue;
                std::fprintf(stderr, "cue time%s: %s\n", cores.suffix.c_str(), c->tag.c_str());
                cue(*c, paths[c->tag], cores.suffix, cachepeak);
            }
        }
        if (section("recue") && (clips.empty() || clips.count(longgop.tag))) {
            std::fprintf(stderr, "a cue sent again%s\n", cores.suffix.c_str());
            recue(longgop, paths[longgop.tag], cores.suffix);
        }
        if (section("playback")) {
            std::fprintf(stderr, "playback%s\n", cores.suffix.c_str());
            playback(paths[shortgop.tag], "",
                     {{"1x", normalrate, 3}, {"2x", 2 * normalrate, 2}, {"10x", 10 * normalrate, 0.8},
                      {"minus1x", -normalrate, 3}, {"minus10x", -10 * normalrate, 0.8}},
                     cores.suffix, cachepeak);
            // Long keyframe ranges, where fast motion cannot decode every frame.
            playback(paths[longgop.tag], "gop250_", {{"10x", 10 * normalrate, 1.5}, {"minus10x", -10 * normalrate, 1.5}},
                     cores.suffix, cachepeak);
            // Large compressed pictures, read one block per frame.
            for (const benchclip* c : {&prores, &dnxhr, &hevc})
                playback(paths[c->tag], c->tag + "_", {{"1x", normalrate, 2}, {"minus1x", -normalrate, 2}}, cores.suffix,
                         cachepeak);
        }
    }
    runon(sets.front());
    if (section("steps")) {
        std::fprintf(stderr, "frame steps\n");
        steps(shortgop, paths[shortgop.tag], cachepeak);
        steps(longgop, paths[longgop.tag], cachepeak);
        steps(mpeg2, paths[mpeg2.tag], cachepeak);
    }

    double longest = 0;
    for (const auto& [call, worst] : stalls) {
        figure("caller_stall_" + call + "_max_ms", worst);
        longest = std::max(longest, worst);
    }
    figure("caller_stall_max_ms", longest);
    figure("cache_peak_mb", double(cachepeak) / (1 << 20));
    figure("allocator_as_set_by_the_program", asis ? 0 : 1);
    printfigures();
    return 0;
}
