// Paging the twelve marks over the cue array: how far the slider reaches,
// where a page may start, the step buttons, and that paging never changes
// a cue.
#include <gtest/gtest.h>

#include <QTest>

#include "cuestrip/paging.h"
#include "tests/cuestrip/striprig.h"

namespace vidrex {
namespace {

cuearraytype cuesupto(int n)
{
    cuearraytype a;
    for (int i = 0; i < n; ++i)
        a[static_cast<size_t>(i)].frms = i;
    return a;
}

TEST(PagingRule, TheSliderReachesPastTheLastCueAndThePageStopsAtIt)
{
    struct row {
        int cues;       // slots 0 to cues - 1 hold one
        int empty;      // the first empty slot found
        int maximum;
        int dragged;    // a value the operator asks for
        int start;      // the page start it comes to
    } rows[] = {
        {0, 0, 7, 5, 0},
        {10, 10, 17, 15, 9},
        {10, 10, 17, 9, 9},
        {10, 10, 17, 3, 3},
        {237, 237, 244, 244, 236},
        {238, 238, 248, 248, 237},
        {249, 249, 248, 248, 248},
        {257, 249, 248, 200, 200},
    };
    for (const row& r : rows) {
        const cuearraytype a = cuesupto(r.cues);
        EXPECT_EQ(firstemptyslot(a), r.empty) << r.cues << " cues";
        EXPECT_EQ(pagemaximum(r.empty), r.maximum) << r.cues << " cues";
        EXPECT_EQ(pagestart(r.dragged, r.empty), r.start) << r.cues << " cues, dragged to " << r.dragged;
    }
}

TEST(PagingRule, SlotsPastTheSliderAreNotSearched)
{
    cuearraytype a = cuesupto(257);
    a[250].frms = -1;
    EXPECT_EQ(firstemptyslot(a), 249);
}

class Paging : public testing::Test {
protected:
    striprig rig;
};

TEST_F(Paging, DraggingPastTheCuesSnapsBackToTheLastOne)
{
    cuestrip& s = rig.open();
    rig.fillcues(10);
    s.Slider1->setValue(15);
    EXPECT_EQ(s.Slider1->maximum(), 17);
    EXPECT_EQ(s.Slider1->value(), 9);
    EXPECT_EQ(s.offset, 9);
    rig.ticks(cuestrip::refreshticks);
    EXPECT_EQ(rig.markno(1).markfrm, 1000) << "cue 9";
    for (int k = 2; k <= 12; ++k)
        EXPECT_EQ(rig.markno(k).markfrm, -1) << "mark " << k;
}

TEST_F(Paging, WithoutCuesThePageStaysAtTheStart)
{
    cuestrip& s = rig.open();
    QTest::mouseClick(s.nexto, Qt::LeftButton);
    EXPECT_EQ(s.Slider1->value(), 0);
    EXPECT_EQ(s.Slider1->maximum(), 7);
    EXPECT_EQ(rig.shell.waitload, cuestrip::refreshticks) << "the step ran the paging";
}

TEST_F(Paging, AFullArrayPagesToTheEnd)
{
    cuestrip& s = rig.open();
    rig.fillcues(249);
    s.Slider1->setValue(248);
    EXPECT_EQ(s.Slider1->maximum(), 248);
    EXPECT_EQ(s.Slider1->value(), 248);
    EXPECT_EQ(s.offset, 248);
}

TEST_F(Paging, TheStepButtonsRunThePagingAsADragDoes)
{
    cuestrip& s = rig.open();
    rig.fillcues(30);
    QTest::mouseClick(s.nexto, Qt::LeftButton);
    QTest::mouseClick(s.nexto, Qt::LeftButton);
    EXPECT_EQ(s.offset, 2);
    EXPECT_EQ(s.Slider1->maximum(), 37);
    rig.shell.waitload = 0;
    QTest::mouseClick(s.prevo, Qt::LeftButton);
    EXPECT_EQ(s.offset, 1);
    EXPECT_EQ(rig.shell.waitload, cuestrip::refreshticks);
}

TEST_F(Paging, TheStepButtonsStopAtTheEnds)
{
    cuestrip& s = rig.open();
    QTest::mouseClick(s.prevo, Qt::LeftButton);
    EXPECT_EQ(rig.shell.waitload, 0) << "at 0";

    rig.fillcues(257);
    s.Slider1->setValue(248);
    rig.shell.waitload = 0;
    QTest::mouseClick(s.nexto, Qt::LeftButton);
    EXPECT_EQ(s.Slider1->value(), 248);
    EXPECT_EQ(rig.shell.waitload, 0) << "at 248";
}

TEST_F(Paging, NoCueIsSelectedAfterPaging)
{
    cuestrip& s = rig.open();
    rig.fillcues(20);
    rig.refresh();
    s.setselected(1);
    QTest::mouseClick(s.nexto, Qt::LeftButton);
    rig.refresh();
    EXPECT_EQ(s.selected, -1);
    for (int k = 1; k <= 12; ++k)
        EXPECT_EQ(rig.markno(k).border().palette().color(QPalette::Window), QColor(0x00FFFF)) << "mark " << k;
}

// Paging changes no cue. A mark may show empty while its slot holds a
// cue: the movie gave no picture of the frame, or the mark still shows the
// page of the movie before. Writing the marks back before the page
// changes would erase those cues.
TEST_F(Paging, PagingChangesNoCue)
{
    cuestrip& s = rig.open();
    rig.fillcues(60);
    s.updstrip();
    rig.ticks(cuestrip::refreshticks);
    rig.shell.player_.answerall([](const scriptedplayer::asked& a) {
        return a.frame == 300 ? QImage() : scriptedplayer::picture(a.width, a.height, 0x808080);
    });
    ASSERT_EQ(rig.markno(3).markfrm, -1) << "no picture of cue 2";
    QTest::mouseClick(s.nexto, Qt::LeftButton);
    EXPECT_EQ(s.cuearray[2].frms, 300);

    s.Slider1->setValue(40);
    rig.refresh();
    ASSERT_EQ(rig.markno(1).tag, 40);
    // Another movie's cues; the marks are emptied until the refresh
    // reaches them.
    for (int i = 0; i < 60; ++i)
        s.cuearray[static_cast<size_t>(i)].frms = 5000 + i;
    s.clrstrip();
    QTest::mouseClick(s.nexto, Qt::LeftButton);
    for (int i = 0; i < 60; ++i)
        ASSERT_EQ(s.cuearray[static_cast<size_t>(i)].frms, 5000 + i) << "slot " << i;
    EXPECT_EQ(rig.shell.saves, 0);
}

}  // namespace
}  // namespace vidrex
