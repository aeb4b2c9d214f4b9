// The cue file: where it lies beside the movie, the exact text it holds,
// how forgiving its reading is, and that a write never leaves half a file
// nor loses the cues without the operator knowing.
#include "app/tcfile.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "platform/messages.h"
#include "platform/textfiles.h"
#include "tests/support/tempfolder.h"
#include "tests/support/filebytes.h"

namespace vidrex {
namespace {

// Delivers what the writing worker posted to the main thread.
void settle()
{
    tcfile::waitwritten();
    QCoreApplication::sendPostedEvents();
}

cuearraytype cues(std::initializer_list<std::pair<size_t, int32_t>> set)
{
    cuearraytype a;
    for (auto [slot, frame] : set)
        a[slot].frms = frame;
    return a;
}

class CueFile : public testing::Test {
protected:
    ~CueFile() override
    {
        tcfile::setwriter({});
        settle();
    }
    std::filesystem::path movie(const std::string& name) const { return dir.path() / name; }

    tempfolder dir;
    messagerecorder messages;
};

// --- the path ------------------------------------------------------------

TEST(CuePath, ReplacesAShortExtensionOrTheLastFourCharactersOfTheName)
{
    const std::filesystem::path folder = "/films/reel.2";
    struct row {
        const char* movie;
        const char* cuefile;
    } rows[] = {
        {"clip.mov", "clip.tc"},
        {"clip.MOV", "clip.tc"},
        {"clip.mpg", "clip.tc"},
        {"clip.m2", "clip.tc"},
        {"clip.m", "clip.tc"},
        {"take.2.mov", "take.2.tc"},
        // Stored files rely on these two.
        {"clip.mpeg", "clip..tc"},
        {"clipfile", "clip.tc"},
        {"abcd", ".tc"},
        {"x.tc", "x.tc"},
        // Too short to lose four characters: the whole name stays.
        {"abc", "abc.tc"},
        {"ab", "ab.tc"},
        {"a", "a.tc"},
        {"a.b", "a.tc"},
        // Characters, not bytes: "é" is one.
        {"film\xc3\xa9", "f.tc"},
        {"cl\xc3\xa9.mov", "cl\xc3\xa9.tc"},
    };
    for (const row& r : rows) {
        const std::filesystem::path cue = tcfile::cuepath(folder / r.movie);
        EXPECT_EQ(cue.filename().string(), r.cuefile) << r.movie;
        EXPECT_EQ(cue.parent_path(), folder) << r.movie << ": always beside the movie";
    }
}

// Cut from the whole path, a short name would lose the end of its folder's
// name and put the cue file in the folder above: "/films/reel.2/ab" would
// give "/films/reel.tc".
TEST(CuePath, AShortNameNeverReachesIntoTheFolder)
{
    EXPECT_EQ(tcfile::cuepath("/films/reel.2/ab"), "/films/reel.2/ab.tc");
    EXPECT_EQ(tcfile::cuepath("/films/a.b/c"), "/films/a.b/c.tc");
}

// --- the format ----------------------------------------------------------

TEST_F(CueFile, WritesTheExactFormat)
{
    const cuearraytype a = cues({{3, 125}, {256, 7}});
    tcfile::write(movie("clip.mov"), {90000, 0, -1, -1}, a);
    ASSERT_TRUE(tcfile::waitwritten());

    std::string expected = "90000\t0\n-1\t-1\n";
    for (size_t i = 0; i < a.size(); ++i)
        expected += std::to_string(a[i].frms) + "\n";
    EXPECT_EQ(readbytes(movie("clip.tc")), expected);
    EXPECT_EQ(readlines(movie("clip.tc"))->size(), 259u);
}

TEST_F(CueFile, ReadsBackWhatItWrote)
{
    const cuearraytype written = cues({{0, 0}, {1, 250}, {17, 123456}, {255, 2147483647}, {256, 99}});
    const tcfile::setup s{-5, 1234, 10, 2000};
    tcfile::write(movie("clip.mov"), s, written);

    cuearraytype read = cues({{40, 1}});
    const auto got = tcfile::read(movie("clip.mpg"), read);  // the same cue file
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->tczero, -5);
    EXPECT_EQ(got->frmoffset, 1234);
    EXPECT_EQ(got->inpoint, 10);
    EXPECT_EQ(got->outpoint, 2000);
    for (size_t i = 0; i < read.size(); ++i)
        EXPECT_EQ(read[i].frms, written[i].frms) << "slot " << i;
}

TEST_F(CueFile, ReadsWhatOtherWritersAndShortFilesHold)
{
    struct row {
        const char* name;
        std::string bytes;
        tcfile::setup setup;
        std::vector<int32_t> firstcues;  // the rest are empty
    } rows[] = {
        {"CRLF", "1\t2\r\n3\t4\r\n5\r\n6\r\n", {1, 2, 3, 4}, {5, 6}},
        {"CR", "1\t2\r3\t4\r5\r6\r", {1, 2, 3, 4}, {5, 6}},
        {"no final line end", "1\t2\n3\t4\n5\n6", {1, 2, 3, 4}, {5, 6}},
        {"preset and points only", "90000\t250\n-1\t-1\n", {90000, 250, -1, -1}, {}},
        {"empty", "", {0, 0, 0, 0}, {}},
        {"a single value on line 1", "100\n", {0, 100, 0, 0}, {}},
        {"blank cue lines", "0\t0\n0\t0\n\n7\n\r\n", {0, 0, 0, 0}, {0, 7, 0}},
        {"text", "12ab\t x\n1.9\t-3e2\nfoo\n-12junk\n", {12, 0, 1, -3}, {0, -12}},
        {"values past the Int32 range", "99999999999\t-99999999999\n0\t0\n", {2147483647, -2147483647 - 1, 0, 0}, {}},
    };
    for (const row& r : rows) {
        writebytes(movie("clip.tc"), r.bytes);
        cuearraytype read = cues({{0, 11}, {100, 11}, {256, 11}});
        const auto got = tcfile::read(movie("clip.mov"), read);
        ASSERT_TRUE(got.has_value()) << r.name;
        EXPECT_EQ(got->tczero, r.setup.tczero) << r.name;
        EXPECT_EQ(got->frmoffset, r.setup.frmoffset) << r.name;
        EXPECT_EQ(got->inpoint, r.setup.inpoint) << r.name;
        EXPECT_EQ(got->outpoint, r.setup.outpoint) << r.name;
        for (size_t i = 0; i < read.size(); ++i) {
            const int32_t expected = i < r.firstcues.size() ? r.firstcues[i] : -1;
            ASSERT_EQ(read[i].frms, expected) << r.name << ", slot " << i;
        }
    }
}

TEST_F(CueFile, LinesPastTheLastSlotAreIgnored)
{
    std::string bytes = "0\t0\n0\t0\n";
    for (int i = 0; i < 300; ++i)
        bytes += std::to_string(i) + "\n";
    writebytes(movie("clip.tc"), bytes);
    cuearraytype read;
    ASSERT_TRUE(tcfile::read(movie("clip.mov"), read));
    EXPECT_EQ(read.front().frms, 0);
    EXPECT_EQ(read.back().frms, 256);
}

TEST_F(CueFile, WithoutACueFileEveryCueIsEmptyAndNothingIsAnswered)
{
    cuearraytype read = cues({{0, 5}, {256, 5}});
    EXPECT_FALSE(tcfile::read(movie("new.mov"), read));
    for (const dkpic& c : read)
        ASSERT_EQ(c.frms, -1);

    std::filesystem::create_directory(movie("folder.tc"));
    read = cues({{0, 5}});
    EXPECT_FALSE(tcfile::read(movie("folder.mov"), read)) << "a folder of the name is no cue file";
    EXPECT_EQ(read[0].frms, -1);
}

// --- the faults --------------------------------------------------------------

// The bytes this process has read so far, from any file.
uint64_t bytesread()
{
    std::ifstream io("/proc/self/io");
    std::string field;
    uint64_t value = 0;
    while (io >> field >> value)
        if (field == "rchar:")
            return value;
    ADD_FAILURE() << "no rchar in /proc/self/io";
    return 0;
}

// Whatever follows the lines a cue file can hold is never read: a file
// of the full format at its longest, then a tail far larger than any cue
// file, reads right at the cost of its lines alone.
TEST_F(CueFile, AHugeFileIsReadNoFurtherThanItsCueLines)
{
    cuearraytype longest;
    for (dkpic& cue : longest)
        cue.frms = -2147483647 - 1;
    std::string bytes;
    for (const std::string& line : tcfile::format({-2147483647 - 1, -2147483647 - 1, -2147483647 - 1, -2147483647 - 1}, longest))
        bytes += line + "\r\n";
    writebytes(movie("clip.tc"), bytes);
    constexpr uintmax_t tail = 64u << 20;
    std::filesystem::resize_file(movie("clip.tc"), bytes.size() + tail);  // sparse: zeros

    cuearraytype read;
    const uint64_t before = bytesread();
    const auto got = tcfile::read(movie("clip.mov"), read);
    const uint64_t cost = bytesread() - before;
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->outpoint, -2147483647 - 1);
    EXPECT_EQ(read.back().frms, -2147483647 - 1);
    EXPECT_LT(cost, bytes.size() + 65536) << "read " << cost << " bytes of a file of " << bytes.size() + tail;
}

