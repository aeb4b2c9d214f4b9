// The movie's life cycle against its goals, on a 1080p H.264 and a 4K HEVC
// clip made with the ffmpeg command (kept between runs beside the binary):
//   stall      the longest any movie call held the main thread while the
//              main thread drove movies as the application does (open, cue,
//              play, wind, pictures of frames, close), once on a quiet
//              machine and once with every core busy with other work at
//              normal priority; against the least a call that hands work to
//              a worker can cost, timed the same way in the same moments:
//              one wake of a sleeping thread through an eventfd; and apart
//              ("handover_"), the moments in which one movie closes while
//              the next plays, when the closed movie's last thread gives
//              its memory back and takes every heap's lock in turn;
//   openclose  what opening and closing the same movie 200 times leaves
//              behind, once closing it as soon as it is open and once with
//              a cue and four pictures of frames still being made: threads,
//              descriptors and resident memory after the last close against
//              after the first, and the resident memory before the first
//              open and after the last close.
//
//   movie_lifecycle_bench [stall|openclose]    (both by default)
//
// Each open-and-close case runs in a process of its own, this program again
// with the case's name after "openclose": memory the allocator kept from one
// case would otherwise be the next one's to reuse.
//
// Ends with its figures one per line as "name: value".
#include <dirent.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QProcess>
#include <QImage>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/figures.h"
#include "bench/support/busycores.h"
#include "movie/movie.h"
#include "movie/workerthreads.h"
#include "tests/movie/testclips.h"

namespace vidrex {
namespace {

using bench::busycores;
using bench::figure;
using bench::figures;
using bench::printfigures;

using wall = std::chrono::steady_clock;
using ms = std::chrono::duration<double, std::milli>;

constexpr int openclosecycles = 200;
// Pictures of frames asked for each time a movie opens, at a cue mark's size.
constexpr int picturesperopen = 4;
constexpr int markwidth = 80;
constexpr int markheight = 45;
// How long closed movies get to finish before the figures are taken.
constexpr auto settle = std::chrono::seconds(1);
constexpr auto answerorfail = std::chrono::seconds(20);

// --- holding the caller ---

struct threadusage {
    double cpums = 0;
    long voluntary = 0;    // the thread slept: it waited for something
    long involuntary = 0;  // the thread was preempted
};

threadusage usagenow()
{
    rusage r{};
    getrusage(RUSAGE_THREAD, &r);
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return {t.tv_sec * 1e3 + t.tv_nsec / 1e6, r.ru_nvcsw, r.ru_nivcsw};
}

// The baseline: a thread that sleeps until the main thread wakes it, as
// the movie's workers do, and does nothing else.
class barewake {
public:
    barewake()
        : fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)), sleeper_([this] {
              while (!done_) {
                  pollfd p{fd_, POLLIN, 0};
                  poll(&p, 1, -1);
                  uint64_t taken = 0;
                  (void)!read(fd_, &taken, sizeof taken);
              }
          })
    {
    }
    ~barewake()
    {
        done_ = true;
        wake();
        sleeper_.join();
        close(fd_);
    }
    void wake()
    {
        uint64_t one = 1;
        (void)!write(fd_, &one, sizeof one);
    }

private:
    int fd_;
    std::atomic<bool> done_{false};
    std::thread sleeper_;
};

// Every call on a movie goes through here, and so does the baseline, in the
// same moments: how long each held the main thread, and for the longest, why.
class stallrecord {
public:
    template <typename F>
    auto operator()(const char* call, F&& f)
    {
        threadusage before = usagenow();
        auto t0 = wall::now();
        struct noter {
            stallrecord& r;
            const char* call;
            threadusage before;
            wall::time_point t0;
            ~noter() { r.note(call, ms(wall::now() - t0).count(), before); }
        } n{*this, call, before, t0};
        return f();
    }

    // The baseline, timed as the movie's calls are.
    void barewakecall()
    {
        (*this)(baselinecall, [this] { baseline_.wake(); });
    }

    double longest(bool baseline) const
    {
        double worst = 0;
        for (const auto& [call, w] : worst_)
            if ((call == baselinecall) == baseline)
                worst = std::max(worst, w.took);
        return worst;
    }

