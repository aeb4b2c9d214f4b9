// The deck's reply latency while a 1080p movie plays, on a quiet machine and
// on one whose every core is busy with other work.
//
// This process is the program under test, wired by the application's own
// main loop (app/mainloop.h): the Qt event loop with the 40 ms poll of the
// player and the movie's idle call, a 1080p clip playing at its recorded
// size in the player's view (offscreen), and the Transport window's receive
// path on the device side of a pseudo-terminal. The edit controller is a
// second program, serial_controller, started with the far end of the line;
// it times every request from its going out to the last byte of the reply
// read, and a bare echo responder beside it in the same moments (see
// controller.cpp). It runs twice: first on its own, then with one
// process per core spinning at normal priority, the echo under the same
// load; the second run's figures carry the prefix "loaded_".
//
//   serial_reply_bench [seconds]     (30 by default, per run)
//
// Besides the controller's figures, every event the main thread handles is
// timed here, by kind: the main loop's tick, the serial reply, the paint of
// the windows, queued calls from the movie's workers, and the rest; both in
// wall time and in the thread's own processor time, so that work of ours
// tells itself apart from waiting for a processor. The slowest replies are
// taken apart too: what the main thread was doing while each waited.
// Ends with its figures one per line as "name: value".
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/mainloop.h"
#include "bench/serial/ptypair.h"
#include "bench/support/busycores.h"
#include "deck/transport.h"
#include "platform/serialdevices.h"
#include "player/playerwidget.h"
#include "tests/controls/settingsfolder.h"
#include "tests/movie/testclips.h"
#include "tests/support/eventloop.h"
#include "tests/support/headlessqt.h"
#include "tests/support/pseudoterminal.h"

namespace vidrex::bench {
namespace {

using steady = std::chrono::steady_clock;

constexpr int defaultseconds = 30;
// Main-thread work longer than this holds up a reply noticeably.
constexpr double longworkus = 1000;
// Ten seconds of 1080p H.264 with a keyframe every two seconds: the
// controller cues back to its start every eight.
const testclips::clip hdclip{"deck1080.mp4", 1920, 1080, "25", 250,
                             {"-c:v", "libx264", "-preset", "veryfast", "-g", "50", "-bf", "3", "-pix_fmt", "yuv420p"}};

// The main thread's work, one event at a time.
enum class work { tick, serial, paint, queued, other };
constexpr std::array<const char*, 5> worknames{"tick", "serial", "paint", "queued", "other"};

// One event of the main thread, from its start to its end in nanoseconds of
// the monotonic clock.
struct span {
    int64_t start, end;
    work kind;
};

class timedapplication : public QApplication {
public:
    using QApplication::QApplication;

    bool measuring = false;
    QObject* mainloop = nullptr;  // the timer of the main loop
    std::array<std::vector<double>, worknames.size()> micros;     // wall time
    std::array<std::vector<double>, worknames.size()> cpumicros;  // the main thread's processor time
    double slowest = 0;
    std::string slowestevent;
    std::vector<span> timeline;  // in order

    // Forgets the figures of the run before.
    void restart()
    {
        for (auto& v : micros)
            v.clear();
        for (auto& v : cpumicros)
            v.clear();
        slowest = 0;
        slowestevent.clear();
        timeline.clear();
    }

    bool notify(QObject* receiver, QEvent* event) override
    {
        // Events handled inside another are part of it.
        if (!measuring || depth_ > 0) {
            ++depth_;
            bool handled = QApplication::notify(receiver, event);
            --depth_;
            return handled;
        }
        const QEvent::Type type = event->type();
        const work kind = classify(receiver, type);
        const char* receiverclass = receiver->metaObject()->className();  // the receiver may not outlive the event
        ++depth_;
        const double cpustart = threadcpumicros();
        const auto start = steady::now();
        bool handled = QApplication::notify(receiver, event);
        const auto end = steady::now();
        const double took = std::chrono::duration<double, std::micro>(end - start).count();
        timeline.push_back({start.time_since_epoch().count(), end.time_since_epoch().count(), kind});
        cpumicros[static_cast<size_t>(kind)].push_back(threadcpumicros() - cpustart);
        --depth_;
        micros[static_cast<size_t>(kind)].push_back(took);
        if (took > slowest) {
            slowest = took;
            slowestevent = std::string(worknames[static_cast<size_t>(kind)]) + ", event type " +
                           std::to_string(int(type)) + " to a " + receiverclass;
        }
        return handled;
    }

private:
    static double threadcpumicros()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
    }

    work classify(QObject* receiver, QEvent::Type type) const
    {
        switch (type) {
        case QEvent::Timer: return receiver == mainloop ? work::tick : work::other;
        case QEvent::SockAct: return work::serial;
        case QEvent::UpdateRequest: return work::paint;
        case QEvent::MetaCall: return work::queued;
        default: return work::other;
        }
    }

