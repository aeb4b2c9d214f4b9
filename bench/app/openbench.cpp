// Opening 1080p H.264 movies in the program as it runs (the application
// object, its main window and Transport window, offscreen):
//   open     from the open command (main.openqtfile) until the movie's first
//            picture is wholly painted in the main window, against bare
//            FFmpeg opening the file and decoding its first frame in the
//            same run, at the faster of its threading settings;
//   replies  an edit controller, a process of its own on a pseudo-terminal
//            wired to the Transport window, asks for CURRENT TIME and STATUS
//            every frame period while the main window opens the movies one
//            after another; its longest reply against the longest of a bare
//            echo beside it in the same moments (serial_controller).
//
//   app_open_bench [seconds of the replies run]     (20 by default)
//
// Ends with its figures one per line as "name: value".
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <fcntl.h>

#include <QApplication>
#include <QEventLoop>
#include <QPaintEvent>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/mainwindow.h"
#include "bench/support/stats.h"
#include "deck/transport.h"
#include "platform/serialdevices.h"
#include "tests/controls/settingsfolder.h"
#include "tests/movie/testclips.h"
#include "tests/support/eventloop.h"
#include "tests/support/headlessqt.h"
#include "tests/support/pseudoterminal.h"

namespace vidrex::bench {
namespace {

using wall = std::chrono::steady_clock;
using ms = std::chrono::duration<double, std::milli>;

constexpr int defaultseconds = 20;
constexpr int openrounds = 12;
constexpr int bareroundsperthreading = 12;
constexpr int pictureorfailms = 30000;

// Two 1080p H.264 clips of five seconds, a keyframe every two: opened in
// turn, each open replaces a movie.
testclips::clip hdclip(const char* name)
{
    return {name, 1920, 1080, "25", 125,
            {"-c:v", "libx264", "-preset", "veryfast", "-g", "50", "-bf", "3", "-pix_fmt", "yuv420p"}};
}

// Knows when the movie the main window opened last has its first picture
// wholly painted: the paints of the picture's view, once the player holds
// that movie and the movie offers a picture, cover the view.
class watchedapplication : public QApplication {
public:
    using QApplication::QApplication;

    QWidget* view = nullptr;
    const dkmovieplayer* player = nullptr;
    std::shared_ptr<movie> before;  // the movie the player held when the open began
    std::optional<wall::time_point> shown;
    // Runs at the event loop's next turn once the picture is shown.
    std::function<void()> whenshown;

    void arm()
    {
        before = player->dkmovie();
        painted = QRegion();
        shown.reset();
    }

    bool notify(QObject* receiver, QEvent* event) override
    {
        const bool paint = receiver == view && event->type() == QEvent::Paint;
        const QRegion region = paint ? static_cast<QPaintEvent*>(event)->region() : QRegion();
        const bool handled = QApplication::notify(receiver, event);
        if (paint && !shown && newpicture()) {
            painted += region;
            if (painted.contains(view->rect())) {
                shown = wall::now();
                if (whenshown)
                    QMetaObject::invokeMethod(this, whenshown, Qt::QueuedConnection);
            }
        }
        return handled;
    }

private:
    bool newpicture() const
    {
        const std::shared_ptr<movie>& m = player->dkmovie();
        QImage image;
        int64_t time = 0;
        return m && m != before && m->picture(image, time);
    }

    QRegion painted;
};

// Bare FFmpeg: open the file, find its video stream, decode until the first
// frame comes out. No conversion, no threads of ours. Milliseconds; -1 on
// failure.
double barefirstframe(const std::string& path, int threads)
{
    const auto start = wall::now();
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0)
        return -1;
    double took = -1;
    const AVCodec* codec = nullptr;
    AVCodecContext* decoder = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    const int stream = avformat_find_stream_info(format, nullptr) < 0
                           ? -1
                           : av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (stream >= 0 && (decoder = avcodec_alloc_context3(codec)) &&
        avcodec_parameters_to_context(decoder, format->streams[stream]->codecpar) >= 0) {
        decoder->thread_count = threads;
        if (avcodec_open2(decoder, codec, nullptr) >= 0) {
            bool got = false, flushed = false;
            while (!got) {
                const int r = avcodec_receive_frame(decoder, frame);
                if (r == 0) {
                    got = true;
                } else if (r == AVERROR(EAGAIN) && !flushed) {
                    if (av_read_frame(format, packet) < 0) {
                        avcodec_send_packet(decoder, nullptr);
                        flushed = true;
                    } else {
                        if (packet->stream_index == stream)
                            avcodec_send_packet(decoder, packet);
                        av_packet_unref(packet);
                    }
                } else {
                    break;
                }
            }
            if (got)
                took = ms(wall::now() - start).count();
        }
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
    return took;
}

// The program opens `path`; milliseconds to its first picture, -1 when it
// does not come.
double openuntilshown(watchedapplication& app, main& w, const std::string& path)
{
    app.arm();
    const auto start = wall::now();
    w.openqtfile(path);
    if (!rununtil([&] { return app.shown.has_value(); }, pictureorfailms))
        return -1;
    return ms(*app.shown - start).count();
}

// The controller's figures, by name.
std::map<std::string, double> figuresof(const QByteArray& output)
{
    std::map<std::string, double> figures;
    for (const QByteArray& line : output.split('\n')) {
        const int colon = line.indexOf(':');
        if (colon > 0)
            figures[line.left(colon).toStdString()] = line.mid(colon + 1).trimmed().toDouble();
    }
    return figures;
}

}  // namespace
}  // namespace vidrex::bench

