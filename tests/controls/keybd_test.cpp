/*
 * Tests the keypad reached through keybd::touch(): how it first opens and looks, typing and
 * stepping through keys and buttons, the ways an entry ends, what one entry leaves for the next,
 * its placement against the screens, and its stored position. Entries go through the fixture's
 * entry helper. It queues the user's actions on a zero-delay timer so they run inside ShowModal's
 * nested loop. It also arms a five-second timer that hides the pad if nothing ends the entry.
 * TearDown closes any keypad a test left open, so each test starts without one.
 */
#include "controls/keybd.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>

#include "common/config.h"
#include "common/dkutil.h"
#include "platform/screens.h"
#include "tests/controls/settingsfolder.h"
#include "tests/support/pictures.h"

namespace vidrex {
namespace {

// The available area starts 25 pixels below the top; the move test expects the keypad to be held
// at that 25.
const screeninfo mainscreen{{0, 0, 1280, 800}, {0, 25, 1280, 775}};

class Keypad : public testing::Test {
protected:
    void TearDown() override
    {
        // Delivering the events the close posted lets the keypad go before the settings folder is
        // torn down.
        if (keybd::exists())
            keybd::touch()->close();
        QCoreApplication::sendPostedEvents();
    }

    // One entry as a caller makes it: the user acts once the keypad is
    // showing; answers kvalid as the caller reads it afterwards.
    bool entry(const std::function<void(keybd&)>& user)
    {
        auto pad = keybd::touch();
        // A zero-delay timer fires only once ShowModal's loop turns, so the user acts on a keypad
        // already showing.
        QTimer::singleShot(0, [pad, user] { user(*pad); });
        QTimer stuck;
        stuck.setSingleShot(true);
        // Without this, an entry that never ends would leave ShowModal blocking and hang the whole
        // run; hiding the pad lets it return and the test fail.
        QObject::connect(&stuck, &QTimer::timeout, [pad] {
            ADD_FAILURE() << "the entry did not end";
            pad->hide();
        });
        stuck.start(5000);
        pad->ShowModal();
        // Every way of ending an entry is expected to hide the keypad before ShowModal returns.
        EXPECT_FALSE(pad->isVisible());
        return pad->kvalid;
    }

    settingsfolder settings;
    fakescreens screen{{mainscreen}};
};

// A mouse press at a point of the keypad, as the user makes it.
void clickat(keybd& pad, int x, int y)
{
    // The click goes to the child under the point, in that child's own coordinates, as a real
    // press would.
    QWidget* target = pad.childAt(x, y);
    ASSERT_NE(target, nullptr);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&pad, QPoint(x, y)));
}

void clickok(keybd& pad)
{
    // This point lies on the OK key, which the first test's screenshot expects green near (128,
    // 234).
    clickat(pad, 140, 230);
}

void clickabort(keybd& pad)
{
    // This point lies on the red Abort key, sampled at (8, 234) in the first test.
    clickat(pad, 20, 230);
}

TEST_F(Keypad, FirstUseOpensItReadyForAnEntry)
{
    auto pad = keybd::touch();
    EXPECT_FALSE(pad->kvalid);
    EXPECT_EQ(pad->markstr, "11:11:11:11");
    EXPECT_EQ(pad->poz.tcstr, "00:00:00:00");
    EXPECT_EQ(pad->poz.kursor, 0);
    EXPECT_EQ(pad->title(), "Untitled");
    EXPECT_EQ(pad->width(), 177);
    EXPECT_EQ(pad->height(), 256);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(pad->numk[i]->caption(), std::to_string(i));
    EXPECT_EQ(pad->poz.textsize, 16);
    EXPECT_EQ(pad->poz.centerY, 18);
    EXPECT_EQ(pad->kok.textsize, 12);
    EXPECT_EQ(pad->kabort.textsize, 12);
    EXPECT_EQ(pad->kabort.caption, "Abort");
    EXPECT_EQ(pad->kok.caption, "OK");
    // While the keypad exists, touch hands back the same keypad each time.
    EXPECT_EQ(keybd::touch(), pad);

    // What the user sees: a red Abort, a green OK, a white display with the
    // cursor box on the first digit.
    const QImage shot = pad->grab().toImage();
    EXPECT_EQ(rgbat(shot, 8, 234), 0xFF0000u);
    EXPECT_EQ(rgbat(shot, 128, 234), 0x80FF80u);
    // The display starts at x 37 in the keypad, as the click test's offsets also show.
    EXPECT_EQ(rgbat(shot, 37 + 100, 7 + 14), 0xFFFFFFu);
    // The light-green cursor box is searched along one row near the display's top; its left must
    // fall within the first 20 pixels of the display, over the first digit.
    const QRect cursor = inkbox(shot, QRect(38, 10, 102, 1), [](QRgb p) { return (p & 0xFFFFFF) == 0x80FF80; });
    EXPECT_FALSE(cursor.isEmpty());
    EXPECT_LT(cursor.left(), 37 + 20);
}

