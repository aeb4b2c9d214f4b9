// The engine's own behaviour: the receive ring, the status bytes, the
// position display, and how its events interleave with an owner that calls
// back into it.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/commandcodes.h"
#include "common/config.h"
#include "platform/appfolder.h"
#include "platform/drawsurface.h"
#include "tests/common/rateguard.h"
#include "tests/deck/fakeowner.h"
#include "tests/support/tempfolder.h"

namespace vidrex {
namespace {

using strings = std::vector<std::string>;

std::string repeated(const std::string& hextext, int times)
{
    std::string all;
    for (int i = 0; i < times; ++i)
        all += hex(hextext);
    return all;
}

int count(const strings& trace, const std::string& line)
{
    return static_cast<int>(std::count(trace.begin(), trace.end(), line));
}

// --- receive ring -------------------------------------------------------------

TEST(Ring, AFrameInOneByteChunksIsAnsweredWhenComplete)
{
    tckey k;
    fakeowner owner(k);
    owner.feed("20");
    owner.feed("01");
    EXPECT_TRUE(owner.trace.empty());
    EXPECT_EQ(k.pending(), 2);
    owner.feed("21");
    EXPECT_EQ(owner.trace, (strings{"cmdin 3", "txout 10 01 11"}));
    EXPECT_EQ(k.pending(), 0);
}

TEST(Ring, AChunkLargerThanTheRingLosesNoFrame)
{
    tckey k;
    fakeowner owner(k);
    k.newrxdata(repeated("20 01 21", 100));  // 300 bytes
    EXPECT_EQ(count(owner.trace, "cmdin 3"), 100);
    EXPECT_EQ(count(owner.trace, "txout 10 01 11"), 100);
    EXPECT_EQ(owner.trace.size(), 200u);
    EXPECT_EQ(k.pending(), 0);
}

TEST(Ring, LargeChunksBehindAPartialFrameLoseNothing)
{
    tckey k;
    fakeowner owner(k);
    owner.feed("61 0C");
    // Completes the frame, then 199 PLAYs, split so slices end mid-frame.
    std::string rest = hex("01 6E") + repeated("20 01 21", 199);
    k.newrxdata(rest.substr(0, 400));
    k.newrxdata(rest.substr(400));
    EXPECT_EQ(owner.trace.front(), "txout 74 04 00 00 00 00 78");
    EXPECT_EQ(count(owner.trace, "cmdin 3"), 199);
    EXPECT_EQ(k.pending(), 0);
}

// The longest VDCP frame takes 255 bytes, the whole usable ring.
TEST(Ring, LongestVdcpFramesInOneChunk)
{
    tckey k;
    k.setprotocol(tckey::vdcp);
    fakeowner owner(k);
    // PLAY with 250 data bytes of 00: byte count 252 (FC), checksum EF.
    const std::string longplay = hex("02 FC 10 01") + std::string(250, '\0') + hex("EF");
    ASSERT_EQ(longplay.size(), 255u);
    k.newrxdata(longplay + longplay);
    EXPECT_EQ(owner.trace, (strings{"cmdin 3", "txout 04", "cmdin 3", "txout 04"}));
    EXPECT_EQ(k.pending(), 0);
}

TEST(Ring, WithoutAFramerTheNewestBytesWait)
{
    tckey k;
    k.setprotocol(2);
    fakeowner owner(k);
    k.newrxdata(std::string(300, '\x55') + repeated("20 01 21", 2));
    EXPECT_TRUE(owner.trace.empty());
    ASSERT_EQ(k.pending(), 255);
    std::string newest;
    for (int i = 6; i > 0; --i)
        newest += static_cast<char>(k.rxbuff[static_cast<uint8_t>(k.inp - i)]);
    EXPECT_EQ(hexof(newest), "20 01 21 20 01 21");
}

// Part of a frame of one protocol, then a switch, then a whole frame of the
// other: only the whole frame is read, as if the part had never come. The
// parts are chosen so that the new framer would otherwise take them for the
// start of a frame, swallowing or spoiling the one that follows. In the
// nested rows the part is a whole command whose handler receives more bytes
// (a receive nested in it only queues them) and then switches: the queued
// bytes came before the switch and go with the rest, while the command is
// still answered as it was framed.
TEST(Ring, ASwitchOfProtocolDropsTheFrameUnderWay)
{
    struct row {
        const char* name;
        int32_t from;
        const char* part;
        int32_t to;
        const char* frame;
        std::vector<std::string> trace;
        const char* nested = nullptr;
    };
    const row rows[] = {
        {"VDCP POSITION REQUEST cut short, then Sony DEVICE TYPE", tckey::vdcp, "02 02 10 01 00 02 03 30 06 01",
         tckey::sony, "00 11 11", {"txout 12 11 00 A5 C8"}},
        {"VDCP STX alone, then Sony PLAY", tckey::vdcp, "02", tckey::sony, "20 01 21", {"cmdin 3", "txout 10 01 11"}},
        {"Sony CUE UP cut short, then VDCP PLAY", tckey::sony, "24 31 00 00 02 10", tckey::vdcp, "02 02 10 01 EF",
         {"cmdin 3", "txout 04"}},
        {"bytes kept without a framer, then Sony PLAY", 2, "20 01", tckey::sony, "21 20 01 21",
         {"cmdin 3", "txout 10 01 11"}},
        {"Sony PLAY receiving a VDCP STX and count, then VDCP PLAY", tckey::sony, "20 01 21", tckey::vdcp,
         "02 02 10 01 EF", {"cmdin 3", "txout 10 01 11", "cmdin 3", "txout 04"}, "02 02 10"},
        {"VDCP PLAY receiving Sony CUE UP cut short, then Sony PLAY", tckey::vdcp, "02 02 10 01 EF", tckey::sony,
         "20 01 21", {"cmdin 3", "txout 04", "cmdin 3", "txout 10 01 11"}, "24 31 00"},
    };
    rateguard rate;
    dkutil::tcstd = 1;
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        tckey k;
        k.setprotocol(r.from);
        k.setframes(1234);
        k.settally(cmd::play);
        fakeowner owner(k);
        bool switched = false;
        if (r.nested) {
            owner.oncmdin = [&](int32_t) {
                if (switched)
                    return;
                switched = true;
                owner.feed(r.nested);
                k.setprotocol(r.to);
            };
        }
        owner.feed(r.part);
        if (!r.nested) {
            ASSERT_TRUE(owner.trace.empty());
        }
        const std::string caption = k.caption;
        const auto status = k.statusarray;

        k.setprotocol(r.to);
        EXPECT_EQ(k.pending(), 0);
        EXPECT_EQ(k.caption, caption) << "the rest of the engine stays";
        EXPECT_EQ(k.statusarray, status);
        owner.feed(r.frame);
        EXPECT_EQ(owner.trace, r.trace);
        EXPECT_EQ(k.pending(), 0);
    }
}

TEST(Ring, ChoosingTheSameProtocolAgainKeepsTheFrameUnderWay)
{
    tckey k;
    fakeowner owner(k);
    owner.feed("20 01");
    k.setprotocol(tckey::sony);
    owner.feed("21");
    EXPECT_EQ(owner.trace, (strings{"cmdin 3", "txout 10 01 11"}));
}

// --- the owner calling back ---------------------------------------------------

// The player takes a command inside the owner's handler and reports its new
// state at once: the reply, and any request after it, sees that state.
TEST(Owner, PlayerReportsReachTheStatusBeforeTheReply)
{
    tckey k;
    fakeowner owner(k);
    k.settally(1);
    owner.trace.clear();
    owner.oncmdin = [&k](int32_t code) { k.settally(code); };
    owner.ongoframes = [&k](uint32_t) {
        k.updgotof(1);
        k.updreversef(true);
    };

    owner.feed("20 01 21 61 20 12 93");
    EXPECT_EQ(owner.trace, (strings{"cmdin 3", "newtally 3", "txout 10 01 11", "txout 72 20 81 80 93"}));

    owner.trace.clear();
    owner.feed("24 31 00 00 00 01 56 61 20 15 96");
    EXPECT_EQ(owner.trace, (strings{"goframes 90000", "txout 10 01 11", "txout 75 20 81 84 00 01 00 9B"}));
}

TEST(Owner, TimeSensePollsBetweenReadingThePositionAndSending)
{
    tckey k;
    fakeowner owner(k);
    k.setpoz("01:00:00:00");
    k.pozrqf = true;
    owner.onxpoll = [&k] { k.setpoz("02:00:00:00"); };
    owner.feed("61 0C 01 6E");
    EXPECT_EQ(owner.trace, (strings{"xpoll", "txout 74 04 00 00 00 01 79"}));
    EXPECT_EQ(k.caption, "02:00:00:00");
}

// A nested event loop inside a command reads the port again: those bytes
// come after everything already received and are answered after it, once.
TEST(Owner, BytesReceivedInsideAHandlerAreFramedAfterTheRest)
{
    tckey k;
    fakeowner owner(k);
    bool nested = false;
    owner.oncmdin = [&](int32_t code) {
        if (code == 3 && !nested) {
            nested = true;
            owner.feed("01 6E 20 00 20 20");  // the rest of the time sense, STOP, a partial frame
        }
    };
    owner.feed("20 01 21 61 0C");
    EXPECT_EQ(owner.trace, (strings{"cmdin 3", "txout 10 01 11", "txout 74 04 00 00 00 00 78", "cmdin 1", "txout 10 01 11"}));
    EXPECT_EQ(k.pending(), 1);

    owner.trace.clear();
    owner.feed("01 21");
    EXPECT_EQ(owner.trace, (strings{"cmdin 3", "txout 10 01 11"}));
}

// --- status bytes --------------------------------------------------------------

struct statusrow {
    int32_t tally;
    uint8_t byte1, byte2;
};

TEST(Status, BytesOfEachPlayerState)
{
    const statusrow rows[] = {
        {1, 0xA0, 0x02}, {2, 0x80, 0x12}, {3, 0x81, 0x80}, {4, 0x80, 0x0C}, {5, 0x84, 0x00},
        {6, 0x88, 0x04}, {8, 0x80, 0x10}, {9, 0x80, 0x20}, {10, 0x80, 0x08},
    };
    for (const statusrow& row : rows) {
        tckey k;
        k.settally(row.tally);
        EXPECT_EQ(k.statusarray[1], row.byte1) << "state " << row.tally;
        EXPECT_EQ(k.statusarray[2], row.byte2) << "state " << row.tally;
    }
}

TEST(Status, AStateReportedTwiceRebuildsAndTellsOnce)
{
    tckey k;
    fakeowner owner(k);
    k.settally(3);
    k.statusarray[1] = 0;  // a rebuild would restore it
    k.settally(3);
    EXPECT_EQ(owner.trace, strings{"newtally 3"});
    EXPECT_EQ(k.statusarray[1], 0);
}

TEST(Status, AnUnlistedStateKeepsTheBitsItFinds)
{
    tckey k;
    k.settally(6);
    k.updreversef(true);
    k.settally(7);
    EXPECT_EQ(k.statusarray[1], 0x88);
    EXPECT_EQ(k.statusarray[2], 0x04);

    k.updgotof(2);  // adds cue up to the kept byte
    k.updgotof(0);
    EXPECT_EQ(k.statusarray[2], 0x05) << "the cue-up bit stays until a listed state arrives";
    k.settally(1);
    EXPECT_EQ(k.statusarray[2], 0x06);
}

TEST(Status, EditAndGotoBits)
{
    tckey k;
    k.settally(1);
    k.setrecord(true);
    EXPECT_EQ(k.statusarray[1], 0xA2);
    EXPECT_EQ(k.statusarray[2], 0x02);
    EXPECT_EQ(k.statusarray[4], 0x10);
    k.setrecord(false);
    EXPECT_EQ(k.statusarray[1], 0xA0);
    EXPECT_EQ(k.statusarray[4], 0x00);

    k.updgotof(1);
    EXPECT_EQ(k.statusarray[4], 0x01);
    k.updgotof(2);
    EXPECT_EQ(k.statusarray[4], 0x00);
    EXPECT_EQ(k.statusarray[2], 0x03);
}

TEST(Status, OnlyBytesOneTwoAndFourAreEverWritten)
{
    tckey k;
    k.settally(6);
    k.setrecord(true);
    k.updgotof(1);
    k.updreversef(true);
    for (int i : {0, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15})
        EXPECT_EQ(k.statusarray[i], 0) << "byte " << i;
}

// --- position display --------------------------------------------------------------

TEST(Position, EveryPushRedrawsTheDisplay)
{
    tckey k;
    imagesurface surface(126, 33);
    k.setsurface(&surface);
    k.setframes(250);
    k.setframes(250);
    EXPECT_EQ(surface.presented, 2);
    EXPECT_EQ(k.caption, "00:00:10:00");
}

TEST(Position, ATimecodeShowsAsGivenWhateverThePreset)
{
    rateguard rate;
    dkutil::tczero = 90000;
    dkutil::frmoffset = 250;
    tckey k;
    k.setpoz("01:00:00:00");
    EXPECT_EQ(k.caption, "01:00:00:00");
    EXPECT_EQ(k.frames, 250);
}

// JOG distances add up without bound; the display holds the count at the
// edge of the 32-bit range and shows it as a time of the day.
TEST(Position, APositionBeyondThe32BitRangeStillShows)
{
    tckey k;
    k.setframes(1e12);
    EXPECT_EQ(k.caption, dkutil::frms2str(int64_t{INT32_MAX} % 2160000));
    k.setframes(-1e12);
    EXPECT_EQ(k.caption, dkutil::frms2str(int64_t{INT32_MIN} % 2160000 + 2160000));
}

// Whether four bytes FF SS MM HH hold a timecode of the day at `fps`, each
// field two decimal digits.
bool validtimecode(const std::string& bytes, int fps)
{
    const int limits[] = {fps, 60, 60, 24};
    for (size_t i = 0; i < 4; ++i) {
        const auto b = static_cast<uint8_t>(bytes.at(i));
        if ((b >> 4) > 9 || (b & 0x0F) > 9 || (b >> 4) * 10 + (b & 0x0F) >= limits[i])
            return false;
    }
    return true;
}

// Whatever the position has been driven to, by the player's pushes, by JOG
// and STEP or through the preset, the time of a position reply is a
// timecode of the day in BCD, in either protocol.
TEST(Position, EveryTimeOnTheWireIsAValidTimecode)
{
    rateguard rate;
    struct drive {
        const char* name;
        double frames;
        int32_t tczero, frmoffset;
        std::vector<std::string> vdcpframes;  // CMD1, CMD2 and data of frames sent before the request
    };
    const drive drives[] = {
        {"pushed to the largest frame", INT32_MAX, 0, 0, {}},
        {"pushed to the smallest frame", INT32_MIN, 0, 0, {}},
        {"pushed beyond the 32-bit range", -1e15, 0, 0, {}},
        {"one frame before the start", -1, 0, 0, {}},
        {"a day and a frame before the start", -2592001, 0, 0, {}},
        {"the preset at the far ends", 0, INT32_MAX, INT32_MIN, {}},
        {"the preset the other way", INT32_MAX, INT32_MIN, INT32_MAX, {}},
        {"JOG by the most negative distance", 100, 0, 0, {"10 07 00 00 00 80"}},
        {"JOG by it twice", 100, 0, 0, {"10 07 00 00 00 80", "10 07 00 00 00 80"}},
        {"JOG by the most positive distance", INT32_MAX, 0, 0, {"10 07 FF FF FF 7F"}},
        {"STEP past the largest frame", INT32_MAX, 0, 0, {"10 05"}},
    };
    struct request {
        int32_t protocol;
        const char* frame;
        size_t timeat;  // where FF SS MM HH begin in the reply
    };
    const request requests[] = {{tckey::sony, "61 0C 01 6E", 2}, {tckey::vdcp, "02 03 30 06 01 C9", 5}};
    for (int32_t tcstd : {0, 1, 2}) {
        dkutil::tcstd = tcstd;
        const int fps = dkutil::currentrate().second;
        for (const drive& d : drives) {
            for (const request& r : requests) {
                SCOPED_TRACE(std::string(d.name) + ", " + std::to_string(fps) + " fps, protocol " +
                             std::to_string(r.protocol));
                dkutil::tczero = d.tczero;
                dkutil::frmoffset = d.frmoffset;
                tckey k;
                fakeowner owner(k);
                k.setframes(d.frames);
                k.setprotocol(tckey::vdcp);
                for (const std::string& f : d.vdcpframes)
                    k.newrxdata(vdcpframe(f));
                ASSERT_EQ(owner.sent, std::string(d.vdcpframes.size(), '\x04')) << "each taken";
                k.setprotocol(r.protocol);
                owner.sent.clear();
                owner.feed(r.frame);
                ASSERT_GE(owner.sent.size(), r.timeat + 4);
                EXPECT_TRUE(validtimecode(owner.sent.substr(r.timeat, 4), fps)) << hexof(owner.sent);
            }
        }
    }
}

// --- position-request pacing ----------------------------------------------------

TEST(Pacing, TheChoiceIsStoredOnlyWhenItChanges)
{
    tempfolder dir;
    setappfolder(dir.path());
    config::initconfig("Vidrex");
    const std::filesystem::path file = dir.path() / "Vidrex.ini";

    tckey k;
    k.setpozrq(true);
    EXPECT_TRUE(k.pozrqf);
    EXPECT_TRUE(config::getbool("pozrq"));
    config::waitsaved();
    ASSERT_TRUE(std::filesystem::exists(file));

    std::filesystem::remove(file);
    k.setpozrq(true);
    config::waitsaved();
    EXPECT_FALSE(std::filesystem::exists(file)) << "an unchanged choice writes nothing";

    k.setpozrq(false);
    EXPECT_FALSE(config::getbool("pozrq"));
    config::waitsaved();
    EXPECT_TRUE(std::filesystem::exists(file));
    setappfolder({});
}

}  // namespace
}  // namespace vidrex
