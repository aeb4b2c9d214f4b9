#include "common/config.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <tuple>

#include "platform/appfolder.h"
#include "platform/textfiles.h"
#include "tests/support/tempfolder.h"

namespace vidrex {
namespace {

using namespace config;

// Each test gets an empty application folder and a freshly loaded store.
// What a test reads of the file, it reads once the saves asked for are made.
class Config : public testing::Test {
protected:
    void SetUp() override { setappfolder(dir.path()); }
    void TearDown() override
    {
        waitsaved();
        setsavewriter({});
        setappfolder({});
    }

    std::filesystem::path file() const { return dir.path() / "Vidrex.ini"; }
    void writefile(const std::vector<std::string>& lines) { ASSERT_TRUE(writelines(file(), lines)); }
    std::vector<std::string> filelines() const
    {
        waitsaved();
        return readlines(file()).value_or(std::vector<std::string>{});
    }
    bool fileexists() const
    {
        waitsaved();
        return std::filesystem::exists(file());
    }
    // Counts rewrites by removing the file: a save creates it again.
    bool savedsincecleared() const { return fileexists(); }
    void clearfile()
    {
        waitsaved();
        std::filesystem::remove(file());
    }

    tempfolder dir;
};

struct fakewindow : windowgeometry {
    int l = 10, t = 20, w = 300, h = 200;
    int left() const override { return l; }
    int top() const override { return t; }
    int width() const override { return w; }
    int height() const override { return h; }
    void setleft(int x) override { l = x; }
    void settop(int y) override { t = y; }
    void setwidth(int x) override { w = x; }
    void setheight(int y) override { h = y; }
};

TEST_F(Config, FirstStartWithoutFileAnswersDefaults)
{
    initconfig("Vidrex");
    EXPECT_EQ(getint("windspeed"), -1);
    EXPECT_FALSE(cfound);
    EXPECT_EQ(getint0("windspeed"), 0);
    EXPECT_EQ(getstring("windspeed"), "");
    EXPECT_FALSE(getbool("pozrq"));
    EXPECT_EQ(getfont("basefont"), "Tahoma");
    EXPECT_FALSE(fileexists()) << "nothing is written until a value changes";
}

TEST_F(Config, FileHoldsExactly256LinesKeyThenValue)
{
    initconfig("Vidrex");
    putconfig("voffset", -1);
    putconfig("windspeed", 4);
    auto lines = filelines();
    ASSERT_EQ(lines.size(), 256u);
    EXPECT_EQ(lines[0], "voffset");
    EXPECT_EQ(lines[1], "-1");
    EXPECT_EQ(lines[2], "windspeed");
    EXPECT_EQ(lines[3], "4");
    for (size_t i = 4; i < 256; ++i)
        EXPECT_EQ(lines[i], "");

    initconfig("Vidrex");
    EXPECT_EQ(getint("windspeed"), 4);
    EXPECT_TRUE(cfound);
}

TEST_F(Config, KeysIgnoreCaseAndTakeTheLastSpelling)
{
    writefile({"pozrq", "false"});
    initconfig("Vidrex");
    putbool("Pozrq", true);
    auto lines = filelines();
    EXPECT_EQ(lines[0], "Pozrq");
    EXPECT_EQ(lines[1], "true");
    EXPECT_TRUE(getbool("POZRQ"));
}

// File and device names differ by letter case alone: such a value is a new
// one, stored as given and kept from run to run. Only the very same text is
// no change.
TEST_F(Config, ValueDifferingOnlyInCaseIsWritten)
{
    initconfig("Vidrex");
    putconfig("file0", "/movies/A.mov");
    clearfile();
    putconfig("file0", "/movies/a.mov");
    EXPECT_TRUE(savedsincecleared());
    EXPECT_EQ(getstring("file0"), "/movies/a.mov");
    initconfig("Vidrex");
    EXPECT_EQ(getstring("file0"), "/movies/a.mov");

    clearfile();
    putconfig("file0", "/movies/a.mov");
    EXPECT_FALSE(savedsincecleared()) << "the same value twice writes once";
    putconfig("flag", "TRUE");
    EXPECT_TRUE(getbool("flag")) << "a boolean reads in any case";
}

TEST_F(Config, GettersReadLeadingNumbersAndStrictBooleans)
{
    writefile({"a", "abc", "b", "12px", "c", "1", "d", "", "e", "-7"});
    initconfig("Vidrex");
    EXPECT_EQ(getint("a"), 0);
    EXPECT_TRUE(cfound);
    EXPECT_EQ(getint("b"), 12);
    EXPECT_FALSE(getbool("c")) << "only the text true is true";
    EXPECT_EQ(getfont("d"), "Tahoma") << "an empty value reads as the default font";
    EXPECT_EQ(getint("e"), -7);
    EXPECT_EQ(getint("missing"), -1);
    EXPECT_FALSE(cfound);
}

TEST_F(Config, LinesPast256AreIgnoredAndShortFilesFilledOut)
{
    std::vector<std::string> lines(300, "x");
    lines[0] = "k";
    lines[1] = "v";
    writefile(lines);
    initconfig("Vidrex");
    putconfig("k", "changed");
    EXPECT_EQ(filelines().size(), 256u);

    writefile({"k", "v"});
    initconfig("Vidrex");
    putconfig("k", "other");
    EXPECT_EQ(filelines().size(), 256u);
}

TEST_F(Config, FirstEmptyKeyEndsLookupsButLaterPairsAreKept)
{
    writefile({"a", "1", "", "stale", "hidden", "2"});
    initconfig("Vidrex");
    EXPECT_EQ(getint("hidden"), -1) << "pairs after an empty key are invisible";
    putconfig("new", "stale");
    EXPECT_FALSE(fileexists() && filelines()[2] == "new") << "same value as line 3: no write";
    putconfig("new", "fresh");
    auto lines = filelines();
    EXPECT_EQ(lines[2], "new");
    EXPECT_EQ(lines[3], "fresh");
    EXPECT_EQ(lines[4], "hidden") << "written back unchanged";
    EXPECT_EQ(lines[5], "2");
}

TEST_F(Config, NewKeyWithEmptyValueWaitsForTheNextWrite)
{
    initconfig("Vidrex");
    putconfig("empty", "");
    EXPECT_FALSE(fileexists());
    putconfig("other", 1);
    auto lines = filelines();
    EXPECT_EQ(lines[0], "empty");
    EXPECT_EQ(lines[2], "other");
}

TEST_F(Config, LineEndsInKeyOrValueAreRefused)
{
    initconfig("Vidrex");
    putconfig("file0", "/movies/a.mov");
    clearfile();
    for (const char* bad : {"/movies/evil\n.mov", "x\ry", "\r\n"}) {
        putconfig("file0", bad);
        putconfig(std::string("key") + bad, "value");
    }
    EXPECT_FALSE(savedsincecleared());
    EXPECT_EQ(getstring("file0"), "/movies/a.mov");
    EXPECT_EQ(findconfig("file0"), 0);
    EXPECT_EQ(findconfig("anything"), 1) << "no pair was taken by a refused key";
}

TEST_F(Config, FullTableStoresNoNewKey)
{
    initconfig("Vidrex");
    for (int k = 0; k < pairs; ++k)
        parray[2 * k] = "key" + std::to_string(k);
    putconfig("key5", "kept");
    EXPECT_EQ(getstring("key5"), "kept") << "existing keys still change";
    clearfile();
    putconfig("extra", "lost");
    EXPECT_FALSE(savedsincecleared());
    EXPECT_EQ(findconfig("extra"), -1);
    EXPECT_EQ(getstring("extra"), "");
    EXPECT_EQ(getint("extra"), -1);
}

TEST_F(Config, FailedSaveKeepsTheOldFileAndTheChange)
{
    initconfig("Vidrex");
    putconfig("windspeed", 4);
    auto before = filelines();
    // A save into a folder that does not exist fails like a full disk.
    filename = "no-such-folder/Vidrex.ini";
    putconfig("windspeed", 6);
    filename = "Vidrex.ini";
    EXPECT_FALSE(waitsaved());
    EXPECT_EQ(filelines(), before) << "a failed save leaves the old file";
    EXPECT_EQ(getint("windspeed"), 6) << "the table keeps the change";
    saveconfig();
    EXPECT_TRUE(waitsaved()) << "a later save tries again";
    initconfig("Vidrex");
    EXPECT_EQ(getint("windspeed"), 6) << "and carries the change";
}

// A save interrupted after the new content was written aside, as by a
// crash, leaves the old file whole too; the next change carries both.
TEST_F(Config, InterruptedSaveLeavesTheOldFileWhole)
{
    initconfig("Vidrex");
    putconfig("windspeed", 4);
    auto before = filelines();
    setsavewriter([](const std::filesystem::path& f, const std::vector<std::string>& lines) {
        return writelines(f, lines, [] { return false; });
    });
    putconfig("windspeed", 6);
    EXPECT_FALSE(waitsaved());
    setsavewriter({});
    EXPECT_EQ(filelines(), before);
    putconfig("voffset", 2);
    initconfig("Vidrex");
    EXPECT_EQ(getint("windspeed"), 6);
    EXPECT_EQ(getint("voffset"), 2);
}

// A writer that holds its first write until the test lets it go (or ten
// seconds pass), and notes the thread and the first value of every write.
class heldwriter {
public:
    bool operator()(const std::filesystem::path& f, const std::vector<std::string>& lines)
    {
        {
            std::unique_lock guard(lock);
            if (!entered) {
                entered = true;
                changed.notify_all();
                timedout = !changed.wait_for(guard, std::chrono::seconds(10), [this] { return released; });
            }
            firstvalues.push_back(lines.at(1));
            onmainthread = onmainthread || std::this_thread::get_id() == mainthread;
        }
        return writelines(f, lines);
    }
    bool waitentered()
    {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(10), [this] { return entered; });
    }
    void release()
    {
        std::lock_guard guard(lock);
        released = true;
        changed.notify_all();
    }
    // Read once the writes are done.
    std::vector<std::string> firstvalues;
    bool timedout = false;
    bool onmainthread = false;

private:
    const std::thread::id mainthread = std::this_thread::get_id();
    std::mutex lock;
    std::condition_variable changed;
    bool entered = false;
    bool released = false;
};

// A drag stores a place per step: while the disk is busy with one write, the
// steps neither wait for it nor each cost a write of their own.
TEST_F(Config, BurstWhileTheDiskIsBusyNeverWaitsAndEndsInOneWriteOfTheNewest)
{
    initconfig("Vidrex");
    auto held = std::make_shared<heldwriter>();
    setsavewriter([held](const std::filesystem::path& f, const std::vector<std::string>& lines) {
        return (*held)(f, lines);
    });
    putconfig("main_left", 0);
    ASSERT_TRUE(held->waitentered());
    for (int x = 1; x <= 500; ++x)
        putconfig("main_left", x);
    EXPECT_EQ(getint("main_left"), 500) << "lookups answer the newest value at once";

    held->release();
    EXPECT_TRUE(waitsaved());
    EXPECT_FALSE(held->timedout) << "a change waited for the disk";
    EXPECT_FALSE(held->onmainthread);
    EXPECT_EQ(held->firstvalues, (std::vector<std::string>{"0", "500"}));
    EXPECT_EQ(filelines().at(1), "500");
}

// However the file stands, it reads as missing; the program starts with
// every default.
TEST_F(Config, UnreadableFileReadsAsMissing)
{
    struct fixture {
        const char* what;
        void (*make)(const std::filesystem::path& file);
    };
    const fixture fixtures[] = {
        {"a folder", [](const std::filesystem::path& f) { std::filesystem::create_directory(f); }},
        {"a read error", [](const std::filesystem::path& f) { std::filesystem::create_symlink("/proc/self/mem", f); }},
    };
    for (const fixture& x : fixtures) {
        SCOPED_TRACE(x.what);
        waitsaved();
        std::filesystem::remove_all(file());
        x.make(file());
        EXPECT_NO_THROW(initconfig("Vidrex"));
        EXPECT_EQ(getint("windspeed"), -1);
        EXPECT_FALSE(cfound);
        putconfig("windspeed", 4);
        EXPECT_EQ(getint("windspeed"), 4) << "the change is kept whether or not it can be saved";
    }
}

TEST_F(Config, WindowPlaceAndSize)
{
    initconfig("Vidrex");
    fakewindow w;
    getwindowpoz(w, "keybd");
    getwindowsize(w, "keybd");
    EXPECT_EQ(w.l, 10) << "absent keys leave the window alone";
    EXPECT_EQ(w.h, 200);

    w.l = 40;
    w.t = 50;
    w.w = 640;
    w.h = 480;
    putwindowpoz(w, "main");
    putwindowsize(w, "main");
    initconfig("Vidrex");
    fakewindow r;
    getwindowpoz(r, "main");
    getwindowsize(r, "main");
    EXPECT_EQ(std::tie(r.l, r.t, r.w, r.h), std::tie(w.l, w.t, w.w, w.h));

    putconfig("only_left", 7);
    fakewindow p;
    getwindowpoz(p, "only");
    EXPECT_EQ(p.l, 7);
    EXPECT_EQ(p.t, 20);
}

// Stored places and sizes may be edited by hand: each is held to what a
// window can take, places to -32000..32000 and sizes to 64..32000.
TEST_F(Config, HandEditedWindowPlacesAndSizesAreHeldToTheWindowBounds)
{
    struct row {
        const char* stored;
        int place;
        int size;
    } rows[] = {
        {"99999999999", 32000, 32000},
        {"2147483647", 32000, 32000},
        {"100000", 32000, 32000},
        {"32001", 32000, 32000},
        {"32000", 32000, 32000},
        {"31999", 31999, 31999},
        {"65", 65, 65},
        {"64", 64, 64},
        {"63", 63, 64},
        {"0", 0, 64},
        {"-5", -5, 64},
        {"-31999", -31999, 64},
        {"-32000", -32000, 64},
        {"-32001", -32000, 64},
        {"-2147483648", -32000, 64},
        {"-99999999999", -32000, 64},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.stored);
        writefile({"main_left", r.stored, "main_top", r.stored, "main_width", r.stored, "main_height", r.stored});
        initconfig("Vidrex");
        fakewindow w;
        getwindowpoz(w, "main");
        getwindowsize(w, "main");
        EXPECT_EQ(std::tie(w.l, w.t), std::tie(r.place, r.place));
        EXPECT_EQ(std::tie(w.w, w.h), std::tie(r.size, r.size));
    }
}