// A FIFO or a device at the cue path is no cue file: the reading neither
// waits for a writer nor reads what a device hands out. Should the reading
// wait on the FIFO all the same, a writer comes after ten seconds and the
// test fails instead of hanging.
TEST_F(CueFile, AFifoOrADeviceIsNoCueFile)
{
    struct fixture {
        const char* what;
        void (*make)(const std::filesystem::path& file);
    };
    const fixture fixtures[] = {
        {"a FIFO", [](const std::filesystem::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }},
        {"an endless device", [](const std::filesystem::path& f) { std::filesystem::create_symlink("/dev/zero", f); }},
        {"an empty device", [](const std::filesystem::path& f) { std::filesystem::create_symlink("/dev/null", f); }},
    };
    for (const fixture& x : fixtures) {
        SCOPED_TRACE(x.what);
        std::filesystem::remove(movie("clip.tc"));
        x.make(movie("clip.tc"));
        std::promise<void> returned;
        std::thread release([&, done = returned.get_future()] {
            if (done.wait_for(std::chrono::seconds(10)) == std::future_status::ready)
                return;
            const int fd = ::open(movie("clip.tc").c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        });
        cuearraytype read = cues({{0, 9}});
        const auto got = tcfile::read(movie("clip.mov"), read);
        returned.set_value();
        release.join();
        EXPECT_FALSE(got.has_value());
        EXPECT_EQ(read[0].frms, -1);
    }
}

// Every cue file name the path rule yields up to the longest a folder
// holds is written and read: the writing needs no longer name of its own.
TEST_F(CueFile, TheLongestNamesHaveTheirCues)
{
    std::string cjk;
    for (int i = 0; i < 83; ++i)
        cjk += "\xe5\x90\x8d";  // one character of three bytes
    for (const std::string& name : {std::string(251, 'm') + ".mov", cjk + ".mov", std::string(255, 'm')}) {
        SCOPED_TRACE(name.size());
        tcfile::write(movie(name), {0, 0, 10, 20}, cues({{0, 100}}));
        settle();
        EXPECT_TRUE(messages.shown.empty());
        cuearraytype read;
        const auto got = tcfile::read(movie(name), read);
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(got->outpoint, 20);
        EXPECT_EQ(read[0].frms, 100);
    }
}


// A movie named "x.tc" is its own cue file's path: writing would replace
// the movie with cue lines, and reading would take the movie for cues.
TEST_F(CueFile, NeverWritesOverTheMovieNorReadsItAsCues)
{
    const std::string moviebytes = "1\t2\n3\t4\n5\n";  // a movie that happens to look like cues
    writebytes(movie("x.tc"), moviebytes);
    tcfile::write(movie("x.tc"), {1, 2, 3, 4}, cues({{0, 9}}));
    settle();
    EXPECT_EQ(readbytes(movie("x.tc")), moviebytes);
    EXPECT_EQ(messages.shown, std::vector<std::string>{tcfile::notsavedtext});

    cuearraytype read = cues({{0, 9}});
    EXPECT_FALSE(tcfile::read(movie("x.tc"), read));
    EXPECT_EQ(read[0].frms, -1);
}

// A crash or a full disk between writing and renaming leaves the old file
// whole; the operator hears of it once for the movie, and again for the
// next movie opened.
TEST_F(CueFile, AFailedWriteLeavesTheOldFileAndIsToldOncePerMovie)
{
    tcfile::write(movie("clip.mov"), {0, 0, -1, -1}, cues({{0, 100}}));
    ASSERT_TRUE(tcfile::waitwritten());
    const std::string before = readbytes(movie("clip.tc"));

    tcfile::setwriter([](const std::filesystem::path& file, const std::vector<std::string>& lines) {
        return writelines(file, lines, [] { return false; });
    });
    tcfile::write(movie("clip.mov"), {0, 0, -1, -1}, cues({{0, 200}}));
    tcfile::write(movie("clip.mov"), {0, 0, -1, -1}, cues({{0, 300}}));
    settle();
    EXPECT_EQ(readbytes(movie("clip.tc")), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1)
        << "no temporary file left behind";
    EXPECT_EQ(messages.shown, std::vector<std::string>{tcfile::notsavedtext});

    cuearraytype next;
    tcfile::read(movie("other.mov"), next);
    tcfile::write(movie("other.mov"), {0, 0, -1, -1}, next);
    settle();
    EXPECT_EQ(messages.shown.size(), 2u);
}

// A movie reopened at once finds the cue just marked, although the write
// runs on a worker.
TEST_F(CueFile, AReadWaitsForTheWritesAskedFor)
{
    tcfile::setwriter([](const std::filesystem::path& file, const std::vector<std::string>& lines) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return writelines(file, lines);
    });
    tcfile::write(movie("clip.mov"), {0, 0, -1, -1}, cues({{5, 500}}));
    cuearraytype read;
    ASSERT_TRUE(tcfile::read(movie("clip.mov"), read));
    EXPECT_EQ(read[5].frms, 500);
}

}  // namespace
}  // namespace vidrex
