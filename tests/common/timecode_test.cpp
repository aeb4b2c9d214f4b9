/*
 * Checks the timecode conversions between frame counts, text and movie frames at the three rates
 * the global tcstd selects: 0 for 25, 1 for 30 and 2 for 24 frames per second. frms2str wraps
 * counts into one day, str2frms parses text by position without validating it, and frmo2str and
 * str2frmo shift counts by the tczero and frmoffset preset. Each test that sets these globals
 * holds a rateguard, which puts them back when the test ends.
 */
#include <gtest/gtest.h>

#include "common/dkutil.h"
#include "tests/common/rateguard.h"

namespace vidrex {
namespace {

using namespace dkutil;

// One row: a value and what it gives at 25, 30 and 24 frames per second.
template <class In>
struct byrate {
    In in;
    const char* at25;
    const char* at30;
    const char* at24;
};

TEST(Timecode, CountToTextAtEveryRate)
{
    rateguard g;
    // At 25 frames per second 1234567 is 13 hours (1170000), 43 minutes (64500), 2 seconds (50)
    // and 17 frames.
    const byrate<double> rows[] = {
        {0, "00:00:00:00", "00:00:00:00", "00:00:00:00"},
        {24, "00:00:00:24", "00:00:00:24", "00:00:01:00"},
        {25, "00:00:01:00", "00:00:00:25", "00:00:01:01"},
        {1500, "00:01:00:00", "00:00:50:00", "00:01:02:12"},
        {86400, "00:57:36:00", "00:48:00:00", "01:00:00:00"},
        {90000, "01:00:00:00", "00:50:00:00", "01:02:30:00"},
        {108000, "01:12:00:00", "01:00:00:00", "01:15:00:00"},
        {1234567, "13:43:02:17", "11:25:52:07", "14:17:20:07"},
        {-1, "23:59:59:24", "23:59:59:29", "23:59:59:23"},
        {-25, "23:59:59:00", "23:59:59:05", "23:59:58:23"},
    };
    // Negative counts add one day: -25 at 30 frames per second is 2592000 - 25 = 2591975, shown as
    // 23:59:59:05.
    for (const auto& r : rows) {
        const char* expect[] = {r.at25, r.at30, r.at24};
        for (int std = 0; std < 3; ++std) {
            tcstd = std;
            EXPECT_EQ(frms2str(r.in), expect[std]) << r.in << " at tcstd " << std;
        }
    }
}

TEST(Timecode, DayBoundaryWrapsAtEachRate)
{
    rateguard g;
    const struct {
        int32_t std, lastframe;
        const char* last;
    } rows[] = {{0, 2159999, "23:59:59:24"}, {1, 2591999, "23:59:59:29"}, {2, 2073599, "23:59:59:23"}};
    for (const auto& r : rows) {
        tcstd = r.std;
        EXPECT_EQ(frms2str(r.lastframe), r.last);
        EXPECT_EQ(frms2str(r.lastframe + 1), "00:00:00:00");
        // Counts past one day wrap by the day length, so two days plus 25 reads the same as 25.
        EXPECT_EQ(frms2str(2.0 * (r.lastframe + 1) + 25), frms2str(25)) << "two days wrap too";
    }
}

TEST(Timecode, BelowMinusOneDayWrapsOnlyOnce)
{
    rateguard g;
    tcstd = 0;
    // -2160025 + one day = -25: the fields stay negative.
    EXPECT_EQ(frms2str(-2160025), "00:00:-1:00");
}

TEST(Timecode, I2sPadsOnlyOneCharacter)
{
    const std::pair<int32_t, const char*> rows[] = {{0, "00"}, {7, "07"}, {42, "42"}, {100, "100"}, {-5, "-5"}};
    for (auto [n, text] : rows)
        EXPECT_EQ(i2s(n), text);
}

TEST(Timecode, TextToCountWithoutValidation)
{
    rateguard g;
    const struct {
        const char* text;
        int32_t at25, at30, at24;
    } rows[] = {
        {"00:00:00:00", 0, 0, 0},
        {"01:00:00:00", 90000, 108000, 86400},
        {"10:20:30:12", 930762, 1116912, 893532},
        {"00:00:00:29", 29, 29, 29},
        {"23:59:59:24", 2159999, 2591994, 2073600},
        {"1:00:00:00", 90000, 108000, 86400},  // ten characters: fields 1:, 0:, 0: and 00
        {"--:--:--:--", 0, 0, 0},
        {"70:00:00:00", 6300000, 7560000, 6048000},
        {"", 0, 0, 0},
        {"5", 450005, 540005, 432005},  // its one character is both the hours and the frames
        {"ab:cd", 0, 0, 0},
    };
    // Frames are not checked against the rate: at 24 frames per second "23:59:59:24" sums to
    // 23*86400 + 59*1440 + 59*24 + 24 = 2073600, a whole day.
    for (const auto& r : rows) {
        const int32_t expect[] = {r.at25, r.at30, r.at24};
        for (int std = 0; std < 3; ++std) {
            tcstd = std;
            EXPECT_EQ(str2frms(r.text), expect[std]) << r.text << " at tcstd " << std;
        }
    }
    tcstd = 0;
    // 29 frames at 25 frames per second is one second and four frames.
    EXPECT_EQ(frms2str(str2frms("00:00:00:29")), "00:00:01:04");
    tcstd = 2;
    EXPECT_EQ(frms2str(str2frms("23:59:59:24")), "00:00:00:00");
}

TEST(Timecode, StepsWrapAroundTheDay)
{
    rateguard g;
    tcstd = 0;
    // Stepping past the last frame of the day gives midnight, and dectcstr below goes the other
    // way, to each rate's last frame.
    EXPECT_EQ(inctcstr("23:59:59:24"), "00:00:00:00");
    EXPECT_EQ(inctcstr("00:00:00:24"), "00:00:01:00");
    EXPECT_EQ(inctcstr("junk"), "00:00:00:01") << "a malformed text comes back well formed";
    const char* before_zero[] = {"23:59:59:24", "23:59:59:29", "23:59:59:23"};
    for (int std = 0; std < 3; ++std) {
        tcstd = std;
        EXPECT_EQ(dectcstr("00:00:00:00"), before_zero[std]);
    }
}

TEST(Timecode, PresetTiesMovieFramesToTimecode)
{
    rateguard g;
    tcstd = 0;
    tczero = 90000;
    frmoffset = 250;
    // frmo2str adds tczero less frmoffset: 250 - 250 + 90000 = 90000, one hour, and 0 gives 89750,
    // ten seconds before it; str2frmo undoes this, 90250 - 90000 + 250 = 500.
    EXPECT_EQ(frmo2str(250), "01:00:00:00");
    EXPECT_EQ(frmo2str(0), "00:59:50:00");
    EXPECT_EQ(str2frmo("01:00:10:00"), 500);

    tczero = 0;
    EXPECT_EQ(frmo2str(0), "23:59:50:00") << "a negative count wraps once around the day";

    // With tczero 0 and frmoffset 250, f + 250 maps back to f, which stays inside one day for each
    // value here, so the round trip is exact.
    for (int32_t f : {0, 250, 1000, 2159999 - 1})
        EXPECT_EQ(str2frmo(frmo2str(f + 250)), f + 250);
}

TEST(Timecode, PresetArithmeticWrapsInThirtyTwoBits)
{
    rateguard g;
    tczero = 0;
    frmoffset = 2;
    // INT32_MIN + 0 - 2 wraps to INT32_MAX - 1 instead of overflowing.
    EXPECT_EQ(frmo2str(INT32_MIN), frms2str(2147483646.0));
    // str2frmo gives the parsed count less tczero plus frmoffset, here 0 - 0 + 2.
    EXPECT_EQ(str2frmo("00:00:00:00"), 2);
}

TEST(Timecode, FeetTextIsEmpty)
{
    EXPECT_EQ(frmo2feet(12345), "");
}

TEST(Captions, TableAndFallback)
{
    const std::pair<int32_t, const char*> rows[] = {
        {1, "[]"},    {2, "||"},      {3, ">"},       {4, "<"},      {5, ">>"},    {6, "<<"},
        {11, "Goto"}, {18, "On"},     {19, "Off"},    {20, "Rhs"},   {21, "Auto"}, {22, "Man"},
        {23, "Rvw"},  {128, "-"},     {129, "+"},     {130, "||<"},  {131, "|<"},  {132, ">|"},
        {133, "M. In"}, {134, "M.Out"}, {135, ">||"}, {136, "Loop"}, {137, "10>"}, {138, "<10"},
        {142, "^"},   {143, "v"},     {150, "Goto"},
        {0, "???"},   {-1, "???"},    {7, "???"},     {8, "???"},    {9, "???"},   {10, "???"},
        {139, "???"}, {140, "???"},   {141, "???"},   {144, "???"},  {149, "???"},
    };
    for (auto [code, caption] : rows)
        EXPECT_EQ(cmd2caption(code), caption) << code;
}

}  // namespace
}  // namespace vidrex
