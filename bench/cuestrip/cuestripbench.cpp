// The cue strip's thumbnails against their goals, on a 1080p H.264 clip of
// 50-frame GOPs made with the ffmpeg command (kept between runs beside the
// binary), the strip shown on the offscreen platform and fed by the movie
// engine:
//   thumbnails  twelve marks given new cues at once, one in each GOP: the
//               time until the twelfth thumbnail is on screen, against bare
//               FFmpeg seeking and decoding the same twelve frames in the
//               same run, at the fastest of the configurations tried (one
//               decoder with every thread, or one single-threaded decoder
//               per core, each with and without skipping the pictures no
//               other refers to on the way to a frame);
//   refresh     while the movie plays at 1x, staged refreshes of all twelve
//               marks run from a 40 ms main loop: the longest the main thread
//               was held by any one event, and the frames of the playing
//               movie never published.
//
//   cuestrip_bench [thumbnails|refresh]    (both by default)
//
// Ends with its figures one per line as "name: value".
#include <QApplication>
#include <QImage>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/figures.h"
#include "bench/support/stats.h"
#include "common/config.h"
#include "cuestrip/cuestrip.h"
#include "movie/ffutil.h"
#include "movie/movie.h"
#include "platform/appfolder.h"
#include "platform/screens.h"
#include "tests/movie/testclips.h"
#include "tests/support/tempfolder.h"

namespace vidrex {
namespace {

using bench::median;
using bench::figure;
using bench::printfigures;

using wall = std::chrono::steady_clock;
using ms = std::chrono::duration<double, std::milli>;

constexpr int gop = 50;
constexpr int cliprames = 12 * gop;
constexpr int thumbnailrounds = 5;
constexpr int refreshes = 6;
constexpr int tickms = 40;

// Times every event the main thread handles, the outermost only: what
// nested inside (a repaint inside a click) belongs to the event around it.
class timedapplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* e) override
    {
        if (depth++ > 0) {
            const bool r = QApplication::notify(receiver, e);
            --depth;
            return r;
        }
        const auto t0 = wall::now();
        const bool r = QApplication::notify(receiver, e);
        --depth;
        if (measuring)
            longest = std::max(longest, ms(wall::now() - t0).count());
        return r;
    }

    bool measuring = false;
    double longest = 0;

private:
    int depth = 0;
};

// The twelve cues of a round: one in each GOP, at a different place in it.
std::vector<int32_t> cueframes(int round)
{
    std::vector<int32_t> frames;
    for (int i = 0; i < 12; ++i)
        frames.push_back(i * gop + (7 + 17 * i + 11 * round) % gop);
    return frames;
}

// --- the movie behind the strip ------------------------------------------------

class movieplayer : public cueplayer {
public:
    explicit movieplayer(std::shared_ptr<movie> m) : m(std::move(m))
    {
        videosample first;
        this->m->nextvideosample(0, first);
        frameduration = first.duration;
    }
    int32_t getfrm() const override { return static_cast<int32_t>(m->time() / frameduration); }
    void gofrms(int32_t) override {}
    std::unique_ptr<picturerequest> getpic(int32_t frame, int width, int height,
                                           std::function<void(const QImage&)> done) override
    {
        return m->requestpicture(frame * frameduration, width, height, std::move(done));
    }

    std::shared_ptr<movie> m;
    int64_t frameduration = 1;
};

class benchneighbours : public cuestripneighbours {
public:
    cueplayer* player() override { return current; }
    void savetcfile() override {}
    void setwaitload(int32_t ticks) override { waitload = ticks; }
    void showmain() override {}
    void addmenushortcuts(window&) override {}
    void quit() override {}

    cueplayer* current = nullptr;
    int32_t waitload = 0;
};

int thumbnailsshown(cuestrip& strip)
{
    int n = 0;
    for (mark* m : strip.marks)
        n += !m->kpic.isNull();
    return n;
}