TEST_F(Keypad, DigitButtonTypesUncheckedAndOKConfirms)
{
    EXPECT_TRUE(entry([](keybd& pad) {
        // A digit overwrites the character at cursor 0 and the cursor moves to 1.
        QTest::mouseClick(pad.numk[7], Qt::LeftButton);
        EXPECT_EQ(pad.poz.tcstr, "70:00:00:00");
        EXPECT_EQ(pad.poz.kursor, 1);
        clickok(pad);
    }));
    EXPECT_EQ(keybd::touch()->poz.tcstr, "70:00:00:00");
}

// Each way of ending an entry, each after an entry that ended the other way.
TEST_F(Keypad, EntryEndsConfirmedOrCancelled)
{
    struct ending {
        const char* name;
        std::function<void(keybd&)> act;
        bool confirmed;
    };
    // Confirming and cancelling endings alternate, so each ending is checked right after an entry
    // with the opposite result; this catches a kvalid carried over from the previous entry.
    const ending endings[] = {
        {"OK", clickok, true},
        {"Escape", [](keybd& p) { QTest::keyClick(&p, Qt::Key_Escape); }, false},
        {"Return", [](keybd& p) { QTest::keyClick(&p, Qt::Key_Return); }, true},
        {"Abort", clickabort, false},
        {"keypad Enter", [](keybd& p) { QTest::keyClick(&p, Qt::Key_Enter, Qt::KeypadModifier); }, true},
        {"Escape", [](keybd& p) { QTest::keyClick(&p, Qt::Key_Escape); }, false},
    };
    for (const auto& e : endings)
        EXPECT_EQ(entry(e.act), e.confirmed) << e.name;
}

TEST_F(Keypad, KeysAndButtonsTypeAndStep)
{
    // With this standard, frames run 0 to 24: stepping down from 12:34:00:02 three times gives 01,
    // 00, then 12:33:59:24.
    dkutil::tcstd = 0;
    EXPECT_TRUE(entry([](keybd& pad) {
        // The digits fill positions 0, 1, 3 and 4, skipping the colon at 2. After the 4, the
        // cursor skips the colon at 5 and lands on 6. Left then goes back over it to 4.
        QTest::keyClicks(&pad, "1234");
        EXPECT_EQ(pad.poz.tcstr, "12:34:00:00");
        EXPECT_EQ(pad.poz.kursor, 6);
        QTest::keyClick(&pad, Qt::Key_Left);
        EXPECT_EQ(pad.poz.kursor, 4);
        QTest::mouseClick(pad.BevelButton12, Qt::LeftButton);  // "<"
        EXPECT_EQ(pad.poz.kursor, 3);
        QTest::mouseClick(pad.BevelButton11, Qt::LeftButton);  // ">"
        QTest::keyClick(&pad, Qt::Key_Right);
        EXPECT_EQ(pad.poz.kursor, 6);

        QTest::keyClick(&pad, Qt::Key_Up);
        EXPECT_EQ(pad.poz.tcstr, "12:34:00:01");
        QTest::mouseClick(pad.incpoz, Qt::LeftButton);
        EXPECT_EQ(pad.poz.tcstr, "12:34:00:02");
        QTest::mouseClick(pad.decpoz, Qt::LeftButton);
        QTest::mouseClick(pad.decpoz, Qt::LeftButton);
        QTest::keyClick(&pad, Qt::Key_Down);
        EXPECT_EQ(pad.poz.tcstr, "12:33:59:24");
        EXPECT_EQ(pad.poz.kursor, 6) << "stepping leaves the cursor";
        QTest::keyClick(&pad, Qt::Key_Return);
    }));
}