    void report(const std::string& tag) const
    {
        std::fprintf(stderr, "  %s: %ld of %ld movie calls preempted, %ld of %ld bare wakes\n", tag.c_str(),
                     preempted_[0], calls_[0], preempted_[1], calls_[1]);
        for (const auto& [call, w] : worst_)
            std::fprintf(stderr, "  %s %-16s longest %.3f ms (own cpu %.3f ms, %ld sleeps, %ld preemptions)\n",
                         tag.c_str(), call.c_str(), w.took, w.usage.cpums, w.usage.voluntary, w.usage.involuntary);
    }

    void clear()
    {
        worst_.clear();
        calls_[0] = calls_[1] = preempted_[0] = preempted_[1] = 0;
    }

private:
    struct worst {
        double took = 0;
        threadusage usage;
    };

    void note(const char* call, double took, const threadusage& before)
    {
        threadusage after = usagenow();
        const int kind = std::string(call) == baselinecall;
        ++calls_[kind];
        preempted_[kind] += after.involuntary > before.involuntary;
        worst& w = worst_[call];
        if (took <= w.took)
            return;
        w.took = took;
        w.usage = {after.cpums - before.cpums, after.voluntary - before.voluntary,
                   after.involuntary - before.involuntary};
    }

    static constexpr const char* baselinecall = "bare wake";
    std::map<std::string, worst> worst_;
    long calls_[2] = {0, 0};  // the movie's, the baseline's
    long preempted_[2] = {0, 0};
    barewake baseline_;
};

stallrecord timed;