    int depth_ = 0;
};

// The main loop as the application shell has it, the main window holding
// the player at its full size.
class fullscreenshell : public mainloop {
public:
    using mainloop::mainloop;
    int mainwidth() const override { return 1920; }
    int mainheight() const override { return 1080; }
};

// Counts the paints of the movie's view: how many pictures reached the screen.
class paintcounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

// A deck request as the controller recorded it.
struct sentrequest {
    int64_t sent;  // when it went out, nanoseconds of the monotonic clock
    double took;   // microseconds to the last byte of its reply
};

std::vector<sentrequest> readrecord(const std::string& path)
{
    std::vector<sentrequest> requests;
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f)
        return requests;
    long long sent = 0;
    double took = 0;
    while (std::fscanf(f, "%lld %lf", &sent, &took) == 2)
        requests.push_back({sent, took});
    std::fclose(f);
    return requests;
}

// What held up the slowest replies, those at or above the 99th percentile,
// as shares of their whole time: the main thread's other work that ran
// after the request was sent and before its handling began, by kind; the
// main thread idle yet not started on it (waiting for a processor, or for
// the line to deliver the bytes); the handling itself; and the way back.
void attribute(const std::vector<span>& timeline, const std::vector<sentrequest>& requests, const char* p)
{
    std::vector<double> tooks;
    for (const sentrequest& r : requests)
        tooks.push_back(r.took);
    const double threshold = summarise(tooks).p99;
    std::array<double, worknames.size()> behind{};
    double waiting = 0, handling = 0, back = 0, total = 0;
    int slow = 0;
    for (const sentrequest& r : requests) {
        if (r.took < threshold || r.took <= 0)
            continue;
        const int64_t end = r.sent + static_cast<int64_t>(r.took * 1000);
        // The first event still running when the request was sent.
        auto it = std::lower_bound(timeline.begin(), timeline.end(), r.sent,
                                   [](const span& e, int64_t t) { return e.end <= t; });
        // Up to the serial event that took it: one that began before the
        // request was sent was still finishing the reply before.
        double before = 0;
        for (; it != timeline.end() && it->start < end && !(it->kind == work::serial && it->start >= r.sent);
             ++it) {
            const double overlap = double(it->end - std::max(it->start, r.sent));
            behind[static_cast<size_t>(it->kind)] += overlap;
            before += overlap;
        }
        if (it == timeline.end() || it->start >= end)
            continue;  // handled where the timeline does not show it
        ++slow;
        total += r.took * 1000;
        waiting += double(it->start - r.sent) - before;
        handling += double(std::min(it->end, end) - it->start);
        back += double(std::max<int64_t>(0, end - it->end));
    }
    auto percent = [&](double ns) { return total > 0 ? 100.0 * ns / total : 0.0; };
    std::printf("%sslow_replies: %d\n", p, slow);
    for (size_t k = 0; k < worknames.size(); ++k)
        std::printf("%sslow_behind_%s_percent: %.1f\n", p, worknames[k], percent(behind[k]));
    std::printf("%sslow_waiting_percent: %.1f\n", p, percent(waiting));
    std::printf("%sslow_handling_percent: %.1f\n", p, percent(handling));
    std::printf("%sslow_return_percent: %.1f\n", p, percent(back));
}