TEST_F(Keypad, MarkAndResetPutTheirTextWithTheCursorFirst)
{
    entry([](keybd& pad) {
        // Five digits fill 0, 1, 3, 4 and 6, leaving the cursor at 7; Mark then writes markstr and
        // puts the cursor at 0.
        QTest::keyClicks(&pad, "55555");
        EXPECT_EQ(pad.poz.kursor, 7);
        QTest::mouseClick(pad.kmark, Qt::LeftButton);
        EXPECT_EQ(pad.poz.tcstr, "11:11:11:11");
        EXPECT_EQ(pad.poz.kursor, 0);
        QTest::keyClicks(&pad, "2");
        EXPECT_EQ(pad.poz.tcstr, "21:11:11:11");
        QTest::mouseClick(pad.kreset, Qt::LeftButton);
        EXPECT_EQ(pad.poz.tcstr, "00:00:00:00");
        EXPECT_EQ(pad.poz.kursor, 0);
        clickabort(pad);
    });
}

TEST_F(Keypad, EveryKeySetsTheTitleAndOtherKeysChangeNothingElse)
{
    EXPECT_FALSE(entry([](keybd& pad) {
        QTest::keyClicks(&pad, "12");
        // A key that is not a digit or a step leaves text and cursor alone but becomes the title,
        // in lower case; Escape leaves "\x1b" as the title.
        QTest::keyClick(&pad, Qt::Key_A);
        EXPECT_EQ(pad.title(), "a");
        EXPECT_EQ(pad.poz.tcstr, "12:00:00:00");
        EXPECT_EQ(pad.poz.kursor, 3);
        EXPECT_TRUE(pad.isVisible()) << "the entry goes on";
        QTest::keyClick(&pad, Qt::Key_Escape);
    }));
    EXPECT_EQ(keybd::touch()->title(), "\x1b");
}

// What the last entry left stands for the next caller that proposes
// nothing: text and cursor both.
TEST_F(Keypad, EntryWithoutProposalGoesOnFromTheLastOne)
{
    entry([](keybd& pad) {
        QTest::keyClicks(&pad, "12");
        clickok(pad);
    });
    // The second entry starts at cursor 3, where the first left it, so "5" lands on the 3rd
    // position: 12:00:00:00 becomes 12:50:00:00.
    EXPECT_TRUE(entry([](keybd& pad) {
        QTest::keyClicks(&pad, "5");
        clickok(pad);
    }));
    EXPECT_EQ(keybd::touch()->poz.tcstr, "12:50:00:00");

    // Text the owner writes between entries is kept; the cursor still stands at 4 from the last
    // entry, so "7" lands there.
    keybd::touch()->poz.tcstr = "--:--:--:--";
    EXPECT_TRUE(entry([](keybd& pad) {
        QTest::keyClicks(&pad, "7");
        clickok(pad);
    }));
    EXPECT_EQ(keybd::touch()->poz.tcstr, "--:-7:--:--");
}

TEST_F(Keypad, ClickOnTheDisplayPutsTheCursor)
{
    entry([](keybd& pad) {
        // Offsets from the display's left at 37: 30 and 103 into it map to digits 3 and 10, as in
        // the display's own click table.
        clickat(pad, 37 + 30, 20);
        EXPECT_EQ(pad.poz.kursor, 3);
        clickat(pad, 37 + 103, 20);
        EXPECT_EQ(pad.poz.kursor, 10);
        clickabort(pad);
    });
}

