// Sony 9-pin as a controller sees it: request bytes in, events, reply bytes
// and monitor lines out, in the order they happen.
#include <gtest/gtest.h>

#include "tests/deck/fakeowner.h"

namespace vidrex {
namespace {

// Setup hook for rows that need a stopped deck. State 1 fills status byte 1 with A0 and byte 2
// with 02, which the STATUS SENSE rows read back, e.g. 74 20 00 A0 02 00 36 for four bytes from 0.
// The owner is not touched.
void stopped(tckey& k, fakeowner&)
{
    k.settally(1);
}

// Sets the frame-rate standard in dkutil::tcstd, which is global. The DEVICE TYPE rows show its
// effect on the third reply byte: 0 answers 01 (25), 1 answers 00 (30) and 2 answers 02 (24), and
// the checksum moves with it (C9, C8, CA).
void atrate(int32_t rate)
{
    dkutil::tcstd = rate;
}

// Fifteen zero data bytes are the most a Sony frame can carry, since the low nibble of its first
// byte gives the data count. A 2F frame is 2 + 15 + 1 checksum = 18 bytes, and a 7F reply carries
// the same fifteen.
const std::string zeros15 = "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00";

// Each row holds a name, the chunks fed to the engine in order, the trace expected from them, then
// an optional setup and an optional check. A frame's last byte is the low byte of the sum of the
// rest (20 + 01 = 21). Speed bytes follow the 9-pin rule of 10^(N/32 - 2) times play speed, traced
// here in thousandths: 40 gives 1000, 20 gives 100, 60 gives 10000. CUE UP data reads FF SS MM HH:
// 00 00 00 01 is one hour, 90000 frames at 25 fps, and 10 20 30 01 is 01:30:20:10, 135510.
const exchange sonyexchanges[] = {
    // Transport control: the event, then the acknowledgement.
    {"PLAY", {"20 01 21"}, {"viewin [20 01 21  Rx-0]", "cmdin 3", "txout 10 01 11", "viewout [10 01 11 ]"}},
    {"STOP", {"20 00 20"}, {"viewin [20 00 20  Rx-0]", "cmdin 1", "txout 10 01 11", "viewout [10 01 11 ]"}},
    {"FAST FWD", {"20 10 30"}, {"viewin [20 10 30  Rx-0]", "cmdin 5", "txout 10 01 11", "viewout [10 01 11 ]"}},
    {"REWIND", {"20 20 40"}, {"viewin [20 20 40  Rx-0]", "cmdin 6", "txout 10 01 11", "viewout [10 01 11 ]"}},
    {"JOG FWD", {"21 11 40 72"}, {"viewin [21 11 40 72  Rx-0]", "cmdspd 8 1000", "txout 10 01 11", "viewout [10 01 11 ]"}},
    {"JOG REV", {"21 21 40 82"}, {"viewin [21 21 40 82  Rx-0]", "cmdspd 8 -1000", "txout 10 01 11", "viewout [10 01 11 ]"}},
    {"VAR FWD", {"21 12 40 73"}, {"viewin [21 12 40 73  Rx-0]", "cmdspd 10 1000", "txout 10 01 11", "viewout [10 01 11 ]"}},
    {"VAR REV at play speed is reverse play", {"21 22 40 83"},
     {"viewin [21 22 40 83  Rx-0]", "cmdin 4", "txout 10 01 11", "viewout [10 01 11 ]"}},
    {"VAR REV at another speed", {"21 22 20 63"},
     {"viewin [21 22 20 63  Rx-0]", "cmdspd 10 -100", "txout 10 01 11", "viewout [10 01 11 ]"}},
    {"SHUTTLE FWD", {"21 13 60 94"}, {"viewin [21 13 60 94  Rx-0]", "cmdspd 9 10000", "txout 10 01 11", "viewout [10 01 11 ]"}},
    {"SHUTTLE REV", {"21 23 60 A4"}, {"viewin [21 23 60 A4  Rx-0]", "cmdspd 9 -10000", "txout 10 01 11", "viewout [10 01 11 ]"}},
    {"a second speed byte is not used", {"22 11 40 10 83"},
     {"viewin [22 11 40 10 83  Rx-0]", "cmdspd 8 1000", "txout 10 01 11", "viewout [10 01 11 ]"}},
    {"CUE UP WITH DATA", {"24 31 00 00 00 01 56"},
     {"viewin [24 31 00 00 00 01 56  Rx-0]", "goframes 90000", "txout 10 01 11", "viewout [10 01 11 ]"}},
    {"unknown transport command is acknowledged", {"20 02 22"},
     {"viewin [20 02 22  Rx-0]", "txout 10 01 11", "viewout [10 01 11 ]"}},
    {"EDIT ON while stopped", {"20 65 85"}, {"viewin [20 65 85  Rx-0]", "txout 10 01 11", "viewout [10 01 11 ]"}, stopped,
     [](tckey& k) {
         // EDIT ON adds the edit bits to the stopped status: byte 1 goes from A0 to A2 and byte 4
         // takes 10.
         EXPECT_TRUE(k.record);
         EXPECT_EQ(k.statusarray[1], 0xA2);
         EXPECT_EQ(k.statusarray[4], 0x10);
     }},
    {"EDIT OFF", {"20 65 85", "20 64 84"},
     {"viewin [20 65 85  Rx-0]", "txout 10 01 11", "viewout [10 01 11 ]", "viewin [20 64 84  Rx-0]", "txout 10 01 11",
      "viewout [10 01 11 ]"},
     stopped,
     [](tckey& k) {
         // EDIT OFF returns byte 1 to the stopped A0 and clears byte 4, so it takes away only what
         // EDIT ON added.
         EXPECT_FALSE(k.record);
         EXPECT_EQ(k.statusarray[1], 0xA0);
         EXPECT_EQ(k.statusarray[4], 0x00);
     }},

    // System control.
    {"DEVICE TYPE at 25", {"00 11 11"}, {"viewin [00 11 11  Rx-0]", "txout 12 11 01 A5 C9", "viewout [12 11 01 A5 C9 ]"},
     [](tckey&, fakeowner&) { atrate(0); }},
    {"DEVICE TYPE at 30", {"00 11 11"}, {"viewin [00 11 11  Rx-0]", "txout 12 11 00 A5 C8", "viewout [12 11 00 A5 C8 ]"},
     [](tckey&, fakeowner&) { atrate(1); }},
    {"DEVICE TYPE at 24", {"00 11 11"}, {"viewin [00 11 11  Rx-0]", "txout 12 11 02 A5 CA", "viewout [12 11 02 A5 CA ]"},
     [](tckey&, fakeowner&) { atrate(2); }},
    {"other system control is acknowledged", {"00 0C 0C"},
     {"viewin [00 0C 0C  Rx-0]", "txout 10 01 11", "viewout [10 01 11 ]"}},

    // Preset and select.
    {"EDIT PRESET", {"41 30 01 72"},
     {"viewin [41 30 01 72  Rx-0]", "trackarm 41 30 01", "txout 10 01 11", "viewout [10 01 11 ]"}},
    {"other preset command is acknowledged", {"40 00 40"},
     {"viewin [40 00 40  Rx-0]", "txout 10 01 11", "viewout [10 01 11 ]"}},

    // Sense requests.
    {"STATUS SENSE 4 bytes from 0 while stopped", {"61 20 04 85"},
     {"viewin [61 20 04 85  Rx-0]", "txout 74 20 00 A0 02 00 36", "viewout [74 20 00 A0 02 00 36 ]"}, stopped},
    {"STATUS SENSE 2 bytes from 1", {"61 20 12 93"},
     {"viewin [61 20 12 93  Rx-0]", "txout 72 20 A0 02 34", "viewout [72 20 A0 02 34 ]"}, stopped},
    {"STATUS SENSE of no bytes", {"61 20 10 91"}, {"viewin [61 20 10 91  Rx-0]", "txout 70 20 90", "viewout [70 20 90 ]"},
     stopped},
    // The ring in front holds non-zero bytes: nothing of it may show.
    {"STATUS SENSE past the sixteen bytes answers 00", {"20 01 21", "61 20 FF 80"},
     {"viewin [20 01 21  Rx-0]", "cmdin 3", "txout 10 01 11", "viewout [10 01 11 ]", "viewin [61 20 FF 80  Rx-0]",
      "txout 7F 20 " + zeros15 + " 9F", "viewout [7F 20 " + zeros15 + " 9F ]"},
     stopped},
    {"CURRENT TIME SENSE", {"61 0C 01 6E"},
     {"viewin [61 0C 01 6E  Rx-0]", "txout 74 04 10 20 30 01 D9", "viewout [74 04 10 20 30 01 D9 ]"},
     [](tckey& k, fakeowner&) { k.setpoz("01:30:20:10"); }},
    {"CURRENT TIME SENSE polls after taking the position", {"61 0C 01 6E"},
     {"viewin [61 0C 01 6E  Rx-0]", "xpoll", "txout 74 04 10 20 30 01 D9", "viewout [74 04 10 20 30 01 D9 ]"},
     [](tckey& k, fakeowner& owner) {
         // The reply must carry 01:30:20:10 (10 20 30 01) while the poll moves the position to 0
         // and the caption ends at 00:00:00:00, which shows the time is read before xpoll runs.
         // Setting pozrqf is what makes the engine poll at all.
         k.setpoz("01:30:20:10");
         k.pozrqf = true;
         owner.onxpoll = [&k] { k.setframes(0); };
     },
     [](tckey& k) { EXPECT_EQ(k.caption, "00:00:00:00"); }},
    {"CURRENT TIME SENSE before any position", {"61 0C 01 6E"},
     {"viewin [61 0C 01 6E  Rx-0]", "txout 74 04 00 00 00 00 78", "viewout [74 04 00 00 00 00 78 ]"}},
    {"EDIT PRESET SENSE asks the owner", {"61 30 04 95"},
     {"viewin [61 30 04 95  Rx-0]", "getrectally 04", "txout 74 30 00 00 00 00 A4", "viewout [74 30 00 00 00 00 A4 ]"}},
    {"unknown sense request", {"61 15 00 76"},
     {"viewin [61 15 00 76  Rx-0]", "txout 11 12 01 24", "viewout [11 12 01 24 ]"}},

    // Other groups: accepted, answered with nothing.
    {"an ACK from the line", {"10 01 11"}, {"viewin [10 01 11  Rx-0]", "txout", "viewout []"}},
    {"group 3", {"30 00 30"}, {"viewin [30 00 30  Rx-0]", "txout", "viewout []"}},

    // Framing.
    {"wrong checksum drops one byte, the rest waits for its data byte", {"20 01 22", "21", "44"},
     {"viewin [20 Err]", "viewin [01 22 21 44  Rx-0]", "txout 10 01 11", "viewout [10 01 11 ]"}},
    {"resynchronises after garbage", {"00 00 01 20 01 21"},
     {"viewin [0 Err]", "viewin [0 Err]", "viewin [1 Err]", "viewin [20 01 21  Rx-0]", "cmdin 3", "txout 10 01 11",
      "viewout [10 01 11 ]"}},
    {"a long frame waits for all 18 bytes", {"2F 00 " + zeros15, "2F"},
     {"viewin [2F 00 " + zeros15 + " 2F  Rx-0]", "cmdin 1", "txout 10 01 11", "viewout [10 01 11 ]"}},
    {"a frame in three chunks", {"20", "01", "21"},
     {"viewin [20 01 21  Rx-0]", "cmdin 3", "txout 10 01 11", "viewout [10 01 11 ]"}},
    {"two frames in one chunk", {"20 01 21 61 0C 01 6E"},
     {"viewin [20 01 21  Rx-0]", "cmdin 3", "txout 10 01 11", "viewout [10 01 11 ]", "viewin [61 0C 01 6E  Rx-0]",
      "txout 74 04 00 00 00 00 78", "viewout [74 04 00 00 00 00 78 ]"}},
    {"a short frame reads 0 past its data, not the last frame's bytes", {"24 31 10 20 30 01 B6", "20 31 51"},
     {"viewin [24 31 10 20 30 01 B6  Rx-0]", "goframes 135510", "txout 10 01 11", "viewout [10 01 11 ]",
      "viewin [20 31 51  Rx-0]", "goframes 0", "txout 10 01 11", "viewout [10 01 11 ]"}},
};

using SonyExchange = exchangetest;

// Each row of sonyexchanges becomes one instance, and check runs it with the engine set to the
// Sony framer.
TEST_P(SonyExchange, WithAndWithoutMonitor)
{
    check(tckey::sony);
}

// rowname is the name generator, so each instance is named from its row.
INSTANTIATE_TEST_SUITE_P(Sony, SonyExchange, testing::ValuesIn(sonyexchanges), rowname);

TEST(Sony, WrongChecksumLeavesTheRestPending)
{
    tckey k;
    k.newrxdata(hex("20 01 22"));
    // Checksum 22 arrives where 21 is due, so only the 20 is dropped. The bytes 01 22 stay as the
    // start of a new frame, with 01 asking for one data byte, so two bytes are pending. The
    // framing row completes it with 21 and 44 (01 + 22 + 21 = 44).
    EXPECT_EQ(k.pending(), 2);
}

TEST(Sony, ALongFrameIsNotAnsweredBeforeItsLastByte)
{
    tckey k;
    fakeowner owner(k);
    // Seventeen of the eighteen bytes are fed. Nothing reaches the trace, not even the monitor's
    // viewin, until the checksum arrives.
    owner.feed("2F 00 " + zeros15);
    EXPECT_TRUE(owner.trace.empty());
    EXPECT_EQ(k.pending(), 17);
}

TEST(Sony, WithoutAnEditPresetAnswerNothingIsSent)
{
    tckey k;
    std::vector<std::string> sent;
    // No owner answers getrectally here, yet txout still fires exactly once, with no bytes.
    k.txout = [&](const std::string& bytes) { sent.push_back(bytes); };
    k.newrxdata(hex("61 30 04 95"));
    EXPECT_EQ(sent, std::vector<std::string>{""});
}

TEST(Sony, UnboundEventsDoNothing)
{
    tckey k;
    k.view = true;
    k.pozrqf = true;
    // With no owner, every event the frames raise goes unhandled. view and pozrqf are on, so the
    // monitor and poll paths are taken too. Each row ends on a whole frame, so nothing is left
    // pending once all rows are fed.
    for (const exchange& row : sonyexchanges)
        for (const std::string& chunk : row.chunks)
            k.newrxdata(hex(chunk));
    EXPECT_EQ(k.pending(), 0);
}

}  // namespace
}  // namespace vidrex
