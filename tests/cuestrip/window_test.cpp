// The cue strip as a window: how it is made and opened, where its place
// is kept, its closing, and a screenshot of it with marks for people to
// look at.
#include <gtest/gtest.h>

#include <QLinearGradient>
#include <QPainter>
#include <QTest>
#include <iostream>

#include "tests/cuestrip/striprig.h"
#include "tests/support/pictures.h"

namespace vidrex {
namespace {

class StripWindow : public testing::Test {
protected:
    // The fixture builds a fresh rig for each test, so config values, the strip and the recorded
    // counts never carry over from one test to the next.
    striprig rig;
};

TEST_F(StripWindow, AGlobalFloatingWindowWithoutAMenuBarOfItsOwn)
{
    cuestrip& s = rig.open();
    EXPECT_EQ(s.title(), "CueStrip");
    const Qt::WindowFlags flags = s.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::Tool));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(s.minimumSize(), QSize(64, 64));
    EXPECT_EQ(s.menubarheight(), 0);
    // The strip hands itself to addmenushortcuts exactly once, so the recorded list holds only
    // this window.
    EXPECT_EQ(rig.shell.shortcutwindows, std::vector<window*>{&s}) << "the menu's shortcuts work in front of it";
}

TEST_F(StripWindow, OpeningShowsTheMainWindowAndEmptiesTheMarks)
{
    cuestrip& s = rig.open();
    EXPECT_EQ(rig.shell.shownmain, 1);
    EXPECT_EQ(s.offset, 0);
    EXPECT_EQ(s.selected, 0);
    EXPECT_EQ(s.Slider1->value(), 0);
    EXPECT_EQ(s.Slider1->maximum(), 248);
    for (const dkpic& c : s.cuearray)
        ASSERT_EQ(c.frms, -1) << "every slot is an empty cue from the start";
    // The recorded wait stays 0, so setwaitload was never given a count and later ticks do
    // nothing.
    EXPECT_EQ(rig.shell.waitload, 0) << "no refresh until there is something to show";
}

TEST_F(StripWindow, ItsPlaceAndSizeAreKept)
{
    // These are stored before open so the strip finds them in the test's own settings store when
    // it is made.
    config::putconfig("cuestrip_left", 100);
    config::putconfig("cuestrip_top", 120);
    config::putconfig("cuestrip_width", 900);
    config::putconfig("cuestrip_height", 200);
    cuestrip& s = rig.open(5);
    EXPECT_EQ(QRect(s.left(), s.top(), s.width(), s.height()), QRect(100, 120, 900, 200));

    // Moving one edge rewrites only that key: the top stays 120 and, after setheight, the width
    // stays 900.
    s.setleft(150);
    EXPECT_EQ(config::getint("cuestrip_left"), 150);
    EXPECT_EQ(config::getint("cuestrip_top"), 120);
    s.setheight(300);
    EXPECT_EQ(config::getint("cuestrip_width"), 900);
    EXPECT_EQ(config::getint("cuestrip_height"), 300);
}

TEST_F(StripWindow, ClosingItEndsTheProgram)
{
    cuestrip& s = rig.open();
    s.close();
    // Closing is seen through the neighbours' quit counter rather than by ending the test process.
    EXPECT_EQ(rig.shell.quits, 1);
}

// Two rows of marks: pictures of their own, the timecodes, a selected cue,
// an unlocked one, and empty marks at the end.
TEST_F(StripWindow, Screenshot)
{
    cuestrip& s = rig.open(2);
    // Slots 0 to 8 get frames 100 to 900, so marks 1 to 9 hold cues and mark 10 onwards stay
    // empty.
    rig.fillcues(9);
    s.updstrip();
    // Each tick lowers the recorded wait by one and runs one stage of updstripi, stopping once the
    // wait reaches 0.
    rig.ticks(14);
    rig.shell.player_.answerall([](const scriptedplayer::asked& a) {
        QImage image(a.width, a.height, QImage::Format_RGB32);
        QPainter p(&image);
        QLinearGradient g(0, 0, a.width, a.height);
        // The hue steps by 40 per cue, so frame 300 starts at hue 120 and ends at 240.
        g.setColorAt(0, QColor::fromHsv((a.frame / 100 * 40) % 360, 200, 230));
        g.setColorAt(1, QColor::fromHsv((a.frame / 100 * 40 + 120) % 360, 200, 90));
        p.fillRect(image.rect(), g);
        p.setPen(Qt::white);
        p.drawText(image.rect(), Qt::AlignCenter, QString::number(a.frame));
        return image;
    });
    // markno(k) reads marks[k - 1], so selecting 4 is checked at mark 5 below.
    s.setselected(4);
    QTest::mouseClick(&rig.markno(7).klockcanvas(), Qt::LeftButton);

    const QImage shot = s.grab().toImage();
    EXPECT_EQ(shot.size(), QSize(1440, 174));
    EXPECT_EQ(rgbat(shot, rig.markno(5).x() + 1, rig.markno(5).y() + 1), 0x0000FFu) << "the selected cue";
    // The canvas geometry is moved by the mark's own position so its centre can be looked up in
    // the shot.
    const QRect empty = rig.markno(11).picturecanvas().geometry().translated(rig.markno(11).pos());
    EXPECT_EQ(rgbat(shot, empty.center().x(), empty.center().y()), 0x00FF00u);

    const std::string path = keepartefact(shot, "cuestrip");
    // An empty path fails only when artefacts are asked for; otherwise a missing file is not an
    // error.
    if (qEnvironmentVariableIsSet("VIDREX_TEST_ARTEFACTS")) {
        EXPECT_FALSE(path.empty()) << "screenshot not saved";
    }
    if (!path.empty())
        std::cout << "cue strip screenshot: " << path << "\n";
}

}  // namespace
}  // namespace vidrex
