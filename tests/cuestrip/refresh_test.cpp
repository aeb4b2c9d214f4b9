// The staged refresh, one mark per main-loop poll; the selected cue and the
// commands that step, locate and delete it; emptying the strip and
// redrawing its texts.
#include <gtest/gtest.h>

#include <numeric>

#include "tests/cuestrip/striprig.h"

namespace vidrex {
namespace {

// Each test gets its own rig and strip. pollbypoll and tags read the rig's player and marks.
class Refresh : public testing::Test {
protected:
    // The frame each poll asked a picture of, -1 for a poll that asked none.
    std::vector<int32_t> pollbypoll(int polls)
    {
        // A poll counts as asking only if the picture list grew during its tick. The frame
        // recorded is then the newest request's.
        std::vector<int32_t> asked;
        for (int i = 0; i < polls; ++i) {
            const size_t before = rig.shell.player_.pictures.size();
            rig.tick();
            asked.push_back(rig.shell.player_.pictures.size() > before ? rig.shell.player_.pictures.back().frame : -1);
        }
        return asked;
    }
    // The tags in the strip's own order, mark 1 first.
    std::vector<int32_t> tags()
    {
        std::vector<int32_t> t;
        for (mark* m : rig.strip().marks)
            t.push_back(m->tag);
        return t;
    }

