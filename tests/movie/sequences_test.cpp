// What a controller sends every day (a cue, a moment of reverse, play; a
// wind, then stop; two cues in quick succession; random deck work), on
// clips whose frames carry their numbers: every picture the movie publishes
// carries the number of the frame it is published as, and every still
// picture is the frame at the time. Each clip runs with the movie's threads
// on one core, where the decoder falls behind and leaves pictures out, and
// on every core.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <sstream>
#include <vector>

#include "movie/movielayout.h"
#include "movie/videodecoder.h"
#include "tests/movie/moviesupport.h"
#include "tests/support/eventloop.h"

namespace vidrex {
namespace {

using namespace moviesupport;

// Large enough that one core falls behind at the fastest rates.
testclips::clip numbered(const std::string& name, int frames, std::vector<std::string> codec)
{
    return {name, 640, 352, "25", frames, std::move(codec)};
}

std::vector<testclips::clip> sequenceclips()
{
    return {
        numbered("seq-h264-gop12.mp4", 300, {"-c:v", "libx264", "-g", "12", "-bf", "3", "-pix_fmt", "yuv420p"}),
        numbered("seq-h264-gop50.mp4", 300, {"-c:v", "libx264", "-g", "50", "-bf", "3", "-pix_fmt", "yuv420p"}),
        numbered("seq-h264-gop250.mp4", 500,
                 {"-c:v", "libx264", "-g", "250", "-sc_threshold", "0", "-bf", "3", "-pix_fmt", "yuv420p"}),
        numbered("seq-hevc.mp4", 300,
                 {"-c:v", "libx265", "-preset", "ultrafast", "-x265-params", "keyint=50:log-level=error", "-pix_fmt",
                  "yuv420p", "-tag:v", "hvc1"}),
        numbered("seq-mpeg2.mov", 300, {"-c:v", "mpeg2video", "-g", "12", "-bf", "2", "-b:v", "4M"}),
    };
}

// A movie under test: its frames' starts, and every picture it publishes
// checked against the number it carries.
class deck {
public:
    explicit deck(std::shared_ptr<movie> m) : m_(std::move(m))
    {
        videosample s;
        for (int64_t t = 0; m_->nextvideosample(t, s); t = s.time + s.duration)
            starts_.push_back(s.time);
        movie* raw = m_.get();
        m_->setpicturehook([this, raw] {
            QImage image;
            int64_t t = 0;
            if (raw->picture(image, t)) {
                const int labelled = frameof(t), pictured = testclips::framenumber(image);
                if (pictured != labelled)
                    wrong_ << " " << labelled << " pictured " << pictured << " (" << step_ << ");";
            }
        });
    }
    ~deck() { m_->setpicturehook({}); }

    int frames() const { return int(starts_.size()); }
    int at() const { return frameof(m_->time()); }
    int frameof(int64_t t) const
    {
        return int(std::upper_bound(starts_.begin(), starts_.end(), t) - starts_.begin()) - 1;
    }
    void cue(int frame)
    {
        note("cue " + std::to_string(frame));
        m_->settime(starts_[std::clamp(frame, 0, frames() - 1)]);
    }
    void run(int32_t rate, int ms)
    {
        note("rate " + std::to_string(rate) + " for " + std::to_string(ms) + " ms");
        m_->setrate(rate);
        runfor(ms);  // the picture hook runs on this thread's event loop
    }
    void stop()
    {
        note("stop");
        m_->stop();
    }
    // The still picture is the frame at the time.
    void still()
    {
        const int at = this->at();
        if (!showsframe(*m_, at))
            wrong_ << " still at " << at << " pictured " << shownpicture(*m_).number << " (" << step_ << ");";
    }
    std::string wrong() const { return wrong_.str(); }

private:
    void note(const std::string& step) { step_ = step; }