int main(int argc, char** argv)
{
    using namespace vidrex;
    using namespace vidrex::bench;
    const int seconds = argc > 1 ? std::max(2, std::atoi(argv[1])) : defaultseconds;
    prepareheadlessqt();
    watchedapplication qt(argc, argv);

    const std::string bindir = QCoreApplication::applicationDirPath().toStdString();
    const std::filesystem::path folder = std::filesystem::path(bindir) / "clips";
    std::filesystem::create_directories(folder);
    std::fprintf(stderr, "making the 1080p clips\n");
    const std::array<std::string, 2> clips = {testclips::make(folder, hdclip("open1080a.mp4")).string(),
                                              testclips::make(folder, hdclip("open1080b.mov")).string()};
    if (clips[0].empty() || clips[1].empty()) {
        std::fprintf(stderr, "ffmpeg could not make the clips\n");
        return 1;
    }

    // A first run's settings; the deck's line is the only serial device.
    settingsfolder settings;
    pseudoterminal line;
    setserialdevicelister([device = line.device()] { return std::vector<std::string>{device}; });
    App app(&vidrex::openmovie);
    std::shared_ptr<vidrex::main> w = vidrex::main::touch();
    qt.view = &w->screen->MoviePlayer1();
    qt.player = &w->dkplayer;

    // --- the open ---
    std::vector<double> opens, bare;
    openuntilshown(qt, *w, clips[1]);  // the caches warm
    for (int round = 0; round < openrounds; ++round) {
        const double took = openuntilshown(qt, *w, clips[static_cast<size_t>(round % 2)]);
        if (took < 0) {
            std::fprintf(stderr, "the movie's picture did not come\n");
            return 1;
        }
        opens.push_back(took);
    }
    // The faster of a single thread and as many as the machine has.
    double baremedian = 0;
    for (int threads : {1, 0}) {
        std::vector<double> times;
        for (int round = 0; round < bareroundsperthreading; ++round)
            times.push_back(barefirstframe(clips[static_cast<size_t>(round % 2)], threads));
        const double m = median(times);
        if (m > 0 && (baremedian == 0 || m < baremedian))
            baremedian = m;
    }
    std::printf("open_first_picture_median_ms: %.1f\n", median(opens));
    std::printf("open_first_picture_max_ms: %.1f\n", *std::max_element(opens.begin(), opens.end()));
    std::printf("ffmpeg_first_frame_median_ms: %.1f\n", baremedian);
    std::printf("open_ratio_to_ffmpeg: %.2f\n", baremedian > 0 ? median(opens) / baremedian : 0);
    std::fflush(stdout);

    // --- the replies while movies open ---
    std::shared_ptr<Transport> transport = Transport::touch();
    transport->Seriala.setdevice(0);
    if (!rununtil([&] { return transport->Seriala.isopen(); })) {
        std::fprintf(stderr, "the port does not open\n");
        return 1;
    }
    QProcess controller;
    const int far = line.far();
    controller.setChildProcessModifier([far] { fcntl(far, F_SETFD, 0); });
    controller.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    int opened = 0;
    // Each open starts once the one before has its picture up.
    bool opening = true;
    auto opennext = [&] {
        if (!opening)
            return;
        qt.arm();
        w->openqtfile(clips[static_cast<size_t>(opened++ % 2)]);
    };
    qt.whenshown = opennext;
    QEventLoop waiting;
    QObject::connect(&controller, &QProcess::finished, &waiting, &QEventLoop::quit);
    QObject::connect(&controller, &QProcess::errorOccurred, &waiting, &QEventLoop::quit);
    QTimer::singleShot((seconds + 60) * 1000, &waiting, &QEventLoop::quit);
    std::fprintf(stderr, "controller polling for %d s while movies open\n", seconds);
    controller.start(QString::fromStdString(bindir + "/../serial/serial_controller"),
                     {QString::number(far), QString::number(seconds), "--polls-only"});
    opennext();
    waiting.exec();
    opening = false;
    if (controller.state() != QProcess::NotRunning || controller.exitStatus() != QProcess::NormalExit ||
        controller.exitCode() != 0) {
        std::fprintf(stderr, "the controller did not finish, or found replies missing or malformed\n");
        controller.kill();
        controller.waitForFinished();
        return 1;
    }
    const std::map<std::string, double> figures = figuresof(controller.readAllStandardOutput());
    const double replymax = figures.count("reply_max_us") ? figures.at("reply_max_us") : 0;
    const double echomax = figures.count("echo_max_us") ? figures.at("echo_max_us") : 0;
    std::printf("opens_during_replies: %d\n", opened);
    std::printf("open_requests: %.0f\n", figures.count("requests") ? figures.at("requests") : 0);
    std::printf("open_reply_p99_us: %.1f\n", figures.count("reply_p99_us") ? figures.at("reply_p99_us") : 0);
    std::printf("open_reply_max_us: %.1f\n", replymax);
    std::printf("open_echo_p99_us: %.1f\n", figures.count("echo_p99_us") ? figures.at("echo_p99_us") : 0);
    std::printf("open_echo_max_us: %.1f\n", echomax);
    std::printf("open_reply_max_ratio_to_echo: %.2f\n", echomax > 0 ? replymax / echomax : 0);
    std::printf("open_replies_over_9ms: %.0f\n", figures.count("replies_over_9ms") ? figures.at("replies_over_9ms") : 0);
    transport->closeserial();
    return 0;
}
