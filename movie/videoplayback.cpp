#include "movie/videoplayback.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "movie/picturescaler.h"
#include "movie/videodecoder.h"

namespace vidrex {
namespace {

using wall = moviecore::wall;

// Frames kept either side of a still head, so that single steps find them.
constexpr int64_t stillreach = 3;
// How much play, in real time, the decoder works ahead of the clock.
constexpr double aheadseconds = 0.4;
// The longest a worker sleeps without looking at the clock; a safety net,
// every change of the clock wakes it anyway.
constexpr auto longestsleep = std::chrono::milliseconds(250);
// The longest the decoder leaves the cores to the presenter after a cue.
constexpr auto presenterhead = std::chrono::milliseconds(20);
// A pause after a failed seek, so that a broken file does not spin a core.
constexpr auto failurepause = std::chrono::milliseconds(20);
// Keyframe distance assumed until seeks have measured it.
constexpr int64_t firstgop = 12;

int directionof(int32_t rate)
{
    return rate > 0 ? 1 : rate < 0 ? -1 : 0;
}

void freepicture(const AVFrame* f)
{
    AVFrame* g = const_cast<AVFrame*>(f);
    av_frame_free(&g);
}

// When the clock's line leaves frame `head` in its direction of travel.
std::optional<wall::time_point> nextboundary(const movieclock::line& line, const frameindex& frames, int64_t head)
{
    std::optional<wall::time_point> at;
    if (line.rate > 0 && head + 1 < frames.count())
        at = line.when(frames.start(head + 1));
    else if (line.rate < 0 && head > 0)
        at = line.when(frames.start(head) - 1);
    auto latest = wall::now() + longestsleep;
    return at ? std::min(*at, latest) : latest;
}

// The first frame the head will need that is not decoded: in the direction
// of play, or alternately either side of a still head. -1 when all are there.
int64_t firstmissing(const framecache& cache, int64_t head, int direction, int64_t reach, int64_t end)
{
    auto missing = [&](int64_t f) { return f >= 0 && f < end && !cache.has(f); };
    if (missing(head))
        return head;
    for (int64_t i = 1; i <= reach; ++i) {
        if (direction != 0) {
            if (missing(head + direction * i))
                return head + direction * i;
        } else {
            if (missing(head + i))
                return head + i;
            if (missing(head - i))
                return head - i;
        }
    }
    return -1;
}

// How far ahead of the head, in frames, the decoder keeps pictures at a
// given rate: a playing window in the direction of play, a few frames
// either side when still.
int64_t lookahead(int32_t rate, double framespersecond, int64_t gop, int64_t budgetframes)
{
    int64_t limit = std::max<int64_t>(2, budgetframes * 3 / 4);
    if (rate == 0)
        return std::min(stillreach, limit);
    double speed = std::abs(double(rate)) / normalrate;
    int64_t n = static_cast<int64_t>(std::ceil(speed * framespersecond * aheadseconds));
    if (rate < 0)
        n = std::max(n, 2 * gop);  // the keyframe range before decodes while this one plays
    return std::clamp<int64_t>(n, 2, limit);
}

class decoderthread {
public:
    explicit decoderthread(std::shared_ptr<moviecore> core)
        : core_(std::move(core)), m_(*core_->layout), gop_(m_.intraonly ? 1 : firstgop)
    {
    }

    void run()
    {
        ff::asbackgroundthread();
        decoder_ = videodecoder::open(core_->layout, ff::openfile(m_.path, core_->stopping), 0);
        if (!decoder_) {
            core_->decodableend = 0;
            core_->notifydecoded();
            return;
        }
        framebytes_ = std::max<size_t>(1, static_cast<size_t>(m_.width) * m_.height * 3 / 2);
        const double fps = m_.frames.empty() ? 25.0 : double(m_.timescale) / double(m_.frames.length(0));
        while (!core_->stopping) {
            movieclock::line line = core_->clock.read();
            const int64_t end = core_->decodableend;
            const int64_t head = std::min(m_.frames.frameat(line.at(wall::now())), end - 1);
            if (head < 0) {
                core_->decoderwake.wait(std::nullopt);
                continue;
            }
            const int direction = directionof(line.rate);
            const int64_t reach = lookahead(line.rate, fps, gop_, int64_t(core_->cache.budget() / framebytes_));
            // What the head can still use: its window, and a keyframe range
            // back for jogging.
            relevant_ = std::max(reach, gop_) + stillreach;
            const int64_t want = firstmissing(core_->cache, head, direction, reach, end);
            if (want >= 0 && want != head && direction == 0 && core_->publishedframe() != head &&
                core_->cache.has(head)) {
                // A cue's picture is decoded but not yet scaled for the view:
                // leave the cores to the presenter before fetching neighbours.
                core_->decoderwake.wait(wall::now() + presenterhead);
                continue;
            }
            if (want < 0 || !produce(want)) {
                core_->decoderwake.wait(nextboundary(line, m_.frames, head));
            }
        }
    }

private:
    // The head and direction the cache weighs pictures by, as of now.
    std::pair<int64_t, int> headnow() const
    {
        movieclock::line line = core_->clock.read();
        return {m_.frames.frameat(line.at(wall::now())), directionof(line.rate)};
    }

