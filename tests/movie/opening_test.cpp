// Opening a movie: on a worker, answered on the main thread, and nothing
// that cannot show its first picture opens.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "movie/ffutil.h"
#include "tests/movie/moviesupport.h"

namespace vidrex {
namespace {

using namespace moviesupport;

// Where the first video packet of a file lies: its first byte and its size.
std::pair<int64_t, int> firstvideopacket(const std::string& path)
{
    ff::format f = ff::openfile(path, ff::nostop);
    int stream = f ? av_find_best_stream(f.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0) : -1;
    ff::packet p = ff::makepacket();
    while (stream >= 0 && av_read_frame(f.get(), p.get()) == 0) {
        if (p->stream_index == stream)
            return {p->pos, p->size};
        av_packet_unref(p.get());
    }
    return {-1, 0};
}

std::ptrdiff_t threadcount()
{
    return std::distance(std::filesystem::directory_iterator("/proc/self/task"), {});
}

// Opens through the worker and pumps the main thread's events until the
// answer comes; nothing when it never came.
std::optional<openedfile> openandwait(const std::string& path)
{
    std::optional<openedfile> answer;
    auto request = openmovie(path, [&](openedfile f) { answer = std::move(f); });
    waitfor([&] { return answer.has_value(); });
    return answer;
}

TEST(Opening, AnswersOnTheMainThreadWithTheMovieAndTheTracksOfOneReading)
{
    std::optional<openedfile> answer;
    bool onmainthread = false;
    auto request = openmovie(theclips().path(withsound()), [&](openedfile f) {
        onmainthread = QThread::currentThread() == QCoreApplication::instance()->thread();
        answer = std::move(f);
    });
    ASSERT_TRUE(waitfor([&] { return answer.has_value(); }));
    EXPECT_TRUE(onmainthread);
    ASSERT_TRUE(answer->opened);
    ASSERT_TRUE(answer->tracks.has_value());
    ASSERT_EQ(answer->tracks->size(), 2u);
    EXPECT_EQ((*answer->tracks)[0].mediatype, "vide");
    EXPECT_EQ((*answer->tracks)[1].mediatype, "soun");
    EXPECT_EQ(answer->opened->tracks().size(), 2u);
    answer->opened->settime(7 * 512);
    EXPECT_TRUE(showsframe(*answer->opened, 7));

    std::optional<openedfile> text = openandwait(writeclip("notes.mov", "cue 1\ncue 2\n"));
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->opened, nullptr);
    EXPECT_FALSE(text->tracks.has_value());
}

// Files that read as movies but whose first picture cannot be decoded: a
// movie that never shows a picture would hold every locate for ever. (An
// image decodes: it opens as a movie of one frame.)
TEST(Opening, AFileWhoseFirstPictureCannotBeDecodedDoesNotOpen)
{
    // Cut at a tenth, inside its first picture: the index at its head lists
    // every frame, the pictures are gone.
    testclips::clip faststart{"faststart.mp4", 256, 144, "25", 40,
                              {"-c:v", "libx264", "-g", "25", "-bf", "3", "-pix_fmt", "yuv420p", "-movflags", "+faststart"}};
    std::string whole = readbytes(theclips().path(faststart));
    ASSERT_FALSE(whole.empty());
    const auto [firstbyte, firstsize] = firstvideopacket(theclips().path(faststart));
    const int64_t cut = int64_t(whole.size()) / 10;
    ASSERT_TRUE(firstbyte < cut && cut < firstbyte + firstsize) << "the cut lies outside the first picture";

    // A header that claims pictures of 16000 by 16000 pixels over small ones.
    std::string avi = readbytes(theclips().path({"raw.avi", 256, 144, "25", 5, {"-c:v", "rawvideo", "-pix_fmt", "yuv420p"}}));
    ASSERT_FALSE(avi.empty());
    auto claim = [&](const char* chunk, size_t offset) {
        size_t at = avi.find(chunk);
        ASSERT_NE(at, std::string::npos) << chunk;
        const uint32_t huge = 16000;
        for (size_t k = 0; k < 2; ++k)
            std::memcpy(&avi[at + 8 + offset + 4 * k], &huge, 4);  // width, then height
    };
    claim("avih", 32);
    claim("strf", 4);

    const std::string paths[] = {
        writeclip("cut.mp4", whole.substr(0, size_t(cut))),
        writeclip("huge.avi", avi),
    };
    for (const std::string& p : paths) {
        EXPECT_EQ(openmovienow(p).opened, nullptr) << p;
        std::optional<openedfile> answer = openandwait(p);
        ASSERT_TRUE(answer.has_value()) << p;
        EXPECT_EQ(answer->opened, nullptr) << p;
    }
    EXPECT_NE(openmovienow(theclips().path(faststart)).opened, nullptr) << "whole, it opens";
}

// A first picture that does not decode in a movie whose later pictures do:
// it opens, as the decoder shows the pictures it can.
TEST(Opening, AMovieWhoseFirstPictureAloneIsMissingOpens)
{
    std::string bytes = readbytes(theclips().path(h264()));
    const auto [firstbyte, firstsize] = firstvideopacket(theclips().path(h264()));
    ASSERT_GT(firstsize, 6);
    // The first picture's packet becomes one filler unit of its size, which
    // decoders pass over: a 4-byte length, the unit's type, filler bytes
    // and the closing bit.
    std::string filler(size_t(firstsize), '\xff');
    const uint32_t length = uint32_t(firstsize - 4);
    for (int k = 0; k < 4; ++k)
        filler[size_t(k)] = char(length >> (24 - 8 * k));
    filler[4] = 0x0c;
    filler.back() = '\x80';
    bytes.replace(size_t(firstbyte), size_t(firstsize), filler);
    std::shared_ptr<movie> m = openmovienow(writeclip("fillerfirst.mp4", bytes)).opened;
    ASSERT_NE(m, nullptr);
    m->settime(30 * 512);
    EXPECT_TRUE(showsframe(*m, 30)) << "the next keyframe range decodes";

    // Before the first picture that decodes there is none to stand in for
    // a frame: it is black, not a later picture under its number.
    m->settime(5 * 512);
    const int brightest = brightnessofshownpicture(*m);
    ASSERT_GE(brightest, 0) << "no picture";
    EXPECT_LT(brightest, 40) << "frame 5 shows the picture of frame " << shownpicture(*m).number;
}

// A FIFO named like a movie blocks whoever opens it until a writer comes,
// in the system call; it is no movie and the answer comes at once.
TEST(Opening, AFifoNamedLikeAMovieDoesNotOpen)
{
    const std::string fifo = (theclips().folder() / "pipe.mov").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
    std::optional<openedfile> answer = openandwait(fifo);
    ASSERT_TRUE(answer.has_value()) << "the opening never answered";
    EXPECT_EQ(answer->opened, nullptr);
    EXPECT_FALSE(answer->tracks.has_value());
}

TEST(Opening, ADroppedRequestIsNeverAnsweredAndLeavesNothingBehind)
{
    const std::string path = theclips().path(h264());
    const auto before = threadcount();
    int answered = 0;
    for (int i = 0; i < 5; ++i)
        auto dropped = openmovie(path, [&](openedfile) { ++answered; });
    waitfor([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(answered, 0);
    EXPECT_TRUE(waitfor([&] { return threadcount() <= before; })) << "threads left: " << threadcount() - before;
}

// Once a reading's stop flag is set every read fails at once, the probe's
// included: a movie that closes, or an opening that is dropped, stops
// reading a stalled share as soon as the read under way returns.
TEST(Opening, AReadingEndsOnceItsStopFlagIsSet)
{
    const std::string path = theclips().path(withsound());
    std::atomic<bool> stop{false};
    ff::format f = ff::openfile(path, stop);
    ASSERT_TRUE(f);
    ff::packet p = ff::makepacket();
    ASSERT_EQ(av_read_frame(f.get(), p.get()), 0);
    av_packet_unref(p.get());
    stop = true;
    // What the probe already holds still comes; nothing more is read.
    int r = 0;
    while ((r = av_read_frame(f.get(), p.get())) == 0)
        av_packet_unref(p.get());
    EXPECT_EQ(r, AVERROR_EXIT) << "read on to the end";
    EXPECT_EQ(ff::openfile(path, stop), nullptr) << "nor does a probe start";
}

// Playback goes on from the reading that opened the movie: from then on the
// reading stops at the movie's flag only. The opening sets its own flag when
// it is dropped, and frees it with itself.
TEST(Opening, AHandedOverReadingStopsAtItsNewOwnersFlag)
{
    const std::string path = theclips().path(withsound());
    auto opening = std::make_unique<std::atomic<bool>>(false);
    ff::format f = ff::openfile(path, *opening);
    ASSERT_TRUE(f);
    std::atomic<bool> movie{false};
    ff::stopat(f.get(), movie);
    *opening = true;

    ff::packet p = ff::makepacket();
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(av_read_frame(f.get(), p.get()), 0) << "packet " << i << " read";
        av_packet_unref(p.get());
    }
    opening.reset();
    ASSERT_EQ(av_read_frame(f.get(), p.get()), 0);
    av_packet_unref(p.get());
    movie = true;
    int r = 0;
    while ((r = av_read_frame(f.get(), p.get())) == 0)
        av_packet_unref(p.get());
    EXPECT_EQ(r, AVERROR_EXIT) << "read on to the end";
}

// A movie's workers sleep on descriptors of their own; without them they
// would never be woken, so the movie does not open at all.
TEST(Opening, AMovieWhoseWorkersGetNoDescriptorDoesNotOpen)
{
    const std::string path = theclips().path(h264());
    // The sanitizers' type checks need descriptors of their own the first
    // time they meet a type: a movie opened and the error met once before,
    // with descriptors to spare. The movie's workers end, and give their
    // descriptors back, on their own.
    const auto before = threadcount();
    ASSERT_TRUE(openmovienow(path).opened);
    ASSERT_TRUE(waitfor([&] { return threadcount() <= before; }));
    EXPECT_FALSE(std::system_error(EMFILE, std::generic_category()).code().message().empty());
    const int lowest = open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(lowest, 0);
    close(lowest);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit tight = saved;
    tight.rlim_cur = rlim_t(lowest) + 1;  // one for the reading of the file, none left for the wake-ups
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    openedfile f = openmovienow(path);
    setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_TRUE(f.tracks.has_value()) << "the file itself was read";
    EXPECT_EQ(f.opened, nullptr);
}

}  // namespace
}  // namespace vidrex