    striprig rig;
};

// updstrip sets the count to 14. The first poll asks nothing, polls 2 to 13 refresh marks 1 to 12,
// and the polls after that ask nothing.
TEST_F(Refresh, FourteenPollsRefreshTheTwelveMarksInOrder)
{
    cuestrip& s = rig.open();
    rig.fillcues(20);
    s.updstrip();
    EXPECT_EQ(rig.shell.waitload, 14);
    const std::vector<int32_t> expected = {-1, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100, 1200, -1, -1};
    EXPECT_EQ(pollbypoll(15), expected);
    for (int k = 1; k <= 12; ++k)
        EXPECT_EQ(rig.markno(k).markfrm, 100 * k) << "mark " << k;
}

// 35 is the count the test stands in for the cue file's reader. Marks are refreshed only at counts
// 12 down to 1, so 22 polls ask nothing, mark 1 comes at index 22, mark 12 at index 33, and index
// 34 asks nothing.
TEST_F(Refresh, AfterAMovieOpensTwentyTwoPollsPassFirst)
{
    rig.open();
    rig.fillcues(20);
    rig.shell.waitload = 35;  // the cue file's reader
    const std::vector<int32_t> asked = pollbypoll(35);
    EXPECT_EQ(std::count(asked.begin(), asked.begin() + 22, -1), 22);
    EXPECT_EQ(asked[22], 100);
    EXPECT_EQ(asked[33], 1200);
    EXPECT_EQ(asked[34], -1);
}

// Six polls have refreshed marks 1 to 5. Restarting resets the count, so mark 1 is asked again
// with its new frame 7. Mark 2's frame is unchanged, so it asks for nothing.
TEST_F(Refresh, ARefreshStartedAgainBeginsWithTheFirstMark)
{
    cuestrip& s = rig.open();
    rig.fillcues(20);
    s.updstrip();
    rig.ticks(6);
    s.cuearray[0].frms = 7;
    s.updstrip();
    const std::vector<int32_t> asked = pollbypoll(3);
    EXPECT_EQ(asked, (std::vector<int32_t>{-1, 7, -1})) << "mark 2 already shows its cue";
}

// Step 1 refreshes mark 12, so step c refreshes mark 13 - c. Zero, 13 and above, and negative
// steps touch no mark.
TEST_F(Refresh, OnlyStepsTwelveToOneRefreshAMark)
{
    cuestrip& s = rig.open();
    rig.fillcues(20);
    for (int32_t ch : {0, 13, 14, -1, 35, -2147483647})
        s.updstripi(ch);
    EXPECT_TRUE(rig.shell.player_.pictures.empty());
    for (int k = 1; k <= 12; ++k)
        EXPECT_EQ(rig.markno(k).markfrm, -1) << "mark " << k;
    s.updstripi(1);
    EXPECT_EQ(rig.markno(12).markfrm, 1200);
}

// Setting the slider starts the refresh, and 14 polls run it through to the end.
TEST_F(Refresh, APageFromTwentyShowsSlotsTwentyToThirtyOne)
{
    cuestrip& s = rig.open();
    rig.fillcues(40);
    s.Slider1->setValue(20);
    rig.ticks(14);
    std::vector<int32_t> expected;
    for (int32_t i = 20; i < 32; ++i)
        expected.push_back(i);
    EXPECT_EQ(tags(), expected);
}

// The marks stand for the first page at once; their pictures wait for the
// refresh.
TEST_F(Refresh, EmptyingTheStripKeepsTheSliderAndSelection)
{
    // clrstrip puts the marks back on slots 0 to 11 and empties them, but leaves the slider at 40
    // and the selection at 45. Slot 45 is not on that page, so no mark is blue until slot 5 is
    // selected.
    cuestrip& s = rig.open();
    rig.fillcues(60);
    s.Slider1->setValue(40);
    rig.refresh();
    s.setselected(45);
    s.clrstrip();
    EXPECT_EQ(s.offset, 0);
    EXPECT_EQ(s.Slider1->value(), 40);
    EXPECT_EQ(s.selected, 45);
    std::vector<int32_t> firstpage(12);
    std::iota(firstpage.begin(), firstpage.end(), 0);
    EXPECT_EQ(tags(), firstpage);
    for (int k = 1; k <= 12; ++k) {
        EXPECT_EQ(rig.markno(k).markfrm, -1) << "mark " << k;
        EXPECT_EQ(rig.markno(k).border().palette().color(QPalette::Window), QColor(0x00FFFF))
            << "slot 45 is not on the page: mark " << k;
    }
    s.setselected(5);
    EXPECT_EQ(rig.markno(6).border().palette().color(QPalette::Window), QColor(0x0000FF));
}

TEST_F(Refresh, ANewPresetRewritesEveryMarksTime)
{
    cuestrip& s = rig.open();
    rig.fillcues(12);
    rig.refresh();
    // With 90000 frames to the hour, frame 100 reads 01:00:00:00. Mark 12's frame 1200 is 1100
    // frames later, which is 44 seconds.
    dkutil::tczero = 90000;  // 01:00:00:00 at movie frame 100
    dkutil::frmoffset = 100;
    // The texts keep the old reading (frame 100 at 25 frames a second) until updalldisp redraws
    // them.
    EXPECT_EQ(rig.markno(1).tcval.caption, "00:00:04:00");
    s.updalldisp();
    EXPECT_EQ(rig.markno(1).tcval.caption, "01:00:00:00");
    EXPECT_EQ(rig.markno(12).tcval.caption, "01:00:44:00");
    EXPECT_TRUE(rig.shell.player_.pictures.empty()) << "the pictures stay";
}

// --- selection -------------------------------------------------------------

using Selection = Refresh;

// Stepping forward stops at 254, and -1 steps forward to 0. Stepping back stops at 0, and -1 stays
// -1.
TEST_F(Selection, SteppingTheSelection)
{
    cuestrip& s = rig.open();
    struct row {
        int32_t from;
        bool next;
        int32_t to;
    } rows[] = {
        {0, true, 1}, {-1, true, 0}, {253, true, 254}, {254, true, 254},
        {5, false, 4}, {1, false, 0}, {0, false, 0}, {-1, false, -1},
    };
    for (const row& r : rows) {
        s.selected = r.from;
        r.next ? s.selectnext() : s.selectprev();
        EXPECT_EQ(s.selected, r.to) << (r.next ? "next from " : "prev from ") << r.from;
    }
}

// Slot 12 lies just past the page of slots 0 to 11, so no mark turns blue. Stepping back to 11
// lights mark 12.
TEST_F(Selection, TheMarkOfTheSelectedCueTurnsBlueWithoutPaging)
{
    cuestrip& s = rig.open();
    rig.fillcues(20);
    rig.refresh();
    s.setselected(11);
    s.selectnext();
    EXPECT_EQ(s.selected, 12);
    EXPECT_EQ(s.offset, 0) << "the strip does not page to it";
    for (int k = 1; k <= 12; ++k)
        EXPECT_EQ(rig.markno(k).border().palette().color(QPalette::Window), QColor(0x00FFFF)) << "mark " << k;
    s.selectprev();
    EXPECT_EQ(rig.markno(12).border().palette().color(QPalette::Window), QColor(0x0000FF));
}

TEST_F(Selection, BeforeTheFirstRefreshTheFirstMarkAloneShowsSlotZeroSelected)
{
    cuestrip& s = rig.open();
    s.setselected(0);
    for (int k = 1; k <= 12; ++k)
        EXPECT_EQ(rig.markno(k).border().palette().color(QPalette::Window), QColor(k == 1 ? 0x0000FF : 0x00FFFF))
            << "mark " << k;
}

// The first goselected locates slot 0's cue, 100, so the selection starts at 0. Of the rest, only
// slot 2 (300) holds a cue. An empty slot, -1 and 300 locate nothing.
TEST_F(Selection, GotoCueLocatesTheSelectedCueOnly)
{
    cuestrip& s = rig.open();
    rig.fillcues(3);
    s.goselected();
    s.setselected(2);
    s.goselected();
    s.setselected(5);  // empty
    s.goselected();
    s.setselected(-1);  // none
    s.goselected();
    s.setselected(300);  // past the array
    s.goselected();
    EXPECT_EQ(rig.shell.player_.locates, (std::vector<int32_t>{100, 300}));
}

// --- deletion --------------------------------------------------------------

TEST_F(Selection, DeletingMovesTheLaterCuesDownAndKeepsEverySlot)
{
    // Slot 256 is given a cue to show that the shift runs to the end of the array. Each cue's
    // frame goes into the frame list so that the deleted 400 can be checked for.
    cuestrip& s = rig.open();
    rig.fillcues(10);
    s.cuearray[256].frms = 99999;
    for (int i = 0; i < 10; ++i)
        dkutil::toinsert(100 * (i + 1));
    rig.refresh();
    s.setselected(3);
    s.deleteselected();
    for (int i = 3; i <= 8; ++i)
        EXPECT_EQ(s.cuearray[static_cast<size_t>(i)].frms, 100 * (i + 2)) << "slot " << i;
    EXPECT_EQ(s.cuearray[9].frms, -1);
    EXPECT_EQ(s.cuearray[255].frms, 99999);
    EXPECT_EQ(s.cuearray[256].frms, -1) << "an empty slot comes in at the end";
    EXPECT_EQ(s.selected, 3) << "the cue after the deleted one is selected";
    EXPECT_EQ(rig.shell.waitload, 14);
    EXPECT_EQ(rig.shell.saves, 0) << "the file follows with its next write";
    EXPECT_EQ(std::find(dkutil::tolist.begin(), dkutil::tolist.end(), 400), dkutil::tolist.end());

    // After the 14 polls, mark 4 shows the cue that moved down (500), mark 10 shows the emptied
    // slot 9, and the selection stays on slot 3, so mark 4 is blue.
    rig.ticks(14);
    EXPECT_EQ(rig.markno(4).markfrm, 500);
    EXPECT_EQ(rig.markno(10).markfrm, -1);
    EXPECT_EQ(rig.markno(4).border().palette().color(QPalette::Window), QColor(0x0000FF));
}

TEST_F(Selection, DeletingWithoutASelectedCueDoesNothing)
{
    cuestrip& s = rig.open();
    rig.fillcues(10);
    // -1 selects nothing, and 257 and 300 lie past the array. None of them deletes a cue or starts
    // a refresh.
    for (int32_t selected : {-1, 257, 300}) {
        s.setselected(selected);
        s.deleteselected();
    }
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(s.cuearray[static_cast<size_t>(i)].frms, 100 * (i + 1));
    EXPECT_EQ(rig.shell.waitload, 0);
}

}  // namespace
}  // namespace vidrex
