// The cue strip's shapes on a main screen of 1440 by 900 with 878
// available, alone or beside other screens: the window's rectangle, the
// marks' size and places, the paging controls.
#include <gtest/gtest.h>

#include "cuestrip/striplayout.h"
#include "tests/cuestrip/striprig.h"

namespace vidrex {
namespace {

// The main screen first, as the platform lists them.
const std::vector<std::vector<screeninfo>> screensets = {
    {screen1440()},
    {screen1440(), {{1440, 0, 1280, 1024}, {1440, 0, 1280, 1024}}},
    {screen1440(), {{1440, 0, 1280, 1024}, {1440, 0, 1280, 1024}}, {{-1920, 0, 1920, 1080}, {-1920, 0, 1920, 1080}}},
};

// A mode's expected window on the 1440 main screen, and whether its marks lie in two rows of six
// or in one column.
struct shaperow {
    int mode;
    QRect window;
    bool rows;
};

// Modes 1 and 2 span the bottom, one or two mark rows high (813 is 900 minus 87). Modes 3 and 4
// stand at the right, one or two marks wide.
const shaperow shapes[] = {
    {1, {0, 813, 1440, 87}, true},
    {2, {0, 726, 1440, 174}, true},
    {3, {1210, 40, 230, 868}, false},
    {4, {980, 40, 460, 868}, false},
};

TEST(StripLayout, UnitSizesComeFromTheMainScreen)
{
    const marksize unit = unitsize(screen1440());
    EXPECT_EQ(unit.width, 230);
    EXPECT_EQ(unit.height, 87);
    const marksize odd = unitsize({{0, 0, 1366, 768}, {0, 0, 1366, 745}});
    // The row layout leaves 60 pixels at the left, so the width is 1366 minus 60, over six marks;
    // for 1440 that is 1380 / 6 = 230.
    EXPECT_EQ(odd.width, 217) << "1306 / 6, the fraction dropped";
    EXPECT_EQ(odd.height, 74);
}

// The main screen beside, below or before another, anywhere: every shape
// lies on it as it lies on a main screen at the origin, moved by the
// screen's left and top.
TEST(StripLayout, AMainScreenAwayFromTheOriginHoldsTheSameShapes)
{
    const QPoint origins[] = {{1920, 0}, {0, 1080}, {-1440, -900}, {1280, 100}, {-1440, 0}};
    for (const QPoint& o : origins) {
        // The available area starts 22 below each screen's top, as on the origin screen.
        const screeninfo s{{o.x(), o.y(), 1440, 900}, {o.x(), o.y() + 22, 1440, 878}};
        for (const shaperow& r : shapes) {
            const std::optional<screenrect> got = striprect(r.mode, s);
            ASSERT_TRUE(got) << r.mode;
            EXPECT_EQ(QRect(got->left, got->top, got->width, got->height), r.window.translated(o))
                << "mode " << r.mode << " on a screen at " << o.x() << ", " << o.y();
        }
    }
}

class StripShape : public testing::Test {
protected:
    // Collects the marks' rectangles in the strip's own order.
    std::vector<QRect> markplaces(cuestrip& s)
    {
        std::vector<QRect> places;
        for (mark* m : s.marks)
            places.push_back(m->geometry());
        return places;
    }
};

TEST_F(StripShape, ModesOneToFourOnOneTwoAndThreeScreens)
{
    for (size_t set = 0; set < screensets.size(); ++set) {
        for (const shaperow& r : shapes) {
            striprig rig(screensets[set]);
            cuestrip& s = rig.open(r.mode);
            const std::string where = std::to_string(set + 1) + " screens, mode " + std::to_string(r.mode);
            EXPECT_EQ(s.shape, r.mode) << where;
            EXPECT_TRUE(s.isVisible()) << where;
            EXPECT_EQ(QRect(s.left(), s.top(), s.width(), s.height()), r.window) << where;
            std::vector<QRect> expected;
            for (int k = 0; k < 12; ++k) {
                // Rows put mark k at x 60 + (k mod 6) * 230 and y (k / 6) * 87; for k 7 that is
                // (290, 87). A column puts it at x 0 and y 24 + k * 87.
                const QPoint at = r.rows ? QPoint(60 + (k % 6) * 230, (k / 6) * 87) : QPoint(0, 24 + k * 87);
                expected.push_back(QRect(at, QSize(230, 87)));
            }
            EXPECT_EQ(markplaces(s), expected) << where;
            EXPECT_EQ(s.prevo->pos(), QPoint(0, 0)) << where;
            if (r.rows) {
                EXPECT_EQ(s.nexto->pos(), QPoint(40, 0)) << where;
                EXPECT_EQ(s.Slider1->geometry(), QRect(0, 24, 60, 16)) << where;
            } else {
                EXPECT_EQ(s.nexto->pos(), QPoint(210, 0)) << where;
                EXPECT_EQ(s.Slider1->geometry(), QRect(25, 0, 180, 16)) << where;
            }
        }
    }
}

TEST_F(StripShape, OneRowLeavesTheSecondRowBelowTheWindow)
{
    striprig rig;
    cuestrip& s = rig.open(1);
    // The second row starts at the window's bottom edge, so in mode 1 its marks lie outside the
    // window.
    EXPECT_EQ(rig.markno(7).y(), s.height());
    EXPECT_FALSE(s.rect().intersects(rig.markno(12).geometry()));
}

TEST_F(StripShape, ModeZeroHidesTheWindowAndKeepsItsRectangle)
{
    striprig rig;
    cuestrip& s = rig.open(2);
    // Mode 0 only hides the window; mark 8 keeps its mode-2 place (290, 87).
    config::putconfig("cuetrip_shape", 0);
    s.updshape();
    EXPECT_FALSE(s.isVisible());
    EXPECT_EQ(s.shape, 0);
    EXPECT_EQ(QRect(s.left(), s.top(), s.width(), s.height()), QRect(0, 726, 1440, 174));
    EXPECT_EQ(rig.markno(8).geometry(), QRect(290, 87, 230, 87));
}

TEST_F(StripShape, AbsentShapeOpensHidden)
{
    striprig rig;
    cuestrip& s = *cuestrip::touch();
    EXPECT_EQ(s.shape, 0);
    EXPECT_FALSE(s.isVisible()) << "the layout has the last word over the slider's showing";
    // The rig's shell is also expected to count one showing of the main window.
    EXPECT_EQ(rig.shell.shownmain, 1);
}

// Another mode keeps the window where it is and still sizes and arranges
// the marks, in a row when the window is wider than high.
TEST_F(StripShape, OtherModesKeepTheRectangle)
{
    for (int mode : {5, -1}) {
        striprig rig;
        config::putconfig("cuestrip_left", 30);
        config::putconfig("cuestrip_top", 50);
        cuestrip& s = rig.open(mode);
        EXPECT_TRUE(s.isVisible()) << mode;
        // Modes 5 and -1 keep the stored left and top. Both lay the marks out in rows: mark 3 at
        // 60 + 2 * 230 = 520, mark 9 one row lower.
        EXPECT_EQ(QRect(s.left(), s.top(), s.width(), s.height()), QRect(30, 50, 2019, 81)) << mode;
        EXPECT_EQ(rig.markno(3).geometry(), QRect(520, 0, 230, 87)) << mode;
        EXPECT_EQ(rig.markno(9).geometry(), QRect(520, 87, 230, 87)) << mode;
    }
    striprig rig;
    config::putconfig("cuestrip_width", 300);
    config::putconfig("cuestrip_height", 600);
    rig.open(7);
    // A stored window 300 wide and 600 high lays the marks in a column instead.
    EXPECT_EQ(rig.markno(3).geometry(), QRect(0, 24 + 2 * 87, 230, 87)) << "higher than wide: a column";
}

TEST_F(StripShape, TheScreenIsReadAtEveryLayout)
{
    striprig rig;
    cuestrip& s = rig.open(1);
    // Within this scope the wider screen replaces the listed one, and updshape reads it. The width
    // unit becomes (1920 - 60) / 6 = 310, so mark 2 starts at 60 + 310 = 370.
    fakescreens wider(std::vector<screeninfo>{{{0, 0, 1920, 1080}, {0, 25, 1920, 1055}}});
    s.updshape();
    EXPECT_EQ(QRect(s.left(), s.top(), s.width(), s.height()), QRect(0, 975, 1920, 105));
    EXPECT_EQ(rig.markno(2).geometry(), QRect(370, 0, 310, 105));
}

}  // namespace
}  // namespace vidrex