// Runs the main thread's events (the movie's answers arrive there) and its
// idle calls, for `how long`, polling as a busy serial line makes it poll.
void mainloop(movie* m, std::chrono::milliseconds howlong, const std::function<bool()>& until = {})
{
    auto end = wall::now() + howlong;
    auto nextidle = wall::now();
    videosample s;
    while (wall::now() < end) {
        timed("events", [] { QCoreApplication::processEvents(); });
        if (until && until())
            return;
        if (m) {
            int64_t t = timed("time", [&] { return m->time(); });
            timed("nextvideosample", [&] { return m->nextvideosample(t + 1, s); });
            timed("pictureready", [&] { return m->pictureready(); });
            QImage image;
            int64_t frametime = 0;
            timed("picture", [&] { return m->picture(image, frametime); });
            if (wall::now() >= nextidle) {
                timed("idle", [&] { m->idle(); });
                nextidle += std::chrono::milliseconds(40);
            }
        }
        timed.barewakecall();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
}

// Opens through the worker as the application does; null when it fails.
std::shared_ptr<movie> openthroughworker(const std::string& path)
{
    bool answered = false;
    std::shared_ptr<movie> opened;
    auto request = timed("openmovie", [&] {
        return openmovie(path, [&](openedfile f) {
            answered = true;
            opened = std::move(f.opened);
        });
    });
    mainloop(nullptr, std::chrono::duration_cast<std::chrono::milliseconds>(answerorfail), [&] { return answered; });
    return opened;
}

// Asks for a picture of a frame at a mark's size.
std::unique_ptr<picturerequest> askpicture(movie& m, int64_t time, std::function<void(const QImage&)> done)
{
    return timed("requestpicture", [&] { return m.requestpicture(time, markwidth, markheight, std::move(done)); });
}

// The main thread's work with one movie, as an operator and an edit
// controller drive it.
void drive(const std::string& path, std::mt19937& random)
{
    auto m = openthroughworker(path);
    if (!m) {
        std::fprintf(stderr, "%s did not open\n", path.c_str());
        return;
    }
    timed("setpicturesize", [&] { m->setpicturesize(960, 540); });
    int pictures = 0;
    m->setpicturehook([&] { ++pictures; });
    const int64_t end = m->duration();
    auto cue = [&](int64_t t) {
        timed("settime", [&] { m->settime(t); });
        mainloop(m.get(), std::chrono::duration_cast<std::chrono::milliseconds>(answerorfail),
                 [&] { return m->pictureready(); });
    };
    for (int i = 0; i < 12; ++i)
        cue(std::uniform_int_distribution<int64_t>(0, end - 1)(random));
    int answered = 0;
    std::vector<std::unique_ptr<picturerequest>> asked;
    for (int i = 0; i < 12; ++i)
        asked.push_back(askpicture(*m, end * i / 12, [&](const QImage&) { ++answered; }));
    mainloop(m.get(), std::chrono::duration_cast<std::chrono::milliseconds>(answerorfail),
             [&] { return answered == 12; });
    struct {
        int32_t rate;
        int millis;
    } motions[] = {{normalrate, 1500}, {2 * normalrate, 600}, {-normalrate, 800}, {10 * normalrate, 300},
                   {-10 * normalrate, 300}, {655, 300}, {0, 200}};
    for (const auto& motion : motions) {
        cue(end / 2);
        timed("setvolume", [&] { m->setvolume(motion.rate == normalrate ? 200 : 256); });
        timed("setrate", [&] { m->setrate(motion.rate); });
        mainloop(m.get(), std::chrono::milliseconds(motion.millis));
        timed("setrate", [&] { m->setrate(0); });
    }
    // Jog: a frame at a time, a frame period apart.
    videosample s;
    int64_t t = end / 3;
    for (int i = 0; i < 25 && m->nextvideosample(t + 1, s); ++i) {
        t = s.time;
        timed("settime", [&] { m->settime(t); });
        mainloop(m.get(), std::chrono::milliseconds(40));
    }
    timed("setpicturehook", [&] { m->setpicturehook({}); });
    timed("close", [&] { m.reset(); });
    mainloop(nullptr, std::chrono::milliseconds(200));
}

// One movie closes, as the application closes it on opening the next, while
// the next one plays.
void handover(const std::string& closing, const std::string& next)
{
    auto old = openthroughworker(closing);
    auto m = openthroughworker(next);
    if (!old || !m) {
        std::fprintf(stderr, "%s or %s did not open\n", closing.c_str(), next.c_str());
        return;
    }
    timed("setpicturesize", [&] { old->setpicturesize(960, 540); });
    timed("setpicturesize", [&] { m->setpicturesize(960, 540); });
    timed("setrate", [&] { old->setrate(normalrate); });
    mainloop(old.get(), std::chrono::milliseconds(500));
    timed("setrate", [&] { m->setrate(normalrate); });
    timed("close", [&] { old.reset(); });
    mainloop(m.get(), std::chrono::milliseconds(1500));
    timed("close", [&] { m.reset(); });
    mainloop(nullptr, std::chrono::milliseconds(200));
}

void stall(const std::vector<std::string>& clips)
{
    std::mt19937 random(5);
    for (bool loaded : {false, true}) {
        std::unique_ptr<busycores> busy;
        if (loaded) {
            busy = std::make_unique<busycores>();
            busy->start();
        }
        timed.clear();
        for (const std::string& clip : clips)
            drive(clip, random);
        const std::string prefix = loaded ? "loaded_" : "";
        timed.report(loaded ? "loaded" : "quiet");
        double worst = timed.longest(false), bare = timed.longest(true);
        figure(prefix + "caller_stall_max_ms", worst);
        figure(prefix + "caller_stall_bare_wake_max_ms", bare);
        figure(prefix + "caller_stall_ratio_to_bare_wake", bare > 0 ? worst / bare : 0);

        timed.clear();
        for (size_t i = 0; i < clips.size(); ++i)
            handover(clips[i], clips[(i + 1) % clips.size()]);
        timed.report(loaded ? "loaded handover" : "quiet handover");
        worst = timed.longest(false), bare = timed.longest(true);
        figure(prefix + "handover_caller_stall_max_ms", worst);
        figure(prefix + "handover_caller_stall_bare_wake_max_ms", bare);
        figure(prefix + "handover_caller_stall_ratio_to_bare_wake", bare > 0 ? worst / bare : 0);
    }
}

// --- what opening and closing leaves behind ---

struct footprint {
    int threads = 0;
    int descriptors = 0;
    double residentmb = 0;
};

int entriesof(const char* folder)
{
    int n = 0;
    if (DIR* d = opendir(folder)) {
        while (dirent* e = readdir(d))
            n += e->d_name[0] != '.';
        closedir(d);
    }
    return n;
}

footprint footprintnow()
{
    footprint f;
    f.threads = entriesof("/proc/self/task");
    f.descriptors = entriesof("/proc/self/fd") - 1;  // the one reading the folder
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    f.residentmb = double(resident) * double(sysconf(_SC_PAGESIZE)) / (1 << 20);
    return f;
}

// `pending`: a cue and pictures of frames are still being made at each close.
void openclose(const std::string& tag, const std::string& path, bool pending)
{
    std::mt19937 random(9);
    const footprint before = footprintnow();
    footprint first;
    for (int cycle = 0; cycle < openclosecycles; ++cycle) {
        auto m = openthroughworker(path);
        if (!m) {
            std::fprintf(stderr, "%s did not open\n", path.c_str());
            return;
        }
        const int64_t end = m->duration();
        std::vector<std::unique_ptr<picturerequest>> asked;
        if (pending) {
            for (int i = 0; i < picturesperopen; ++i)
                asked.push_back(askpicture(*m, std::uniform_int_distribution<int64_t>(0, end - 1)(random),
                                           [](const QImage&) {}));
            timed("settime", [&] { m->settime(std::uniform_int_distribution<int64_t>(0, end - 1)(random)); });
            mainloop(m.get(), std::chrono::milliseconds(5));
        }
        asked.clear();
        m.reset();
        if (cycle == 0) {
            mainloop(nullptr, settle);
            first = footprintnow();
        }
        if (cycle % 50 == 49)
            std::fprintf(stderr, "  %s: %d opened and closed\n", tag.c_str(), cycle + 1);
    }
    mainloop(nullptr, settle);
    footprint last = footprintnow();
    figure("openclose_" + tag + "_threads_growth", last.threads - first.threads);
    figure("openclose_" + tag + "_fds_growth", last.descriptors - first.descriptors);
    figure("openclose_" + tag + "_rss_growth_mb", last.residentmb - first.residentmb);
    figure("openclose_" + tag + "_rss_before_mb", before.residentmb);
    figure("openclose_" + tag + "_rss_after_mb", last.residentmb);
}

// Runs one open-and-close case in a process of its own and takes its figures.
void runcase(const std::string& tag)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {"openclose", QString::fromStdString(tag)});
    child.waitForFinished(-1);
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const qsizetype colon = line.indexOf(": ");
        if (colon > 0)
            figure(line.left(colon).toStdString(), line.mid(colon + 2).toDouble());
    }
}

}  // namespace
}  // namespace vidrex

