/*
 * Checks the byte helpers of the serial protocol: timecode text to BCD bytes, the Sony checksum,
 * hex and BCD text, the speed scale, little-endian reads and timecode bytes back to movie frames.
 * sonyarray2frmo reads the global rate and preset, so that test saves them with a rateguard before
 * changing them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "common/dkutil.h"
#include "tests/common/rateguard.h"

namespace vidrex {
namespace {

using namespace dkutil;

std::string bytes(std::initializer_list<int> b)
{
    std::string s;
    for (int x : b)
        s += static_cast<char>(x);
    return s;
}

TEST(ProtocolBytes, TimecodeToBcdBytes)
{
    // The four BCD fields come out frames first, so the hours byte ends up last.
    EXPECT_EQ(appendtcstr("", "01:02:03:04"), bytes({0x04, 0x03, 0x02, 0x01}));
    EXPECT_EQ(appendtcstr("", "23:59:59:24"), bytes({0x24, 0x59, 0x59, 0x23}));
    EXPECT_EQ(appendtcstr(bytes({0x74, 0x04}), "01:30:20:10"), bytes({0x74, 0x04, 0x10, 0x20, 0x30, 0x01}));
    EXPECT_EQ(appendtcstr("", "--:--:--:--"), bytes({0, 0, 0, 0}));
    EXPECT_EQ(bcdchr("59"), 0x59);
    // A non-digit second character leaves only the first digit, in the low nibble: "7x" gives
    // 0x07, not 0x70.
    EXPECT_EQ(bcdchr("7x"), 0x07);
}

TEST(ProtocolBytes, SonyChecksum)
{
    const struct {
        std::string in, out;
    } rows[] = {
        {bytes({0x20, 0x01}), bytes({0x20, 0x01, 0x21})},
        {bytes({0x10, 0x01}), bytes({0x10, 0x01, 0x11})},
        {bytes({0x61, 0x0C, 0x03}), bytes({0x61, 0x0C, 0x03, 0x70})},
        {bytes({0x74, 0x04, 0x24, 0x59, 0x59, 0x23}), bytes({0x74, 0x04, 0x24, 0x59, 0x59, 0x23, 0x71})},
        // Only CMD1, CMD2 and the announced data count; later bytes stay in front.
        {bytes({0x61, 0x0C, 0x03, 0x55}), bytes({0x61, 0x0C, 0x03, 0x55, 0x70})},
    };
    // The sum keeps only its low byte: 0x74 + 0x04 + 0x24 + 0x59 + 0x59 + 0x23 is 0x171, appended
    // as 0x71.
    for (const auto& r : rows)
        EXPECT_EQ(appendsum(r.in), r.out);
}

TEST(ProtocolBytes, NibblesAndHex)
{
    EXPECT_EQ(byte2int(0x59), 59);
    // byte2int takes the high nibble times ten plus the low nibble without checking for digits:
    // 0x1A gives 10 + 10 = 20, 0xFF gives 150 + 15 = 165.
    EXPECT_EQ(byte2int(0x1A), 20);
    EXPECT_EQ(byte2int(0xFF), 165);
    EXPECT_EQ(bcd2text(0x59), "59");
    EXPECT_EQ(bcd2text(0x3A), "3:");
    EXPECT_EQ(byte2hex(10), "0A");
    EXPECT_EQ(byte2hex(255), "FF");
    EXPECT_EQ(byte2hex(0), "00");
    EXPECT_EQ(string2hex(bytes({0x10, 0x01, 0x11})), "10 01 11 ");
    EXPECT_EQ(str2hex("avc1"), "61 76 63 31 ");
    EXPECT_EQ(string2hex(""), "");
    const std::vector<uint8_t> frame{0x20, 0x01, 0x21, 0x99};
    // The count is the last index shown, so 2 prints three bytes.
    EXPECT_EQ(array2hex(frame, 2), "20 01 21 ");
    EXPECT_EQ(array2hex(frame, -1), "");
    EXPECT_EQ(array2hex(frame, 99), "20 01 21 99 ") << "never past the array";
    EXPECT_EQ(bool2str(true), "True");
    EXPECT_EQ(bool2str(false), "False");
}

TEST(ProtocolBytes, SonySpeedScale)
{
    const std::pair<int, int32_t> rows[] = {
        {0, 10},      {1, 10},      {16, 31},     {32, 100},    {48, 316},    {63, 930},
        {64, 1000},   {65, 1074},   {68, 1333},   {72, 1778},   {79, 2942},   {80, 3162},
        {96, 10000},  {112, 31622}, {118, 48696}, {127, 93057}, {128, 100000}, {255, 930572040},
    };
    // The rows fit 10 to the power n/32 + 1, truncated: 64 gives 10^3 = 1000, and 16 gives 10^1.5,
    // about 31.6, kept as 31.
    for (auto [n, speed] : rows)
        EXPECT_EQ(sony2frac(static_cast<uint8_t>(n)), speed) << n;
}

TEST(ProtocolBytes, LittleEndianInt32)
{
    const std::vector<uint8_t> a{0x10, 0x27, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x80};
    EXPECT_EQ(ba2int32(a, 0), 10000);
    EXPECT_EQ(ba2int32(a, 4), -1);
    EXPECT_EQ(ba2int32(a, 8), INT32_MIN);
    EXPECT_EQ(ba2int32(a, 10), 0x8000) << "bytes past the array read as 0";
}

TEST(ProtocolBytes, TimecodeBytesToMovieFrames)
{
    rateguard g;
    tczero = 0;
    frmoffset = 0;
    tcstd = 0;
    // The bytes run frames, seconds, minutes, hours: 23*90000 + 59*1500 + 59*25 + 24 = 2159999 at
    // 25 frames per second.
    EXPECT_EQ(sonyarray2frmo(std::vector<uint8_t>{0x24, 0x59, 0x59, 0x23}, 0), 2159999u);
    EXPECT_EQ(sonyarray2frmo(std::vector<uint8_t>{0x64, 0xD9, 0xD9, 0x63}, 0), 2159999u) << "flag bits ignored";
    tcstd = 1;
    EXPECT_EQ(sonyarray2frmo(std::vector<uint8_t>{0x29, 0x59, 0x59, 0x23}, 0), 2591999u);
    tcstd = 0;
    tczero = 90000;
    // The result is the count less tczero plus frmoffset, as unsigned 32 bits: 0 - 90000 wraps to
    // 4294967296 - 90000.
    EXPECT_EQ(sonyarray2frmo(std::vector<uint8_t>{0, 0, 0, 0}, 0), 4294877296u);
    tczero = 0;
    frmoffset = 250;
    // Offset 2 skips two bytes, leaving one hour: 90000 + 250.
    EXPECT_EQ(sonyarray2frmo(std::vector<uint8_t>{9, 9, 0x00, 0x00, 0x00, 0x01}, 2), 90250u);
}

}  // namespace
}  // namespace vidrex
