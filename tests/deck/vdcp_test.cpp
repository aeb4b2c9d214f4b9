// VDCP as a controller sees it: request bytes in, events, reply bytes and
// monitor lines out, in the order they happen.
#include <gtest/gtest.h>

#include "tests/deck/fakeowner.h"

namespace vidrex {
namespace {

// Setup hook for exchange rows: it puts the key at frame 100 before any bytes are fed, so STEP and
// JOG rows can state their results as whole frame counts such as 101, 105, 99 and 104.
void at100(tckey& k, fakeowner&)
{
    k.setframes(100);
}

// Builds the after-exchange check that compares the key's frame count with `expected`; the doubles
// compared are whole frame counts, so the equality is exact.
std::function<void(tckey&)> framesare(double expected)
{
    return [expected](tckey& k) { EXPECT_EQ(k.frames, expected); };
}

// Fourteen zero bytes as hex text, used by the bad-checksum row and test: with the four bytes kept
// after the dropped STX they make 18 held bytes, and the row's final FF is the nineteenth.
const std::string zeros14 = "00 00 00 00 00 00 00 00 00 00 00 00 00 00";

// Each row gives a name, the chunks fed one by one, the expected trace in order, an optional setup
// and an optional check. The trace records bytes received (viewin, with Err, Ack or Nak for bytes
// outside a frame), the event passed on (cmdin), bytes sent (txout) and what the monitor view
// shows (viewout); a bare "txout" means an empty reply.
const exchange vdcpexchanges[] = {
    // Immediate commands: the event, then ACK.
    {"PLAY", {"02 02 10 01 EF"}, {"viewin [02 02 10 01 EF ]", "cmdin 3", "txout 04", "viewout [04 ]"}},
    {"STOP", {"02 02 10 00 F0"}, {"viewin [02 02 10 00 F0 ]", "cmdin 1", "txout 04", "viewout [04 ]"}},
    {"FREEZE", {"02 02 10 03 ED"}, {"viewin [02 02 10 03 ED ]", "cmdin 1", "txout 04", "viewout [04 ]"}},
    {"STILL", {"02 02 10 04 EC"}, {"viewin [02 02 10 04 EC ]", "cmdin 1", "txout 04", "viewout [04 ]"}},
    {"CONTINUE", {"02 02 10 06 EA"}, {"viewin [02 02 10 06 EA ]", "cmdin 3", "txout 04", "viewout [04 ]"}},
    {"UNFREEZE", {"02 02 10 09 E7"}, {"viewin [02 02 10 09 E7 ]", "txout 04", "viewout [04 ]"}},
    {"EE MODE", {"02 02 10 0A E6"}, {"viewin [02 02 10 0A E6 ]", "txout 04", "viewout [04 ]"}},
    {"RECORD", {"02 02 10 02 EE"}, {"viewin [02 02 10 02 EE ]", "txout 04", "viewout [04 ]"}, nullptr,
     [](tckey& k) {
         // RECORD leaves no cmdin line in the trace, but it sets the key's record flag and a bit
         // of the status array.
         EXPECT_TRUE(k.record);
         EXPECT_EQ(k.statusarray[4], 0x10);
     }},
    {"unknown immediate command", {"02 02 10 0B E5"}, {"viewin [02 02 10 0B E5 ]", "txout 05", "viewout [05 ]"}},
    {"STEP", {"02 02 10 05 EB"}, {"viewin [02 02 10 05 EB ]", "cmdin 1", "txout 04", "viewout [04 ]"}, at100,
     [](tckey& k) {
         // STEP from the setup's frame 100 moves exactly one frame forward.
         EXPECT_EQ(k.frames, 101);
         // 101 frames read as 4 seconds and 1 frame, so the caption counts 25 frames a second.
         EXPECT_EQ(k.caption, "00:00:04:01");
     }},
    {"JOG by one byte", {"02 03 10 07 05 E4"}, {"viewin [02 03 10 07 05 E4 ]", "cmdin 1", "txout 04", "viewout [04 ]"},
     at100, framesare(105)},
    {"JOG by four bytes", {"02 06 10 07 FF FF FF FF ED"},
     {"viewin [02 06 10 07 FF FF FF FF ED ]", "cmdin 1", "txout 04", "viewout [04 ]"}, at100, framesare(99)},
    // 100 frames less 2^31 wrap around the day to 19:04:18:02.
    {"JOG by the most negative distance, then POSITION REQUEST", {"02 06 10 07 00 00 00 80 69", "02 03 30 06 01 C9"},
     {"viewin [02 06 10 07 00 00 00 80 69 ]", "cmdin 1", "txout 04", "viewout [04 ]", "viewin [02 03 30 06 01 C9 ]",
      "txout 02 07 30 86 01 02 18 04 19 12", "viewout [02 07 30 86 01 02 18 04 19 12 ]"},
     at100},
    // Two data bytes: the upper two of the distance read 0, not the FF FF of the frame before.
    {"a short JOG reads 0 past its data", {"02 06 10 07 FF FF FF FF ED", "02 04 10 07 05 00 E4"},
     {"viewin [02 06 10 07 FF FF FF FF ED ]", "cmdin 1", "txout 04", "viewout [04 ]", "viewin [02 04 10 07 05 00 E4 ]",
      "cmdin 1", "txout 04", "viewout [04 ]"},
     at100, framesare(104)},
    {"VARIABLE PLAY writes the state only", {"02 04 10 08 01 80 67"},
     {"viewin [02 04 10 08 01 80 67 ]", "txout 04", "viewout [04 ]"}, [](tckey& k, fakeowner&) { k.settally(1); },
     [](tckey& k) {
         // With the state set to 1 beforehand, VARIABLE PLAY leaves the state at 9 and writes two
         // status bytes without passing on any cmdin event.
         EXPECT_EQ(k.tally, 9);
         EXPECT_EQ(k.statusarray[1], 0xA0);
         EXPECT_EQ(k.statusarray[2], 0x02);
     }},

    // Sense requests.
    {"POSITION REQUEST", {"02 03 30 06 01 C9"},
     {"viewin [02 03 30 06 01 C9 ]", "txout 02 07 30 86 01 04 03 02 01 3F", "viewout [02 07 30 86 01 04 03 02 01 3F ]"},
     [](tckey& k, fakeowner&) { k.setpoz("01:02:03:04"); }},
    {"POSITION REQUEST before any position", {"02 03 30 06 01 C9"},
     {"viewin [02 03 30 06 01 C9 ]", "txout 02 07 30 86 01 00 00 00 00 49", "viewout [02 07 30 86 01 00 00 00 00 49 ]"}},
    {"POSITION REQUEST of another type", {"02 03 30 06 00 CA"},
     {"viewin [02 03 30 06 00 CA ]", "txout 02 03 30 86 00 4A", "viewout [02 03 30 86 00 4A ]"}},
    {"the reply repeats CMD1 whole", {"02 03 31 06 01 C8"},
     {"viewin [02 03 31 06 01 C8 ]", "txout 02 07 31 86 01 04 03 02 01 3E", "viewout [02 07 31 86 01 04 03 02 01 3E ]"},
     [](tckey& k, fakeowner&) { k.setpoz("01:02:03:04"); }},
    {"OPEN PORT", {"02 03 30 01 00 CF"},
     {"viewin [02 03 30 01 00 CF ]", "txout 02 03 30 81 01 4E", "viewout [02 03 30 81 01 4E ]"}},
    {"PORT STATUS 01", {"02 03 30 05 01 CA"},
     {"viewin [02 03 30 05 01 CA ]", "txout 02 05 30 85 01 00 01 49", "viewout [02 05 30 85 01 00 01 49 ]"}},
    {"PORT STATUS 1F", {"02 03 30 05 1F AC"},
     {"viewin [02 03 30 05 1F AC ]", "txout 02 0E 30 85 1F 00 01 00 00 00 00 01 00 01 02 04 23",
      "viewout [02 0E 30 85 1F 00 01 00 00 00 00 01 00 01 02 04 23 ]"}},
    {"PORT STATUS 7F", {"02 03 30 05 7F 4C"},
     {"viewin [02 03 30 05 7F 4C ]", "txout 02 12 30 85 7F 00 01 00 00 00 00 00 00 00 00 01 00 01 02 04 C3",
      "viewout [02 12 30 85 7F 00 01 00 00 00 00 00 00 00 00 01 00 01 02 04 C3 ]"}},
    {"unknown sense request below 80", {"02 02 30 02 CE"}, {"viewin [02 02 30 02 CE ]", "txout 05", "viewout [05 ]"}},
    {"unknown sense request from 80 up", {"02 02 30 87 49"}, {"viewin [02 02 30 87 49 ]", "txout", "viewout []"}},
    {"a returned position is shown", {"02 07 30 86 01 24 59 59 23 50"},
     {"viewin [02 07 30 86 01 24 59 59 23 50 ]", "txout", "viewout []"}, nullptr,
     [](tckey& k) { EXPECT_EQ(k.caption, "23:59:59:24"); }},
    {"another group", {"02 02 40 01 BF"}, {"viewin [02 02 40 01 BF ]", "txout 05", "viewout [05 ]"}},

    // Framing.
    {"bad checksum drops the STX, the count starts a frame of 19", {"02 02 10 01 00", zeros14, "FF"},
     {"viewin [02 Err]", "viewin [02 10 01 00 " + zeros14 + " FF ]", "txout 05", "viewout [05 ]"}},
    {"a count too large for the ring", {"02 FD 00"}, {"viewin [02 Err]", "viewin [FD Err]", "viewin [00 Err]"}},
    {"a frame in two chunks", {"02 02 10", "01 EF"}, {"viewin [02 02 10 01 EF ]", "cmdin 3", "txout 04", "viewout [04 ]"}},
    {"single bytes from the controller", {"04 05 FF"}, {"viewin [04 Ack]", "viewin [05 Nak]", "viewin [FF Err]"}},
    {"two frames in one chunk", {"02 02 10 01 EF 02 03 30 06 00 CA"},
     {"viewin [02 02 10 01 EF ]", "cmdin 3", "txout 04", "viewout [04 ]", "viewin [02 03 30 06 00 CA ]",
      "txout 02 03 30 86 00 4A", "viewout [02 03 30 86 00 4A ]"}},
};

using VdcpExchange = exchangetest;

// Every row of the table runs through the fixture's check with the VDCP protocol selected.
TEST_P(VdcpExchange, WithAndWithoutMonitor)
{
    check(tckey::vdcp);
}

INSTANTIATE_TEST_SUITE_P(Vdcp, VdcpExchange, testing::ValuesIn(vdcpexchanges), rowname);

// The bad-checksum framing row, stopped one byte short, to show the frame being held rather than
// answered.
TEST(Vdcp, BadChecksumWaitsForNineteenBytesFromTheCount)
{
    tckey k;
    k.setprotocol(tckey::vdcp);
    fakeowner owner(k);
    owner.feed("02 02 10 01 00");
    owner.feed(zeros14);
    // Nothing is traced yet: neither the rejected STX nor the partial frame has produced a line.
    EXPECT_TRUE(owner.trace.empty());
    // 5 + 14 bytes fed, less the dropped STX, leaves 18 waiting for the frame of 19.
    EXPECT_EQ(k.pending(), 18);
}

// VARIABLE PLAY's state write also marks the state, so that a later settally with the same value
// does nothing.
TEST(Vdcp, AfterVariablePlayOnlyAnotherStateRebuildsTheStatus)
{
    tckey k;
    k.setprotocol(tckey::vdcp);
    fakeowner owner(k);
    k.settally(1);
    owner.feed("02 04 10 08 01 80 67");
    owner.trace.clear();

    k.settally(9);
    // Setting 9 again traces nothing and keeps the status byte VARIABLE PLAY wrote.
    EXPECT_TRUE(owner.trace.empty()) << "the state already reads 9";
    EXPECT_EQ(k.statusarray[1], 0xA0);
    k.settally(3);
    // A different state is reported to the owner and the status bytes are rebuilt from it.
    EXPECT_EQ(owner.trace, std::vector<std::string>{"newtally 3"});
    EXPECT_EQ(k.statusarray[1], 0x81);
    EXPECT_EQ(k.statusarray[2], 0x80);
}

// STEP takes the position before the stop, JOG after it: a position the
// player pushes while stopping counts for JOG only.
TEST(Vdcp, StepAndJogReadThePositionAroundTheStop)
{
    tckey k;
    k.setprotocol(tckey::vdcp);
    fakeowner owner(k);
    // Each event passed to the owner moves the position to 500, as a player pushing a new position
    // while it stops.
    owner.oncmdin = [&k](int32_t) { k.setframes(500); };

    k.setframes(100);
    owner.feed("02 02 10 05 EB");
    // STEP read 100 before its event, so the push to 500 is ignored: 100 + 1.
    EXPECT_EQ(k.frames, 101);

    k.setframes(100);
    owner.feed("02 03 10 07 05 E4");
    // JOG reads the position after its event, so it counts from the pushed 500: 500 + 5.
    EXPECT_EQ(k.frames, 505);
}

}  // namespace
}  // namespace vidrex