// Closing through the frame during an entry counts as Abort; the caller's
// handle stays readable, and the next use gets a fresh keypad.
TEST_F(Keypad, ClosingDuringAnEntryCancelsAndDestroysIt)
{
    ASSERT_TRUE(entry(clickok));
    // The held handle keeps the old keypad readable after the frame close ends it.
    auto held = keybd::touch();
    EXPECT_FALSE(entry([](keybd& pad) {
        QTest::keyClicks(&pad, "9");
        pad.windowHandle()->close();
    }));
    EXPECT_FALSE(held->kvalid);
    EXPECT_EQ(held->poz.tcstr, "90:00:00:00");
    EXPECT_FALSE(keybd::exists());

    // After the frame close, touch builds a new keypad with the default text, kvalid and title.
    auto fresh = keybd::touch();
    EXPECT_NE(fresh, held);
    EXPECT_EQ(fresh->poz.tcstr, "00:00:00:00");
    EXPECT_FALSE(fresh->kvalid);
    EXPECT_EQ(fresh->title(), "Untitled");
}

TEST_F(Keypad, EventLoopRunsDuringAnEntry)
{
    int ticks = 0;
    QTimer mainloop;
    EXPECT_TRUE(entry([&](keybd& pad) {
        // A 1 ms timer can tick only while ShowModal's nested loop runs; OK is clicked on the
        // third tick, so three ticks show the loop ran.
        QObject::connect(&mainloop, &QTimer::timeout, [&] {
            if (++ticks < 3)
                return;
            mainloop.stop();
            clickok(pad);
        });
        mainloop.start(1);
    }));
    EXPECT_EQ(ticks, 3);
}

TEST_F(Keypad, ConvenienceCallFollowsTheProtocol)
{
    QTimer::singleShot(0, [] { QTest::keyClick(keybd::touch().get(), Qt::Key_Return); });
    // ask places the keypad at the given point and returns the confirmed text. An escaped entry
    // returns nullopt.
    EXPECT_EQ(keybd::ask("01:02:03:04", QPoint(40, 60)), "01:02:03:04");
    EXPECT_EQ(keybd::touch()->left(), 40);
    EXPECT_EQ(keybd::touch()->top(), 60);

    QTimer::singleShot(0, [] { QTest::keyClick(keybd::touch().get(), Qt::Key_Escape); });
    EXPECT_EQ(keybd::ask(), std::nullopt);
}

// With one screen the keypad stays below the menu bar, and where it ends up
// is stored; with two it stays where it was put.
TEST_F(Keypad, MoveSnapsBelowTheMenuBarOnOneScreenAndIsStored)
{
    auto pad = keybd::touch();
    pad->setleft(200);
    // On one screen a top above the available area's 25 is raised to 25, and both coordinates are
    // stored.
    pad->settop(10);
    EXPECT_EQ(pad->top(), 25);
    EXPECT_EQ(config::getint("keybd_left"), 200);
    EXPECT_EQ(config::getint("keybd_top"), 25);

    // While this second screen is listed, the same top of 10 is kept as given and stored.
    fakescreens two({mainscreen, {{1280, 0, 1024, 768}, {1280, 0, 1024, 768}}});
    pad->settop(10);
    EXPECT_EQ(pad->top(), 10);
    EXPECT_EQ(config::getint("keybd_top"), 10);

    // By the system, as when the user drags it.
    pad->show();
    pad->move(300, 150);
    // The move reaches the keypad as a posted event; delivering it lets the stored position
    // follow.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(config::getint("keybd_left"), pad->left());
    EXPECT_EQ(config::getint("keybd_top"), pad->top());
}

TEST_F(Keypad, PositionSurvivesARestart)
{
    auto pad = keybd::touch();
    pad->setleft(321);
    pad->settop(123);
    pad->close();
    // Reloading the settings file stands in for a new run; the keypad built after the close reads
    // the stored place.
    settings.restart();
    auto next = keybd::touch();
    EXPECT_EQ(next->left(), 321);
    EXPECT_EQ(next->top(), 123);
}

}  // namespace
}  // namespace vidrex