// A window system whose work area leaves screens out may report their
// areas as empty, at the origin or elsewhere. Those show nothing: a stored
// size is held to what the other areas show, and the window is moved onto
// one of those. The areas are those of a 1440 by 900 screen below a 22-high
// panel, and empty ones.
TEST_F(Config, EmptyScreenAreasNeitherStretchNorTakeARestoredWindow)
{
    struct areawindow : fakewindow {
        std::vector<screenrect> areas;
        std::vector<screenrect> screenareas() const override { return areas; }
    };
    const screenrect panelled{0, 22, 1440, 878};
    const screenrect origin{0, 0, 0, 0};
    struct row {
        const char* name;
        std::vector<screenrect> areas;
        screenrect stored;
        screenrect held;
    };
    const row rows[] = {
        {"900 high, below the screen, empty areas at the origin", {panelled, origin, origin},
         {300, 5000, 800, 900}, {300, 22, 800, 878}},
        {"larger than the screen, on it", {panelled, origin}, {0, 22, 5000, 5000}, {0, 22, 1440, 878}},
        {"nearer the origin than the screen", {origin, panelled}, {-3000, -3000, 800, 450}, {0, 22, 800, 450}},
        {"empty areas right of and below the screen", {panelled, {3000, 0, 0, 1080}, {0, 2000, 1440, 0}},
         {0, 22, 5000, 5000}, {0, 22, 1440, 878}},
        {"on the screen", {panelled, origin}, {100, 100, 800, 450}, {100, 100, 800, 450}},
        {"only empty areas: nothing bounds it", {origin, origin}, {5000, 5000, 800, 450}, {5000, 5000, 800, 450}},
    };
    initconfig("Vidrex");
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        putconfig("main_left", r.stored.left);
        putconfig("main_top", r.stored.top);
        putconfig("main_width", r.stored.width);
        putconfig("main_height", r.stored.height);
        areawindow w;
        w.areas = r.areas;
        getwindowpoz(w, "main");
        getwindowsize(w, "main");
        EXPECT_EQ(std::tuple(w.l, w.t, w.w, w.h), std::tuple(r.held.left, r.held.top, r.held.width, r.held.height));
    }
}

}  // namespace
}  // namespace vidrex
