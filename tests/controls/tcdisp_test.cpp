/*
 * Tests tcdisp, the timecode display: its text size on opening, and its drawing of text, cursor
 * box and frame. Also how addkey edits the text, what unchanged values do, and where a click puts
 * the cursor. Pictures go to an imagesurface whose presented count and last picture the tests
 * read. Keys that are not digits, cursor moves or steps reach the keyout callback the fixture
 * records.
 */
#include "controls/tcdisp.h"

#include <gtest/gtest.h>

#include <QTest>
#include <cmath>

#include "common/dkutil.h"
#include "platform/canvas.h"
#include "platform/fonts.h"
#include "tests/controls/settingsfolder.h"
#include "tests/support/pictures.h"

namespace vidrex {
namespace {

// The keypad's display as it stands after the keypad's opening.
class TimecodeDisplay : public testing::Test {
protected:
    TimecodeDisplay() : surface(104, 28)
    {
        disp.rad = 6;
        disp.Textfont = "System";
        disp.litcolor = 0x80FF80;
        disp.textsize = 14;
        disp.tcstr = "Caption";
        // The surface is set before Event_Open so that the opening's own draw lands on it;
        // settextsize(16) afterwards replaces the size the opening took from the height.
        disp.setsurface(&surface);
        disp.Event_Open();
        disp.highlight = true;
        disp.offcolor = 0xFFFFFF;
        disp.settextsize(16);
        disp.settc("00:00:00:00");
        disp.keyout = [this](uint8_t c) { keysout.push_back(c); };
    }
    void type(const std::string& keys)
    {
        for (char c : keys)
            disp.addkey(std::string(1, c));
    }

