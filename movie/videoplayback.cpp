#include "movie/videoplayback.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

#include "movie/picturescaler.h"
#include "movie/videodecoder.h"

namespace vidrex {
namespace {

using wall = moviecore::wall;
using sparing = videodecoder::sparing;

// Frames kept either side of a still head, so that single steps find them.
constexpr int64_t stillreach = 3;
// How much play, in real time, the decoder works ahead of the clock.
constexpr double aheadseconds = 0.4;
// The longest a worker sleeps without looking at the clock; a safety net,
// every change of the clock wakes it anyway.
constexpr auto longestsleep = std::chrono::milliseconds(250);
// The longest the decoder leaves the cores to the presenter after a cue.
constexpr auto presenterhead = std::chrono::milliseconds(20);
// Keyframe distance assumed until seeks have measured it.
constexpr int64_t firstgop = 12;
// The share of the decoder's time a moving picture may take before it
// leaves pictures out: the rest absorbs the unevenness of decoding.
constexpr double decodingshare = 0.9;
// Frames a decoder's pace is judged over: frame threads give pictures out
// in bursts.
constexpr double enoughframes = 24;
// Pictures at the start of a motion that say nothing of the decoder's pace:
// its threads are filling up.
constexpr int64_t warmingup = 24;

int directionof(int32_t rate)
{
    return rate > 0 ? 1 : rate < 0 ? -1 : 0;
}

void freepicture(const AVFrame* f)
{
    AVFrame* g = const_cast<AVFrame*>(f);
    av_frame_free(&g);
}

// A black picture, for a frame no picture can be made of.
decodedpicture blackpicture()
{
    AVFrame* f = av_frame_alloc();
    if (!f)
        return nullptr;
    f->format = AV_PIX_FMT_YUV420P;
    f->width = 16;
    f->height = 16;
    f->color_range = AVCOL_RANGE_MPEG;
    if (av_frame_get_buffer(f, 0) < 0) {
        av_frame_free(&f);
        return nullptr;
    }
    std::memset(f->data[0], 16, static_cast<size_t>(f->linesize[0]) * 16);
    std::memset(f->data[1], 128, static_cast<size_t>(f->linesize[1]) * 8);
    std::memset(f->data[2], 128, static_cast<size_t>(f->linesize[2]) * 8);
    return decodedpicture(f, freepicture);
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

// The first frame the head will need that the decoder has not been to: in
// the direction of play, or alternately either side of a still head. A
// frame the decoder went by without keeping its picture counts as done
// while the picture moves, not when it stands. -1 when all are done.
int64_t firstmissing(const framecache& cache, int64_t head, int direction, int64_t reach, int64_t end)
{
    auto missing = [&](int64_t f) {
        return f >= 0 && f < end && !(direction != 0 ? cache.visited(f) : cache.has(f));
    };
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

    void run(openingwork opening)
    {
        // The first picture is shown while the decoder gets ready.
        if (opening.first) {
            keep(opening.firstframe, decodedpicture(opening.first.release(), freepicture));
            core_->notifydecoded();
        }
        // Frame threads multiply the pictures a second that come out, which
        // is what rolling forward to a cue and fast motion need. A codec
        // whose every picture stands alone only ever decodes one for a cue,
        // and that one comes soonest with every thread on it.
        decoder_ = videodecoder::open(core_->layout, std::move(opening.file), core_->stopping, 0, !m_.intraonly);
        if (!decoder_) {
            core_->decodableend = 0;
            core_->notifydecoded();
            return;
        }
        framebytes_ = std::max<size_t>(1, static_cast<size_t>(m_.width) * m_.height * 3 / 2);
        fps_ = m_.frames.empty() ? 25.0 : double(m_.timescale) / double(m_.frames.length(0));
        while (!core_->stopping) {
            const movieclock::line line = core_->clock.read();
            const int64_t end = core_->decodableend;
            const int64_t head = std::min(m_.frames.frameat(line.at(wall::now())), end - 1);
            if (head < 0) {
                core_->decoderwake.wait(std::nullopt);
                continue;
            }
            const int direction = directionof(line.rate);
            const sparing mode = sparingfor(line);
            const int64_t reach = lookahead(line.rate, fps_, gop_, int64_t(core_->cache.budget() / framebytes_));
            reach_ = reach;
            const int64_t want = firstmissing(core_->cache, head, direction, reach, end);
            if (want >= 0 && want != head && direction == 0 && core_->publishedframe() != head &&
                core_->cache.has(head)) {
                // A cue's picture is decoded but not yet scaled for the view:
                // leave the cores to the presenter before fetching neighbours.
                core_->decoderwake.wait(wall::now() + presenterhead);
                continue;
            }
            if (want < 0) {
                core_->decoderwake.wait(nextboundary(line, m_.frames, head));
            } else {
                // Pictures a cue passes on its way that the head will not
                // show; those of a step are kept, to step on with.
                const bool cue = direction > 0 || (direction == 0 && std::abs(want - lasthead_) > stillreach);
                produce(want, mode, cue, line);
            }
            // A still head counts as reached once its picture is in: a cue
            // sent again while under way is still the same cue.
            if (direction != 0 || core_->cache.has(head))
                lasthead_ = head;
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
        core_->cache.trim(head, direction, relevant());
    }

    // How far from the head a picture may still serve: the head's window,
    // a keyframe range back for jogging, and one on, where the decoder may
    // have to go to find the end of its window. The keyframe distance is as
    // the latest seek measured it, so that what a pass keeps is the same
    // whether this pass or an earlier one measured it.
    int64_t relevant() const { return reach_ + gop_ + stillreach; }

    // A new time or a new rate makes the work for the old one worthless.
    bool overtaken(const movieclock::line& line) const
    {
        const movieclock::line now = core_->clock.read();
        return now.generation != line.generation || now.rate != line.rate;
    }

    // What the decoder may leave out to keep up with a moving picture: the
    // lightest sparing under which it covers the frames a second the rate
    // runs through, by what covering a frame has cost it so far under each.
    // Chosen when the motion starts, and made heavier only while it lasts.
    sparing sparingfor(const movieclock::line& line)
    {
        const bool samemotion = line.generation == motion_.generation && line.rate == motion_.rate;
        motion_ = line;
        sparing best = sparing::none;
        if (line.rate != 0 && !m_.intraonly) {
            const double needed = std::abs(double(line.rate)) / normalrate * fps_;
            auto keepsup = [&](sparing s) {
                const cost& c = costs_[int(s)];
                return c.frames < enoughframes || needed * c.busy / c.frames <= decodingshare;
            };
            best = keepsup(sparing::none) ? sparing::none
                 : keepsup(sparing::nonreference) ? sparing::nonreference
                                                   : sparing::nonkey;
        }
        if (!samemotion) {
            motionframes_ = 0;
            core_->cache.forgetpassovers();  // the new motion may want their pictures
        }
        if (!samemotion || best > sparing_)
            sparing_ = best;
        return sparing_;
    }

    // Learns what covering frames costs under a sparing: the time the
    // decoder was busy, seeks included, over the frames it came by. Older
    // experience counts for less, so that the figure follows the machine.
    void notecost(sparing mode, wall::duration busy, int64_t frames)
    {
        cost& c = costs_[int(mode)];
        c.busy += std::chrono::duration<double>(busy).count();
        c.frames += double(frames);
        if (c.frames > 4 * enoughframes) {
            c.busy /= 2;
            c.frames /= 2;
        }
    }

    // A frame the decoder gives up on shows the last picture decoded
    // before it, or black when there is none: it is reached all the same.
    void standin(int64_t frame, const decodedpicture& before)
    {
        if (decodedpicture p = before ? before : blackpicture())
            keep(frame, p);
        core_->notifydecoded();
    }

    // The file ended after the picture of frame `last` came out. Frames
    // whose pictures were left out on the way were in the file all the
    // same: they count as gone by, and the movie ends after them.
    void fileended(int64_t last)
    {
        const int64_t through = std::max({last, decoder_->leftoutthrough(), int64_t(-1)});
        for (int64_t f = last + 1; f <= through; ++f)
            core_->cache.passover(f);
        endsat(through + 1);
    }

    // Frames from `frame` on cannot be decoded: the file ends there.
    void endsat(int64_t frame)
    {
        int64_t end = core_->decodableend;
        while (frame < end && !core_->decodableend.compare_exchange_weak(end, frame)) {
        }
        core_->notifydecoded();
    }

    // Of the frames a moving picture runs through, how far apart those are
    // whose pictures the decoder keeps: close enough that each refresh of
    // the screen finds a picture within a frame of the clock's, no closer.
    int64_t keepevery(int32_t rate) const
    {
        const double refreshes = 1.0 / std::chrono::duration<double>(wall::duration(core_->refreshinterval.load())).count();
        const double framesperrefresh = std::abs(double(rate)) / normalrate * fps_ / refreshes;
        return std::max<int64_t>(1, static_cast<int64_t>(framesperrefresh / 2));
    }

    // Decodes up to `want`, keeping the pictures on the way, until `want`
    // is in the cache, a stand-in is, or the clock has moved on.
    void produce(int64_t want, sparing mode, bool cue, const movieclock::line& line)
    {
        const int64_t position = decoder_->position();
        const int64_t stride = keepevery(line.rate);
        // Played backwards, each seek decodes forward from a keyframe, and
        // `want` comes out last: from further back the fewer seeks stop the
        // decoder's threads, but no further than the pictures between the
        // head and `want` last out, the head will need soon, and half the
        // cache holds.
        const int64_t budgetframes = int64_t(core_->cache.budget() / framebytes_);
        const int64_t headstart = std::abs(headnow().first - want);
        const int64_t from = line.rate < 0 ? want - std::min({headstart, reach_, budgetframes / 2 * stride}) : want;
        // An earlier pass may have left out pictures this one shows.
        const bool seek = decoder_->seekpays(want, gop_) || decoder_->meetsleftout(mode, line.rate < 0 ? from : want);
        const auto started = wall::now();
        if (seek) {
            if (!decoder_->seek(std::max<int64_t>(0, from))) {
                standin(want, nullptr);
                return;
            }
            lastkept_ = -1;
            previous_.reset();
            const int64_t landing = decoder_->position();
            if (landing >= 0 && landing <= from)
                gop_ = std::max(gop_, from - landing + 1);
        }
        // What the pass sets in the decoder holds for this pass alone.
        decoder_->leaveout(mode, cue ? want - stillreach : -1);
        decoder_->endafter(line.rate < 0 ? want : -1);  // played backwards, what lies after it is decoded already

        if (line.rate != 0 && motionframes_ > warmingup)
            notecost(mode, wall::now() - started, 0);

        int64_t last = seek ? -1 : position - 1;
        while (!core_->stopping && !overtaken(line)) {
            if (line.rate != 0) {
                // Motion heavier than the decoder turned out to bear.
                sparing now = sparingfor(line);
                if (now != mode)
                    decoder_->leaveout(mode = now);
            }
            ff::frame decoded;
            int64_t k = -1;
            const auto asked = wall::now();
            if (!decoder_->next(decoded, k)) {
                if (decoder_->exhausted())
                    fileended(last);
                else
                    missed(want, last, mode);
                return;
            }
            if (line.rate != 0 && ++motionframes_ > warmingup)
                notecost(mode, wall::now() - asked, last >= 0 ? k - last : 1);
            for (int64_t f = last + 1; last >= 0 && f < k; ++f)
                core_->cache.passover(f);
            framebytes_ = std::max<size_t>(1, framecache::sizeof_picture(decoded.get()));
            decodedpicture picture(decoded.release(), freepicture);
            if (k > want && !core_->cache.has(want)) {
                if (stride == 1)
                    missed(want, last, mode);
                else
                    core_->cache.passover(want);
            }
            if (k == want || lastkept_ < 0 || std::abs(k - lastkept_) >= stride) {
                keep(k, picture);
                lastkept_ = k;
            } else {
                core_->cache.passover(k);
            }
            core_->notifydecoded();
            previous_ = std::move(picture);
            if (k >= want)
                break;
            last = k;
        }
    }

    // The pass came by `want` without a picture of it, the last picture it
    // gave being of frame `last`. Left out to keep up with the motion, the
    // frames from there on merely count as gone by; a frame the decoder
    // gave up on shows the picture before it.
    void missed(int64_t want, int64_t last, sparing mode)
    {
        if (mode == sparing::none) {
            standin(want, previous_);
            return;
        }
        for (int64_t f = last >= 0 ? last + 1 : want; f <= want; ++f)
            core_->cache.passover(f);
        core_->notifydecoded();
    }

    std::shared_ptr<moviecore> core_;
    const movielayout& m_;
    std::unique_ptr<videodecoder> decoder_;
    int64_t gop_;             // the longest stretch a seek has had to decode
    size_t framebytes_ = 1;   // the size of the last decoded picture
    double fps_ = 25;
    int64_t reach_ = stillreach;   // how far ahead of the head the decoder works
    int64_t lasthead_ = -1;
    int64_t lastkept_ = -1;   // the last frame whose picture was kept since the seek
    decodedpicture previous_; // the last picture decoded since the seek
    movieclock::line motion_;
    sparing sparing_ = sparing::none;
    // What covering frames has cost under each sparing.
    struct cost {
        double busy = 0;    // seconds
        double frames = 0;
    };
    cost costs_[3];
    int64_t motionframes_ = 0;  // pictures since the motion started
};

}  // namespace

void decodeloop(std::shared_ptr<moviecore> core, openingwork opening)
{
    decoderthread(std::move(core)).run(std::move(opening));
}

void presentloop(std::shared_ptr<moviecore> core)
{
    const frameindex& frames = core->layout->frames;
    // Every core on the picture a cue waits for.
    picturescaler scaler(0);
    decodedpicture shown;
    int64_t shownframe = -1;
    uint64_t showngeneration = 0;
    QSize shownsize;
    // When the next moving picture may go out: one screen refresh after
    // the last was due, so that the pictures keep the screen's pace.
    wall::time_point nextslot{};
    // How long making a picture takes, so that a moving picture shows the
    // frame the clock is at when it is out, not when it was begun.
    wall::duration making = std::chrono::milliseconds(2);
    while (!core->stopping) {
        movieclock::line line = core->clock.read();
        const auto now = wall::now();
        const int64_t end = core->decodableend;
        auto held = [&](int64_t f) { return std::min(f, end - 1); };
        const int64_t head = held(frames.frameat(line.at(now)));
        int64_t pick = -1;
        decodedpicture picture;
        if (head >= 0 && line.rate == 0) {
            if ((picture = core->cache.find(head)))
                pick = head;
        } else if (head >= 0) {
            const int64_t due = held(frames.frameat(line.at(now + making)));
            if ((picture = core->cache.find(due))) {
                pick = due;
            } else {
                // Faster than the decoder: the newest picture the clock has
                // passed, never one from before the last change of time.
                int64_t from = line.generation == showngeneration && shownframe >= 0 ? shownframe
                                                                                      : frames.frameat(line.anchor);
                bool behind = line.rate > 0 ? from <= due : from >= due;
                int64_t k = behind ? core->cache.nearestbetween(from, due) : -1;
                if (k >= 0 && k != shownframe && (picture = core->cache.find(k)))
                    pick = k;
            }
        }
        showngeneration = line.generation;
        const QSize size = core->picturesize();
        if (!picture && shown && size != shownsize) {
            picture = shown;
            pick = shownframe;
        }
        if (picture && (pick != shownframe || size != shownsize)) {
            // A moving picture changes no more often than the screen shows
            // it; a still one is the answer to a cue and goes out at once.
            const auto refresh = wall::duration(core->refreshinterval.load());
            if (line.rate != 0 && now < nextslot) {
                core->presenterwake.wait(nextslot);
                continue;
            }
            QImage image = core->spareimage(size);
            if (!scaler.scaleinto(picture.get(), image))
                image = QImage();
            shown = std::move(picture);
            shownframe = pick;
            shownsize = size;
            core->publish(std::move(image), pick);
            nextslot = std::max(nextslot, now) + refresh;
            making = (making * 3 + (wall::now() - now)) / 4;
            continue;  // time went on while scaling: look again before sleeping
        }
        core->presenterwake.wait(nextboundary(line, frames, std::max<int64_t>(head, 0)));
    }
}

}  // namespace vidrex