// Runs the controller on the line's far end for `seconds` and prints its
// figures and the main thread's, each name led by `prefix`. False when the
// controller did not finish or found replies missing or malformed.
bool measure(timedapplication& app, paintcounter& counter, const std::string& controllerpath, int far,
             int seconds, const std::string& prefix)
{
    QProcess controller;
    // The controller gets the far end of the line under its own number.
    controller.setChildProcessModifier([far] { fcntl(far, F_SETFD, 0); });
    controller.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QEventLoop waiting;
    QObject::connect(&controller, &QProcess::finished, &waiting, &QEventLoop::quit);
    QObject::connect(&controller, &QProcess::errorOccurred, &waiting, &QEventLoop::quit);
    QTimer::singleShot((seconds + 60) * 1000, &waiting, &QEventLoop::quit);
    std::fprintf(stderr, "%scontroller running for %d s\n", prefix.c_str(), seconds);
    app.restart();
    counter.paints = 0;
    const queuewaits mainbefore = readqueuewaits("/proc/thread-self/schedstat");
    app.measuring = true;
    const std::string record = std::filesystem::temp_directory_path() /
                               ("vidrex-replies-" + std::to_string(getpid()) + prefix + ".txt");
    controller.start(QString::fromStdString(controllerpath),
                     {QString::number(far), QString::number(seconds), QString::fromStdString(record)});
    waiting.exec();
    app.measuring = false;
    const double mainwait = waitperturnus(mainbefore, readqueuewaits("/proc/thread-self/schedstat"));

    if (controller.state() != QProcess::NotRunning || controller.exitStatus() != QProcess::NormalExit) {
        std::fprintf(stderr, "the controller did not finish\n");
        controller.kill();
        controller.waitForFinished();
        return false;
    }
    std::fprintf(stderr, "%sslowest main-thread event: %.0f us, %s\n", prefix.c_str(), app.slowest,
                 app.slowestevent.c_str());

    const QStringList lines = QString::fromUtf8(controller.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    for (const QString& l : lines)
        std::printf("%s%s\n", prefix.c_str(), l.toUtf8().constData());
    const char* p = prefix.c_str();
    double longest = 0;
    int overonems = 0;
    for (size_t k = 0; k < worknames.size(); ++k) {
        const auto& v = app.micros[k];
        const roundtrips spread = summarise(v);
        const int over = static_cast<int>(std::count_if(v.begin(), v.end(), [](double us) { return us > longworkus; }));
        longest = std::max(longest, spread.max);
        overonems += over;
        std::printf("%smain_%s_events: %zu\n", p, worknames[k], v.size());
        std::printf("%smain_%s_p99_us: %.1f\n", p, worknames[k], spread.p99);
        std::printf("%smain_%s_max_us: %.1f\n", p, worknames[k], spread.max);
        std::printf("%smain_%s_over_1ms: %d\n", p, worknames[k], over);
        const roundtrips cpu = summarise(app.cpumicros[k]);
        std::printf("%smain_%s_cpu_p99_us: %.1f\n", p, worknames[k], cpu.p99);
        std::printf("%smain_%s_cpu_max_us: %.1f\n", p, worknames[k], cpu.max);
    }
    std::printf("%smain_event_max_us: %.1f\n", p, longest);
    std::printf("%smain_events_over_1ms: %d\n", p, overonems);
    std::printf("%sview_paints_per_second: %.1f\n", p, double(counter.paints) / seconds);
    std::printf("%smain_wait_per_turn_us: %.1f\n", p, mainwait);
    attribute(app.timeline, readrecord(record), p);
    std::filesystem::remove(record);
    std::fflush(stdout);
    return controller.exitCode() == 0;
}

}  // namespace
}  // namespace vidrex::bench

int main(int argc, char** argv)
{
    using namespace vidrex;
    using namespace vidrex::bench;
    const int seconds = argc > 1 ? std::max(2, std::atoi(argv[1])) : defaultseconds;
    busycores load(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
    prepareheadlessqt();
    timedapplication app(argc, argv);

    const std::string bindir = QCoreApplication::applicationDirPath().toStdString();
    std::fprintf(stderr, "making the 1080p clip\n");
    const std::filesystem::path clips = std::filesystem::path(bindir) / "clips";
    std::filesystem::create_directories(clips);
    const std::string clip = testclips::make(clips, hdclip).string();
    if (clip.empty()) {
        std::fprintf(stderr, "ffmpeg could not make the clip\n");
        return 1;
    }

    // A first run's settings; the deck's line is the only serial device.
    settingsfolder settings;
    pseudoterminal line;
    setserialdevicelister([device = line.device()] { return std::vector<std::string>{device}; });

    // The main window holds the player at its full size, 1920 by 1080, and
    // the movie shows at its recorded size.
    playerwidget screen;
    fullscreenshell shell(screen, &vidrex::openmovie);
    shell.dkplayer.fitwindow();
    std::shared_ptr<Transport> transport = Transport::touch();
    transport->Seriala.setdevice(0);
    shell.dkplayer.Event_Open();
    std::optional<bool> opened;
    shell.dkplayer.openmovie(clip, [&opened](bool ok) { opened = ok; });
    rununtil([&] { return opened.has_value(); }, 30000);
    if (opened != true) {
        std::fprintf(stderr, "the clip does not open\n");
        return 1;
    }
    screen.show();
    paintcounter counter;
    screen.MoviePlayer1().installEventFilter(&counter);
    if (!rununtil([&] { return transport->Seriala.isopen(); })) {
        std::fprintf(stderr, "the port does not open\n");
        return 1;
    }
    app.mainloop = &shell.Timer1;
    shell.runloop();
    runfor(500);

    const std::string controller = bindir + "/serial_controller";
    if (!measure(app, counter, controller, line.far(), seconds, ""))
        return 1;
    std::fprintf(stderr, "loading all %d cores\n", load.count());
    load.start();
    runfor(500);
    const bool loadedrun = measure(app, counter, controller, line.far(), seconds, "loaded_");
    std::printf("loaded_cores: %d\n", load.count());
    transport->closeserial();
    return loadedrun ? 0 : 1;
}