// Runs the event loop until `done` holds; false after 20 s.
bool rununtil(const std::function<bool()>& done)
{
    const auto limit = wall::now() + std::chrono::seconds(20);
    while (!done()) {
        if (wall::now() > limit)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

// Gives the marks the cues and a fresh movie, asks for all twelve pictures
// at once and times the last one's arrival on screen.
double stripthumbnails(const std::string& path, benchneighbours& shell, int round)
{
    auto m = openmovienow(path).opened;
    if (!m)
        return -1;
    movieplayer player(m);
    shell.current = &player;
    cuestrip& strip = *cuestrip::touch();
    strip.clrstrip();
    const std::vector<int32_t> frames = cueframes(round);
    for (size_t i = 0; i < frames.size(); ++i)
        strip.cuearray[i].frms = frames[i];
    const auto t0 = wall::now();
    for (int32_t ch = 12; ch >= 1; --ch)
        strip.updstripi(ch);
    const bool all = rununtil([&] { return thumbnailsshown(strip) == 12; });
    const double took = ms(wall::now() - t0).count();
    strip.clrstrip();
    shell.current = nullptr;
    return all ? took : -1;
}

// --- bare FFmpeg -------------------------------------------------------------

struct bareconfig {
    const char* name;
    int workers;       // decoders side by side, one frame each at a time
    int codecthreads;  // 0: FFmpeg chooses
    bool skipnonref;   // skip pictures no other refers to before the frame
};

class barereader {
public:
    barereader(const std::string& path, const bareconfig& c) : config(c)
    {
        file = ff::openfile(path, ff::nostop);
        stream = av_find_best_stream(file.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        const AVStream* st = file->streams[stream];
        const AVCodec* dec = avcodec_find_decoder(st->codecpar->codec_id);
        codec.reset(avcodec_alloc_context3(dec));
        avcodec_parameters_to_context(codec.get(), st->codecpar);
        codec->pkt_timebase = st->time_base;
        codec->thread_count = c.codecthreads;
        codec->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
        avcodec_open2(codec.get(), dec, nullptr);
        start = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
        frameticks = av_rescale_q(1, av_inv_q(st->avg_frame_rate), st->time_base);
    }

    // Seeks to the keyframe before the frame and decodes up to it.
    bool decode(int32_t frame)
    {
        const int64_t pts = start + frame * frameticks;
        av_seek_frame(file.get(), stream, pts, AVSEEK_FLAG_BACKWARD);
        avcodec_flush_buffers(codec.get());
        ff::packet p = ff::makepacket();
        ff::frame f = ff::makeframe();
        bool key = false, drained = false;
        for (;;) {
            int r = avcodec_receive_frame(codec.get(), f.get());
            if (r == 0) {
                if (f->best_effort_timestamp >= pts)
                    return true;
                continue;
            }
            if (r != AVERROR(EAGAIN) || drained)
                return false;
            if (av_read_frame(file.get(), p.get()) < 0) {
                avcodec_send_packet(codec.get(), nullptr);
                drained = true;
                continue;
            }
            if (p->stream_index == stream && (key || (p->flags & AV_PKT_FLAG_KEY))) {
                key = true;
                if (config.skipnonref)
                    codec->skip_frame = p->pts != AV_NOPTS_VALUE && p->pts < pts ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
                avcodec_send_packet(codec.get(), p.get());
            }
            av_packet_unref(p.get());
        }
    }

private:
    bareconfig config;
    ff::format file;
    int stream = -1;
    ff::codec codec;
    int64_t start = 0;
    int64_t frameticks = 1;
};

// The twelve frames by bare FFmpeg, files opened inside the time as the
// strip's thumbnail reader opens its own.
double barethumbnails(const std::string& path, const bareconfig& c, const std::vector<int32_t>& frames)
{
    const auto t0 = wall::now();
    std::atomic<size_t> next{0};
    std::atomic<int> decoded{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < c.workers; ++w)
        workers.emplace_back([&] {
            barereader reader(path, c);
            for (size_t i = next++; i < frames.size(); i = next++)
                decoded += reader.decode(frames[i]);
        });
    for (std::thread& t : workers)
        t.join();
    const double took = ms(wall::now() - t0).count();
    return decoded == static_cast<int>(frames.size()) ? took : -1;
}

void thumbnails(const std::string& path, benchneighbours& shell)
{
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const std::vector<bareconfig> configs = {
        {"one_decoder_all_threads", 1, 0, false},
        {"one_decoder_all_threads_skip", 1, 0, true},
        {"decoder_per_core", cores, 1, false},
        {"decoder_per_core_skip", cores, 1, true},
    };
    std::vector<double> ours;
    std::vector<std::vector<double>> bare(configs.size());
    for (int round = 0; round < thumbnailrounds; ++round) {
        ours.push_back(stripthumbnails(path, shell, round));
        for (size_t c = 0; c < configs.size(); ++c)
            bare[c].push_back(barethumbnails(path, configs[c], cueframes(round)));
    }
    const double oursmedian = median(ours);
    double best = 0;
    std::string bestname;
    for (size_t c = 0; c < configs.size(); ++c) {
        const double m = median(bare[c]);
        figure(std::string("thumbnails_bare_") + configs[c].name + "_ms", m);
        if (m > 0 && (best == 0 || m < best)) {
            best = m;
            bestname = configs[c].name;
        }
    }
    figure("thumbnails_twelfth_on_screen_ms", oursmedian);
    figure("thumbnails_best_bare_ms", best);
    figure("thumbnails_ratio_to_best_bare", best > 0 && oursmedian > 0 ? oursmedian / best : 0);
    std::fprintf(stderr, "fastest bare configuration: %s\n", bestname.c_str());
}

// --- refresh while playing -----------------------------------------------------

void refreshwhileplaying(const std::string& path, benchneighbours& shell, timedapplication& app)
{
    auto m = openmovienow(path).opened;
    if (!m)
        return;
    movieplayer player(m);
    shell.current = &player;
    cuestrip& strip = *cuestrip::touch();
    strip.clrstrip();

    std::mutex lock;
    std::vector<int64_t> published;
    movie* raw = m.get();
    m->setpicturehook([&] {
        QImage image;
        int64_t t = 0;
        if (raw->picture(image, t)) {
            std::lock_guard<std::mutex> hold(lock);
            published.push_back(t);
        }
    });
    // The main loop: the movie's idle call and one step of the refresh.
    QTimer loop;
    QObject::connect(&loop, &QTimer::timeout, [&] {
        m->idle();
        if (shell.waitload != 0) {
            --shell.waitload;
            strip.updstripi(shell.waitload);
        }
    });
    loop.start(tickms);

    m->settime(0);
    rununtil([&] { return m->pictureready(); });
    const int64_t d = player.frameduration;
    m->setrate(normalrate);
    const auto played = wall::now();
    // Play a second before the first refresh: what is measured is the refresh.
    rununtil([&] { return wall::now() - played > std::chrono::seconds(1); });
    for (int r = 0; r < refreshes; ++r) {
        const std::vector<int32_t> frames = cueframes(r + 1);
        for (size_t i = 0; i < frames.size(); ++i)
            strip.cuearray[i].frms = frames[i];
        app.measuring = true;
        strip.updstrip();
        rununtil([&] { return shell.waitload == 0 && thumbnailsshown(strip) == 12; });
        app.measuring = false;
        strip.clrstrip();
        const auto pause = wall::now();
        rununtil([&] { return wall::now() - pause > std::chrono::milliseconds(500); });
    }
    const int64_t reached = m->time();
    m->stop();
    m->setpicturehook({});
    loop.stop();

    std::set<int64_t> shown;
    {
        std::lock_guard<std::mutex> hold(lock);
        for (int64_t t : published)
            shown.insert(t / d);
    }
    // The first frame was on screen before play began; the last may still be coming.
    int64_t dropped = 0;
    for (int64_t k = 1; k < reached / d; ++k)
        dropped += shown.count(k) == 0;
    figure("refresh_main_block_max_ms", app.longest);
    figure("refresh_dropped_frames", static_cast<double>(dropped));
    figure("refresh_frames_played", static_cast<double>(reached / d));
    shell.current = nullptr;
}

}  // namespace
}  // namespace vidrex

int main(int argc, char** argv)
{
    using namespace vidrex;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    timedapplication app(argc, argv);

    const std::filesystem::path clips =
        std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) / "clips";
    std::filesystem::create_directories(clips);
    const testclips::clip hd{"strip1080.mp4", 1920, 1080, "25", cliprames,
                             {"-c:v", "libx264", "-preset", "veryfast", "-g", "50", "-keyint_min", "50", "-sc_threshold",
                              "0", "-bf", "3", "-pix_fmt", "yuv420p"}};
    std::fprintf(stderr, "making %s\n", hd.name.c_str());
    const std::string path = testclips::make(clips, hd).string();
    if (path.empty()) {
        std::fprintf(stderr, "ffmpeg could not make %s\n", hd.name.c_str());
        return 1;
    }

    // The strip in two rows along a full-HD main screen, its settings in a
    // folder of its own.
    tempfolder settings;
    setappfolder(settings.path());
    config::initconfig("Vidrex");
    config::putconfig("cuetrip_shape", 2);
    setscreens(std::vector<screeninfo>{{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}}});
    benchneighbours shell;
    cuestrip::setneighbours(&shell);
    cuestrip::touch();

    const std::string only = argc > 1 ? argv[1] : "";
    if (only.empty() || only == "thumbnails") {
        std::fprintf(stderr, "twelve thumbnails at once\n");
        thumbnails(path, shell);
    }
    if (only.empty() || only == "refresh") {
        std::fprintf(stderr, "refresh while playing\n");
        refreshwhileplaying(path, shell, app);
    }
    cuestrip::touch()->close();
    QCoreApplication::sendPostedEvents();
    cuestrip::setneighbours(nullptr);
    config::waitsaved();
    setappfolder({});

    printfigures();
    return 0;
}