int main(int argc, char** argv)
{
    using namespace vidrex;
    QCoreApplication app(argc, argv);
    setenv("SDL_AUDIODRIVER", "dummy", 0);  // sound runs in real time without a sound card
    workerthreads::setallocator();  // as the program sets it where it loads the movie engine

    const std::filesystem::path clips = std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) / "clips";
    std::filesystem::create_directories(clips);
    const testclips::clip hd{"life1080.mp4", 1920, 1080, "25", 125,
                             {"-c:v", "libx264", "-preset", "veryfast", "-g", "25", "-bf", "3", "-pix_fmt", "yuv420p"}};
    const testclips::clip uhd{"life2160.mp4", 3840, 2160, "25", 75,
                              {"-c:v", "libx265", "-preset", "ultrafast", "-x265-params", "log-level=error:keyint=25",
                               "-pix_fmt", "yuv420p", "-tag:v", "hvc1"}};
    std::map<std::string, std::string> paths;
    for (const auto& [tag, clip] : {std::pair{"1080p", hd}, std::pair{"4k", uhd}}) {
        std::fprintf(stderr, "making %s\n", clip.name.c_str());
        paths[tag] = testclips::make(clips, clip).string();
        if (paths[tag].empty()) {
            std::fprintf(stderr, "ffmpeg could not make %s\n", clip.name.c_str());
            return 1;
        }
    }

    const std::string only = argc > 1 ? argv[1] : "";
    if (only.empty() || only == "stall") {
        std::fprintf(stderr, "caller stall, quiet and loaded\n");
        stall({paths["1080p"], paths["4k"]});
    }
    if (only.empty() || only == "openclose") {
        const std::string onecase = argc > 2 ? argv[2] : "";
        for (const char* clip : {"1080p", "4k"}) {
            for (bool pending : {false, true}) {
                const std::string tag = std::string(clip) + (pending ? "_pending" : "_alone");
                if (onecase == tag) {
                    openclose(tag, paths[clip], pending);
                } else if (onecase.empty()) {
                    std::fprintf(stderr, "open and close %d times: %s\n", openclosecycles, tag.c_str());
                    runcase(tag);
                }
            }
        }
        if (!onecase.empty()) {
            printfigures();  // for the program that ran this case
            return 0;
        }
        double threads = 0, fds = 0, rss = 0;
        for (const auto& [name, value] : figures) {
            if (name.ends_with("_threads_growth"))
                threads = std::max(threads, value);
            if (name.ends_with("_fds_growth"))
                fds = std::max(fds, value);
            if (name.ends_with("_rss_growth_mb"))
                rss = std::max(rss, value);
        }
        figure("openclose_threads_growth", threads);
        figure("openclose_fds_growth", fds);
        figure("openclose_rss_growth_mb", rss);
    }
    printfigures();
    return 0;
}