    settingsfolder settings;
    imagesurface surface;
    tcdisp disp;
    std::vector<int> keysout;
};

TEST_F(TimecodeDisplay, OpeningSizesTheTextFromTheHeight)
{
    tcdisp fresh;
    imagesurface s(104, 28);
    fresh.setsurface(&s);
    fresh.Event_Open();
    EXPECT_EQ(fresh.Textfont, "Tahoma");
    // On a 28-high surface the opening picks size 20 with baseline 20; size 16 moves the baseline
    // to 18.
    EXPECT_EQ(fresh.textsize, 20);
    EXPECT_EQ(fresh.centerY, 20);
    EXPECT_EQ(s.presented, 1) << "opening draws";

    fresh.settextsize(16);
    EXPECT_EQ(fresh.centerY, 18);
}

// White box, black text at baseline 18, centred; a light green box a tenth
// of the text wide over the digit under the cursor; a black frame.
TEST_F(TimecodeDisplay, DrawsTheTextCentredWithTheCursorBox)
{
    // The measure uses Tahoma, the font the opening sets, in the size the fixture gives.
    const QFont font = uifont("Tahoma", 16, true);
    const double measured = QFontMetricsF(font).horizontalAdvance("00:00:00:00");
    const int m = static_cast<int>(measured);
    // n is the left margin that centres text m pixels wide in the 104-pixel display.
    const int n = (104 - m) / 2;
    ASSERT_LT(m, 104) << "the timecode fits the display";

    for (int k : {0, 4, 10}) {
        SCOPED_TRACE(k);
        disp.kursor = k;
        disp.redraw();
        const QImage& picture = surface.last;
        // Row 3 lies above the digits: only boxes there.
        const QRect cursor = inkbox(picture, QRect(2, 3, 100, 1), notcolour(0xFFFFFF));
        // The box's left is n plus k elevenths of the text's width, and it is a tenth of the text
        // wide; at k 0 it starts at n.
        EXPECT_EQ(cursor.left(), static_cast<int>(std::trunc(n + k * m / 11.0)));
        EXPECT_EQ(cursor.width(), static_cast<int>(std::trunc(m / 10.0)));
        EXPECT_EQ(rgbat(picture, cursor.center().x(), 3), 0x80FF80u);
    }
    // Without highlight no cursor box is drawn, so all ink inside the frame must be the text's.
    disp.highlight = false;
    disp.redraw();
    const QImage& picture = surface.last;
    EXPECT_EQ(inkbox(picture, QRect(2, 2, 100, 24), notcolour(0xFFFFFF)),
              textinkbox(font, "00:00:00:00", n, 18, picture.size()));
    // The outermost pixels are the black frame; the pixel two in from it is the white box.
    EXPECT_EQ(rgbat(picture, 0, 14), 0x000000u);
    EXPECT_EQ(rgbat(picture, 103, 14), 0x000000u);
    EXPECT_EQ(rgbat(picture, 52, 27), 0x000000u);
    EXPECT_EQ(rgbat(picture, 2, 14), 0xFFFFFFu);
}

TEST_F(TimecodeDisplay, CursorStepsOverTheColons)
{
    struct step {
        int from, right, left;
    };
    // Rows give from, after right, after left. Right skips the colons at 2, 5 and 8. Neither move
    // passes the ends, 0 and 10.
    const step steps[] = {{0, 1, 0}, {1, 3, 0}, {3, 4, 1}, {4, 6, 3},
                          {6, 7, 4}, {7, 9, 6}, {9, 10, 7}, {10, 10, 9}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.from);
        disp.kursor = s.from;
        int before = surface.presented;
        // "\x1d" moves right and "\x1c" left; each draws once, even when the cursor cannot move.
        disp.addkey("\x1d");
        EXPECT_EQ(disp.kursor, s.right);
        EXPECT_EQ(surface.presented, before + 1) << "redraws even when the cursor stays";
        disp.kursor = s.from;
        before = surface.presented;
        disp.addkey("\x1c");
        EXPECT_EQ(disp.kursor, s.left);
        EXPECT_EQ(surface.presented, before + 1);
    }
}

TEST_F(TimecodeDisplay, DigitsOverwriteAtTheCursorAndMoveOn)
{
    type("1");
    EXPECT_EQ(disp.tcstr, "10:00:00:00");
    EXPECT_EQ(disp.kursor, 1);
    type("2");
    EXPECT_EQ(disp.tcstr, "12:00:00:00");
    EXPECT_EQ(disp.kursor, 3);
    type("345678");
    EXPECT_EQ(disp.tcstr, "12:34:56:78");
    EXPECT_EQ(disp.kursor, 10);
    type("9");
    // At the last position a digit overwrites it and the cursor stays at 10.
    EXPECT_EQ(disp.tcstr, "12:34:56:79") << "the last digit is typed over";
    EXPECT_TRUE(keysout.empty());

    disp.tcstr = "--:--:--:--";
    disp.kursor = 3;
    type("5");
    // Only the character at the cursor changes, whatever the text holds.
    EXPECT_EQ(disp.tcstr, "--:5-:--:--");
}

// A cursor put outside the text reads and writes nothing beyond it.
TEST_F(TimecodeDisplay, DigitsAtACursorOutsideTheTextStayInBounds)
{
    // A cursor past the end appends the digit, at 11 or at 40 alike; one before the start puts the
    // digit first and the cursor ends at 0.
    disp.kursor = 11;
    type("7");
    EXPECT_EQ(disp.tcstr, "00:00:00:007");
    disp.tcstr = "00:00:00:00";
    disp.kursor = 40;
    type("7");
    EXPECT_EQ(disp.tcstr, "00:00:00:007");
    disp.tcstr = "00:00:00:00";
    disp.kursor = -1;
    type("7");
    EXPECT_EQ(disp.tcstr, "700:00:00:00");
    EXPECT_EQ(disp.kursor, 0);
}

TEST_F(TimecodeDisplay, UpAndDownStepTheTimecodeByAFrame)
{
    // Under standard 0, frame 24 rolls over into the next second, and stepping down from zero
    // wraps to the last frame of the day.
    dkutil::tcstd = 0;
    disp.settc("00:00:00:24");
    disp.addkey("\x1e");
    EXPECT_EQ(disp.tcstr, "00:00:01:00");
    disp.settc("00:00:00:00");
    disp.addkey("\x1f");
    EXPECT_EQ(disp.tcstr, "23:59:59:24");
}

TEST_F(TimecodeDisplay, OtherKeysGoToTheOwnerUnchanged)
{
    disp.kursor = 3;
    for (const std::string key : {"a", "\r", "\x1b", "", "\t"})
        disp.addkey(key);
    // Each key is passed on as its first byte's value, and an empty string as 0; the text and
    // cursor stay as they were.
    EXPECT_EQ(keysout, (std::vector<int>{97, 13, 27, 0, 9}));
    EXPECT_EQ(disp.tcstr, "00:00:00:00");
    EXPECT_EQ(disp.kursor, 3);
}

TEST_F(TimecodeDisplay, EqualTextDoesNotRedraw)
{
    const int before = surface.presented;
    // Setting the text and cursor to what they already hold draws nothing.
    disp.settc("00:00:00:00");
    disp.setkursor(0);
    EXPECT_EQ(surface.presented, before);
}

// Clicks on the keypad's display, by x, as the user puts the cursor.
TEST_F(TimecodeDisplay, ClickPutsTheCursorOnTheDigitUnderIt)
{
    QWidget host;
    tcdisp onscreen;
    canvas face(&host, onscreen, 0, 0, 104, 28);
    face.opencontrol();
    onscreen.settextsize(16);
    host.show();

    // Pairs of click x and resulting cursor. A click over a colon goes to the digit after it, so x
    // 23 to 40 all give 3.
    const std::pair<int, int> clicks[] = {{0, 0},  {13, 0}, {14, 1}, {22, 1}, {23, 3}, {30, 3},
                                          {40, 3}, {41, 4}, {49, 4}, {50, 6}, {67, 6}, {68, 7},
                                          {76, 7}, {77, 9}, {94, 9}, {95, 10}, {103, 10}};
    onscreen.setkursor(5);
    // Without highlight the press is ignored and the cursor stays at 5.
    QTest::mousePress(&face, Qt::LeftButton, {}, QPoint(30, 14));
    EXPECT_EQ(onscreen.kursor, 5) << "without highlight a click does nothing";

    onscreen.highlight = true;
    for (const auto& [x, k] : clicks) {
        QTest::mousePress(&face, Qt::LeftButton, {}, QPoint(x, 14));
        EXPECT_EQ(onscreen.kursor, k) << "click at x " << x;
    }
}

}  // namespace
}  // namespace vidrex
