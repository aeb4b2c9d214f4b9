/*
 * Checks the global frame list tolist, where -1 marks a free entry: toinsert keeps the frames in
 * use sorted at the front without duplicates, todelete closes the gap it leaves, and a full list
 * gives up its largest frame to a smaller newcomer. The list is shared by every test, so each one
 * clears it first and reads it back through inuse and freefrom. The file also checks splittab and
 * getserialportn, whose device list is swapped in through setserialdevicelister.
 */
#include <gtest/gtest.h>

#include <vector>

#include "common/dkutil.h"
#include "platform/messages.h"
#include "platform/serialdevices.h"

namespace vidrex {
namespace {

using namespace dkutil;

// The frames in use, up to the first free entry.
std::vector<int32_t> inuse()
{
    std::vector<int32_t> v;
    for (int32_t f : tolist) {
        if (f == -1)
            break;
        v.push_back(f);
    }
    return v;
}

// True when every entry from i to the end is free; together with inuse this shows the used part is
// a sorted prefix with only free entries after it.
bool freefrom(size_t i)
{
    for (; i < tolist.size(); ++i)
        if (tolist[i] != -1)
            return false;
    return true;
}

TEST(FrameList, StartsAllZeroSoInsertsFindNoRoom)
{
    // Runs first in this binary: the list has not been cleared yet.
    tolist.fill(0);
    // With every entry 0 there is no free slot, so 0 is a duplicate and 500 lies above every frame
    // of a full list, and neither insert changes anything.
    toinsert(0);
    toinsert(500);
    for (int32_t f : tolist)
        EXPECT_EQ(f, 0);
}

TEST(FrameList, InsertKeepsOrderWithoutDuplicates)
{
    toclear();
    toinsert(500);
    toinsert(100);
    toinsert(300);
    EXPECT_EQ(inuse(), (std::vector<int32_t>{100, 300, 500}));
    EXPECT_TRUE(freefrom(3));
    toinsert(300);
    EXPECT_EQ(inuse(), (std::vector<int32_t>{100, 300, 500}));

    todelete(100);
    EXPECT_EQ(inuse(), (std::vector<int32_t>{300, 500}));
    todelete(400);
    EXPECT_EQ(inuse(), (std::vector<int32_t>{300, 500}));
    EXPECT_TRUE(freefrom(2));

    todelete(300);
    todelete(500);
    EXPECT_TRUE(freefrom(0));
}

TEST(FrameList, FullListDropsItsLargestFrame)
{
    toclear();
    for (int32_t f = 0; f < tolistsize; ++f)
        toinsert(2 * f + 2);  // 2, 4, ... 2050
    // Inserting 3 into the full list of 2 to 2050 shifts every frame above 2 up one place, so the
    // last one, 2050, falls off the end.
    toinsert(3);
    EXPECT_EQ(tolist[0], 2);
    EXPECT_EQ(tolist[1], 3);
    EXPECT_EQ(tolist[tolistsize - 1], 2 * (tolistsize - 1)) << "2050 was pushed out";
    toinsert(99999);
    EXPECT_EQ(tolist[tolistsize - 1], 2 * (tolistsize - 1)) << "a frame above all of them is not taken";

    // The largest frame of a full list can be deleted too.
    todelete(2 * (tolistsize - 1));
    EXPECT_EQ(tolist[tolistsize - 1], -1);
}

TEST(SplitTab, SplitsAtTheFirstTab)
{
    const struct {
        std::string line, before, after;
    } rows[] = {
        {"90000\t250", "90000", "250"},
        {"no tab", "", "no tab"},
        {"a\tb\tc", "a", "b\tc"},
        {"\tx", "", "x"},
        {"", "", ""},
    };
    // splittab returns the text before the first tab and leaves what follows it in line; with no
    // tab it returns empty and leaves the line whole.
    for (auto r : rows) {
        std::string line = r.line;
        EXPECT_EQ(splittab(line), r.before);
        EXPECT_EQ(line, r.after);
    }
}

TEST(SerialPortLookup, ByPlaceInTheMachineList)
{
    messagerecorder messages;
    setserialdevicelister([] { return std::vector<std::string>{"/dev/ttyUSB0", "/dev/ttyUSB1"}; });
    EXPECT_EQ(getserialportn(1), "/dev/ttyUSB1");
    EXPECT_TRUE(messages.shown.empty());
    // Indexes start at 0, so 2 is past the two devices; each miss, the negative one included, adds
    // one "serial port not found" message.
    EXPECT_EQ(getserialportn(2), std::nullopt);
    EXPECT_EQ(getserialportn(-1), std::nullopt);
    EXPECT_EQ(messages.shown, (std::vector<std::string>{"serial port not found", "serial port not found"}));

    setserialdevicelister([] { return std::vector<std::string>{}; });
    EXPECT_EQ(getserialportn(0), std::nullopt);
    setserialdevicelister({});
}

}  // namespace
}  // namespace vidrex