    std::shared_ptr<movie> m_;
    std::vector<int64_t> starts_;
    std::string step_ = "open";
    std::ostringstream wrong_;
};

int32_t times(double speed)
{
    return int32_t(speed * normalrate);
}

using sequence = void (*)(deck&, std::mt19937&);

int between(std::mt19937& rng, int low, int high)
{
    return std::uniform_int_distribution<int>(low, high)(rng);
}

// A cue, a moment of reverse, then play; a stop, a cue and steps.
void reverseamoment(deck& d, std::mt19937& rng)
{
    d.cue(between(rng, 60, d.frames() - 60));
    d.still();
    d.run(-normalrate, between(rng, 1, 80));
    d.run(normalrate, between(rng, 0, 200));
    d.stop();
    d.still();
    const int to = between(rng, 0, d.frames() - 1);
    d.cue(to);
    d.still();
    for (int step : {1, 1, -1, -1, -1}) {
        d.cue(d.at() + step);
        d.still();
    }
}

// A wind or a shuttle, then a stop, a cue, play or a jog.
void fastthenslow(deck& d, std::mt19937& rng)
{
    const int32_t speeds[] = {10, 20, 32, 64};
    const int32_t rate = times(speeds[between(rng, 0, 3)]) * (between(rng, 0, 1) ? 1 : -1);
    d.cue(rate > 0 ? between(rng, 0, d.frames() / 3) : between(rng, d.frames() * 2 / 3, d.frames() - 1));
    d.still();
    d.run(rate, between(rng, 100, 400));
    switch (between(rng, 0, 3)) {
    case 0:
        d.stop();
        break;
    case 1:
        d.cue(between(rng, 0, d.frames() - 1));
        d.stop();
        break;
    case 2:
        d.run(normalrate, between(rng, 40, 200));
        d.stop();
        break;
    default:
        d.run(655, between(rng, 40, 200));
        d.stop();
        break;
    }
    d.still();
}

// A cue overtaken 0 to 20 ms later by a cue to a frame just before it.
void twocues(deck& d, std::mt19937& rng)
{
    const int first = between(rng, 40, d.frames() - 1);
    d.cue(first);
    runfor(between(rng, 0, 20));
    d.cue(first - between(rng, 1, 30));
    d.still();
}

// A reverse pass stopped short of its end, then a cue ahead of it taken
// at jog speed.
void reverseovertaken(deck& d, std::mt19937& rng)
{
    d.cue(between(rng, 60, d.frames() - 1));
    d.run(-10 * normalrate, between(rng, 20, 120));
    d.stop();
    d.still();
    d.cue(between(rng, 0, d.frames() - 1));
    d.run(655, between(rng, 20, 100));
    d.stop();
    d.still();
}

// Wound into the end, then cued to the last frames.
void windtotheend(deck& d, std::mt19937& rng)
{
    d.cue(d.frames() - between(rng, 60, 120));
    d.run(times(between(rng, 10, 64)), 400);
    d.stop();
    d.still();
    d.cue(d.frames() - 1);
    d.still();
    d.cue(d.frames() - between(rng, 2, 20));
    d.still();
}

// Cues, steps, rates from 0.01 to 64 times either way, and stops, at
// random; every still picture checked.
void deckwork(deck& d, std::mt19937& rng)
{
    const double speeds[] = {0.01, 0.1, 0.5, 1, 2, 10, 32, 64};
    bool moving = false;
    for (int i = 0; i < 10; ++i) {
        switch (between(rng, 0, 3)) {
        case 0:
            d.cue(between(rng, 0, d.frames() - 1));
            break;
        case 1:
            d.stop();
            moving = false;
            d.cue(d.at() + (between(rng, 0, 1) ? 1 : -1));
            break;
        case 2:
            d.run(times(speeds[between(rng, 0, 7)]) * (between(rng, 0, 1) ? 1 : -1), between(rng, 20, 300));
            moving = true;
            continue;
        default:
            d.stop();
            moving = false;
            break;
        }
        if (!moving)
            d.still();
    }
}

// The number a decoded picture of a numbered clip carries.
int numberof(const AVFrame* f)
{
    QImage luma(f->width, f->height, QImage::Format_Grayscale8);
    for (int y = 0; y < f->height; ++y)
        std::memcpy(luma.scanLine(y), f->data[0] + ptrdiff_t(y) * f->linesize[0], size_t(f->width));
    return testclips::framenumber(luma);
}

// What one pass sets in the decoder (its end, its sparing, the frames a
// cue marks to leave out) ends with that pass: a pass that goes on without
// a seek, which the decoder allows only when it can meet nothing an earlier
// pass left out among the frames it keeps, gets every one of them, each the
// picture of its number; one that seeks lands on exact pictures. A pass
// ended at a frame that does not decode has given up on it.
TEST(Decoder, APassGetsEveryFrameWhateverThePassBeforeSet)
{
    using sparing = videodecoder::sparing;
    const std::string clip = theclips().path(sequenceclips()[1]);
    ASSERT_FALSE(clip.empty());
    // Every picture stands alone, and frame 63's does not decode.
    const std::string damaged = withdamagedframe(
        theclips().path(numbered("seq-mjpeg.mov", 120, {"-c:v", "mjpeg", "-q:v", "3", "-pix_fmt", "yuvj420p"})), 63,
        "seq-mjpeg-damaged.mov");
    ASSERT_FALSE(damaged.empty());
    struct earlierpass {
        const char* what;
        int64_t landing;            // where its seek went
        sparing mode;               // its sparing
        int64_t sparebefore;        // the frame before which a cue left pictures out, or -1
        int64_t end;                // the end set for it, or -1
        int pictures;               // pictures it took before the next pass overtook it
        const std::string& path;
    };
    const earlierpass passes[] = {
        {"a reverse pass's end", 60, sparing::none, -1, 66, 2, clip},
        {"a reverse pass's end, reached", 60, sparing::none, -1, 63, 20, clip},
        {"a reverse pass onto a frame that does not decode", 60, sparing::none, -1, 63, 20, damaged},
        {"a cue's skipping, just begun", 50, sparing::none, 90, -1, 1, clip},
        {"a cue's skipping, under way", 50, sparing::none, 90, -1, 6, clip},
        {"a cue's skipping, nearly done", 50, sparing::none, 90, -1, 30, clip},
        {"key pictures alone", 50, sparing::nonkey, -1, -1, 2, clip},
        {"reference pictures alone", 50, sparing::nonreference, -1, -1, 4, clip},
    };
    // The next pass, as the movie's decoder thread begins one: a cue or
    // play keeps the pictures from `want` on, a reverse pass from further
    // back.
    const int64_t want = 100;
    const std::atomic<bool> stop{false};
    for (const earlierpass& p : passes)
        for (int64_t firstkept : {want, want - 30})
            for (bool seeks : {false, true}) {
                SCOPED_TRACE(std::string(p.what) + (seeks ? ", then a seek" : ", then decoding on") + ", keeping from " +
                             std::to_string(firstkept));
                ff::format file = ff::openfile(p.path, stop);
                ASSERT_TRUE(file);
                auto layout = std::make_shared<const movielayout>(*readlayout(file.get(), p.path));
                auto d = videodecoder::open(layout, std::move(file), stop, 0, true);
                ASSERT_TRUE(d);
                ASSERT_TRUE(d->seek(p.landing));
                d->leaveout(p.mode, p.sparebefore);
                d->endafter(p.end);
                ff::frame picture;
                int64_t k = -1;
                int taken = 0;
                while (taken < p.pictures && d->next(picture, k))
                    ++taken;
                if (taken < p.pictures && p.end >= 0) {
                    EXPECT_FALSE(d->exhausted()) << "reached its end, the pass gave up on what did not come out";
                }
                if (seeks || d->meetsleftout(sparing::none, firstkept) || d->position() < 0) {
                    ASSERT_TRUE(d->seek(firstkept));
                }
                d->leaveout(sparing::none);
                d->endafter(firstkept < want ? want : -1);
                int64_t expected = std::max(firstkept, d->position());
                while (expected <= want) {
                    ASSERT_TRUE(d->next(picture, k)) << "frame " << expected << " never came";
                    ASSERT_EQ(numberof(picture.get()), k);
                    if (k >= firstkept) {
                        ASSERT_EQ(k, expected) << "a frame left out";
                        ++expected;
                    }
                }
            }
}

struct sequencecase {
    const char* name;
    sequence run;
    int rounds;
};

const sequencecase sequences[] = {
    {"ReverseAMoment", reverseamoment, 6},
    {"FastThenSlow", fastthenslow, 8},
    {"TwoCues", twocues, 10},
    {"ReverseOvertaken", reverseovertaken, 8},
    {"WindToTheEnd", windtotheend, 3},
    {"DeckWork", deckwork, 4},
};

struct sequencesparam {
    size_t clip;
    bool onecore;
};

void PrintTo(const sequencesparam& p, std::ostream* out)
{
    *out << sequenceclips()[p.clip].name << (p.onecore ? " on one core" : " on every core");
}

class Sequences : public ::testing::TestWithParam<sequencesparam> {};

TEST_P(Sequences, EveryPicturePublishedAndEveryStillIsTheFrameItIsShownAs)
{
    const testclips::clip c = sequenceclips()[GetParam().clip];
    const std::string path = theclips().path(c);
    ASSERT_FALSE(path.empty()) << c.name;
    auto m = GetParam().onecore ? openononecore(path) : openmovienow(path).opened;
    ASSERT_TRUE(m);
    deck d(m);
    ASSERT_EQ(d.frames(), c.frames);
    std::mt19937 rng(20261217 + unsigned(GetParam().clip));
    for (const sequencecase& s : sequences)
        for (int round = 0; round < s.rounds; ++round) {
            s.run(d, rng);
            EXPECT_EQ(d.wrong(), "") << s.name << ", round " << round;
            if (!d.wrong().empty())
                return;
        }
}

INSTANTIATE_TEST_SUITE_P(Clips, Sequences,
                         ::testing::Values(sequencesparam{0, true}, sequencesparam{0, false}, sequencesparam{1, true},
                                           sequencesparam{1, false}, sequencesparam{2, true}, sequencesparam{2, false},
                                           sequencesparam{3, true}, sequencesparam{3, false}, sequencesparam{4, true},
                                           sequencesparam{4, false}),
                         [](const auto& info) {
                             std::string name = sequenceclips()[info.param.clip].name.substr(4);
                             name = name.substr(0, name.find('.'));
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name + (info.param.onecore ? "OnOneCore" : "OnEveryCore");
                         });

}  // namespace
}  // namespace vidrex