    void keep(int64_t frame, const decodedpicture& picture)
    {
        auto [head, direction] = headnow();
        core_->cache.put(frame, picture, head, direction);
        core_->cache.trim(head, direction, relevant_);
    }

    // Decodes up to `want`, keeping every picture on the way. True when
    // `want` is now in the cache.
    bool produce(int64_t want)
    {
        const int64_t position = decoder_->position();
        // Walking costs a picture per frame; a seek costs about a keyframe range.
        const int64_t walklimit = gop_;
        if (position < 0 || position > want || want - position > walklimit) {
            if (!decoder_->seek(want)) {
                std::this_thread::sleep_for(failurepause);
                return false;
            }
            int64_t landing = decoder_->position();
            if (landing >= 0 && landing <= want)
                gop_ = std::max(gop_, want - landing + 1);
        }
        decodedpicture previous;
        int64_t last = -1;
        while (!core_->stopping) {
            ff::frame decoded;
            int64_t k = -1;
            if (!decoder_->next(decoded, k)) {
                // The file ends before `want`: nothing from here on can be shown.
                int64_t reached = last >= 0 ? last + 1 : want;
                int64_t end = core_->decodableend;
                while (reached < end && !core_->decodableend.compare_exchange_weak(end, reached)) {
                }
                core_->notifydecoded();
                return false;
            }
            framebytes_ = std::max<size_t>(1, framecache::sizeof_picture(decoded.get()));
            decodedpicture picture(decoded.release(), freepicture);
            if (k > want && !core_->cache.has(want))
                keep(want, previous ? previous : picture);  // the stream lacks it: hold the picture before
            keep(k, picture);
            core_->notifydecoded();
            if (k >= want)
                break;
            last = k;
            previous = std::move(picture);
        }
        return core_->cache.has(want);
    }

    std::shared_ptr<moviecore> core_;
    const movielayout& m_;
    std::unique_ptr<videodecoder> decoder_;
    int64_t gop_;             // the longest stretch a seek has had to decode
    size_t framebytes_ = 1;   // the size of the last decoded picture
    int64_t relevant_ = firstgop;  // frames farther from the head than this are let go
};

}  // namespace

void decodeloop(std::shared_ptr<moviecore> core)
{
    decoderthread(std::move(core)).run();
}

void presentloop(std::shared_ptr<moviecore> core)
{
    ff::asbackgroundthread();
    const frameindex& frames = core->layout->frames;
    picturescaler scaler;
    decodedpicture shown;
    int64_t shownframe = -1;
    uint64_t showngeneration = 0;
    QSize shownsize;
    while (!core->stopping) {
        movieclock::line line = core->clock.read();
        const int64_t end = core->decodableend;
        const int64_t head = std::min(frames.frameat(line.at(wall::now())), end - 1);
        int64_t pick = -1;
        decodedpicture picture;
        if (head >= 0 && (picture = core->cache.find(head))) {
            pick = head;
        } else if (head >= 0 && line.rate != 0) {
            // Faster than the decoder: the newest picture the clock has passed,
            // never one from before the last change of time.
            int64_t from = line.generation == showngeneration && shownframe >= 0 ? shownframe
                                                                                  : frames.frameat(line.anchor);
            bool behind = line.rate > 0 ? from <= head : from >= head;
            int64_t k = behind ? core->cache.nearestbetween(from, head) : -1;
            if (k >= 0 && k != shownframe && (picture = core->cache.find(k)))
                pick = k;
        }
        showngeneration = line.generation;
        const QSize size = core->picturesize();
        if (!picture && shown && size != shownsize) {
            picture = shown;
            pick = shownframe;
        }
        if (picture && (pick != shownframe || size != shownsize)) {
            QImage image = core->spareimage(size);
            if (!scaler.scaleinto(picture.get(), image))
                image = QImage();
            shown = std::move(picture);
            shownframe = pick;
            shownsize = size;
            core->publish(std::move(image), pick);
            continue;  // time went on while scaling: look again before sleeping
        }
        core->presenterwake.wait(nextboundary(line, frames, std::max<int64_t>(head, 0)));
    }
}

}  // namespace vidrex
