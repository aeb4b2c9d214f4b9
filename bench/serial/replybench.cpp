// The deck's reply latency while a 1080p movie plays.
//
// This process is the program under test, wired as the application shell
// wires it (the Transport window's rig): the Qt main loop with its 40 ms
// poll of the player and the movie's idle call, a 1080p clip playing at its
// recorded size in the player's view (offscreen), and the Transport
// window's receive path on the device side of a pseudo-terminal. The edit
// controller is a second program, serial_controller, started with the far
// end of the line; it times every request from its last byte written to the
// last byte of the reply read, and a bare echo responder beside it in the
// same moments (see controller.cpp).
//
//   serial_reply_bench [seconds]     (30 by default)
//
// Besides the controller's figures, every event the main thread handles is
// timed here, by kind: the main loop's tick, the serial reply, the paint of
// the windows, queued calls from the movie's workers, and the rest; both in
// wall time and in the thread's own processor time, so that work of ours
// tells itself apart from waiting for a processor.
// Ends with its figures one per line as "name: value".
#include <fcntl.h>
#include <sys/stat.h>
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
#include <string>
#include <vector>

#include "app/mainloop.h"
#include "bench/serial/ptypair.h"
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

class timedapplication : public QApplication {
public:
    using QApplication::QApplication;

    bool measuring = false;
    QObject* mainloop = nullptr;  // the timer of the main loop
    std::array<std::vector<double>, worknames.size()> micros;     // wall time
    std::array<std::vector<double>, worknames.size()> cpumicros;  // the main thread's processor time
    double slowest = 0;
    std::string slowestevent;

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
        const double took = std::chrono::duration<double, std::micro>(steady::now() - start).count();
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

}  // namespace
}  // namespace vidrex::bench

int main(int argc, char** argv)
{
    using namespace vidrex;
    using namespace vidrex::bench;
    const int seconds = argc > 1 ? std::max(2, std::atoi(argv[1])) : defaultseconds;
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
    fullscreenshell shell(screen);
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

    // The controller gets the far end of the line under its own number.
    QProcess controller;
    const int far = line.far();
    controller.setChildProcessModifier([far] { fcntl(far, F_SETFD, 0); });
    controller.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QEventLoop waiting;
    QObject::connect(&controller, &QProcess::finished, &waiting, &QEventLoop::quit);
    QObject::connect(&controller, &QProcess::errorOccurred, &waiting, &QEventLoop::quit);
    QTimer::singleShot((seconds + 60) * 1000, &waiting, &QEventLoop::quit);
    std::fprintf(stderr, "controller running for %d s\n", seconds);
    counter.paints = 0;
    app.measuring = true;
    controller.start(QString::fromStdString(bindir + "/serial_controller"),
                     {QString::number(far), QString::number(seconds)});
    waiting.exec();
    app.measuring = false;

    if (controller.state() != QProcess::NotRunning || controller.exitStatus() != QProcess::NormalExit) {
        std::fprintf(stderr, "the controller did not finish\n");
        controller.kill();
        controller.waitForFinished();
        return 1;
    }
    std::fprintf(stderr, "slowest main-thread event: %.0f us, %s\n", app.slowest, app.slowestevent.c_str());

    const QByteArray figures = controller.readAllStandardOutput();
    std::fwrite(figures.constData(), 1, static_cast<size_t>(figures.size()), stdout);
    double longest = 0;
    int overonems = 0;
    for (size_t k = 0; k < worknames.size(); ++k) {
        const auto& v = app.micros[k];
        const roundtrips spread = summarise(v);
        const int over = static_cast<int>(std::count_if(v.begin(), v.end(), [](double us) { return us > longworkus; }));
        longest = std::max(longest, spread.max);
        overonems += over;
        std::printf("main_%s_events: %zu\n", worknames[k], v.size());
        std::printf("main_%s_p99_us: %.1f\n", worknames[k], spread.p99);
        std::printf("main_%s_max_us: %.1f\n", worknames[k], spread.max);
        std::printf("main_%s_over_1ms: %d\n", worknames[k], over);
        const roundtrips cpu = summarise(app.cpumicros[k]);
        std::printf("main_%s_cpu_p99_us: %.1f\n", worknames[k], cpu.p99);
        std::printf("main_%s_cpu_max_us: %.1f\n", worknames[k], cpu.max);
    }
    std::printf("main_event_max_us: %.1f\n", longest);
    std::printf("main_events_over_1ms: %d\n", overonems);
    std::printf("view_paints_per_second: %.1f\n", double(counter.paints) / seconds);
    return controller.exitCode();
}
