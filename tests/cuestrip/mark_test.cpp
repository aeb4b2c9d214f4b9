// The mark: its layout for any size, its four looks, the thumbnail that
// arrives later at the size it is drawn, and what its clicks do to the
// cue, the player, the selection and the cue file.
#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>

#include "cuestrip/marklayout.h"
#include "tests/controls/keypadentry.h"
#include "tests/cuestrip/striprig.h"
#include "tests/support/pictures.h"

namespace vidrex {
namespace {

// Colours as 0xRRGGBB, compared with what rgbat reads back: green fills the picture of an empty
// mark, black is the picture's outline and a picture not yet arrived, cyan is the border of an
// unselected mark, and blue is the border of the selected one.
constexpr uint32_t green = 0x00FF00, black = 0x000000, cyan = 0x00FFFF, blue = 0x0000FF;
// Colours three pixels below the top edge of a key, sampled at its centre column: lit for a lit
// key and off for an unlit one.
constexpr uint32_t lit = 0x80FF80, off = 0xD0D0D0;

// Clicks the mark's timecode key; once the keypad shows, notes what it
// proposes, runs `meanwhile`, leaves `typed` in it and ends the entry with
// `key`.
std::string typetime(mark& m, const std::string& typed, Qt::Key key, std::function<void()> meanwhile = {})
{
    // The point (5, 5) lies just inside the top-left corner of the timecode canvas, so the click
    // lands on it at any mark size.
    const auto click = [&] { QTest::mouseClick(&m.tcvalcanvas(), Qt::LeftButton, {}, {5, 5}); };
    // The keypad result is what the entry proposed. AMarkPastTheArrayShowsEmptyAndDoesNothing
    // expects "(no keypad)" when no keypad opens.
    return duringentry(click, [&](keybd& pad) {
               // meanwhile runs while the keypad is open and before anything is typed. That lets a
               // test change the strip or the movie mid-entry, as
               // ATypedTimeGoesToTheCueShownWhenTheKeyWasClicked does.
               if (meanwhile)
                   meanwhile();
               typeandend(pad, typed, key);
           }).proposed;
}

// Each size puts the timecode and the second text at full key width and splits the third row
// between the two keys. The picture fills the rest, 4 pixels in from each edge. Worked for 209x81:
// the picture starts at x = 4 + 94 = 98 and ends at 98 + 107 = 205 = 209 - 4. Its height is 73 =
// 81 - 8. The 230x87 row is the size mode 5 gives.
TEST(MarkLayout, KeysInAColumnAndTheThumbnailBesideIt)
{
    struct row {
        int width, height;
        QRect tcval, ftval, kmark, klock, picture;
    } rows[] = {
        {209, 81, {4, 4, 94, 24}, {4, 28, 94, 24}, {4, 52, 47, 24}, {51, 52, 47, 24}, {98, 4, 107, 73}},
        {277, 101, {4, 4, 120, 31}, {4, 35, 120, 31}, {4, 66, 60, 31}, {64, 66, 60, 31}, {124, 4, 149, 93}},
        {230, 87, {4, 4, 102, 26}, {4, 30, 102, 26}, {4, 56, 51, 26}, {55, 56, 51, 26}, {106, 4, 120, 79}},
    };
    // The width and height are streamed into each failure message, so a failing row names its
    // size.
    for (const row& r : rows) {
        const markplaces p = marklayout(r.width, r.height);
        EXPECT_EQ(p.border, QRect(0, 0, r.width, r.height)) << r.width << "x" << r.height;
        EXPECT_EQ(p.tcval, r.tcval) << r.width << "x" << r.height;
        EXPECT_EQ(p.ftval, r.ftval) << r.width << "x" << r.height;
        EXPECT_EQ(p.kmark, r.kmark) << r.width << "x" << r.height;
        EXPECT_EQ(p.klock, r.klock) << r.width << "x" << r.height;
        EXPECT_EQ(p.picture, r.picture) << r.width << "x" << r.height;
    }
}

// Each test gets its own striprig, so the marks, the player and the save counts start fresh.
class Mark : public testing::Test {
protected:
    // The strip in mode 5, which keeps its window and gives every mark
    // 230 by 87.
    cuestrip& open() { return rig.open(5); }

    // The mark's look as drawn on screen.
    QImage look(mark& m) { return m.grab().toImage(); }
    // Reads the centre pixel of the picture the canvas holds, not of the screen grab, so the
    // outline and border never affect it.
    uint32_t picturecolour(mark& m)
    {
        const QImage face = m.picturecanvas().picture();
        return rgbat(face, face.width() / 2, face.height() / 2);
    }

    striprig rig;
};

// Mark 4 is taken from the middle of the strip. The child rectangles must match marklayout for the
// size the strip gave.
TEST_F(Mark, SizeSetByTheStripLaysTheChildrenOut)
{
    open();
    mark& m = rig.markno(4);
    EXPECT_EQ(m.size(), QSize(230, 87));
    const markplaces p = marklayout(230, 87);
    EXPECT_EQ(m.border().geometry(), p.border);
    EXPECT_EQ(m.tcvalcanvas().geometry(), p.tcval);
    EXPECT_EQ(m.kmarkcanvas().geometry(), p.kmark);
    EXPECT_EQ(m.klockcanvas().geometry(), p.klock);
    EXPECT_EQ(m.picturecanvas().geometry(), p.picture);
    EXPECT_EQ(m.tcval.textsize, 14) << "from the height the key was created with";
    EXPECT_EQ(m.kmark.textsize, 13);
}

// Mark 1 stands for slot 0 (tag 0). A markfrm of -1 means the mark is empty.
TEST_F(Mark, ANewMarkIsEmptyUnlockedAndNotSelected)
{
    open();
    mark& m = rig.markno(1);
    EXPECT_EQ(m.tag, 0);
    EXPECT_EQ(m.markfrm, -1);
    EXPECT_EQ(m.tcval.caption, "--:--:--:--");
    EXPECT_TRUE(m.tcval.lit);
    EXPECT_EQ(m.ftval.caption, "");
    EXPECT_FALSE(m.ftval.lit);
    EXPECT_EQ(m.kmark.caption, "Mark");
    EXPECT_TRUE(m.kmark.lit);
    EXPECT_EQ(m.klock.caption, "Lock");
    EXPECT_FALSE(m.klock.lit);

    // The pixels are read from the drawn widget, so the outline and the rounded corner are checked
    // as they appear on screen.
    const QImage shot = look(m);
    const QRect c = m.picturecanvas().geometry();
    EXPECT_EQ(rgbat(shot, c.center().x(), c.center().y()), green);
    EXPECT_EQ(rgbat(shot, c.center().x(), c.top()), black) << "the outline";
    EXPECT_EQ(rgbat(shot, c.left(), c.top()), cyan) << "the border shows past the round corner";
    EXPECT_EQ(rgbat(shot, 1, 1), cyan);
    // The timecode key of an empty mark is still lit: its centre column, three pixels down, has
    // the lit colour.
    EXPECT_EQ(rgbat(shot, m.tcvalcanvas().geometry().center().x(), m.tcvalcanvas().geometry().top() + 3), lit);
}

// Each row starts from an empty mark and then sets the frame. Setting a frame shows the mark
// locked, and -1 shows it unlocked. One lock click flips that, which gives the other two looks.
TEST_F(Mark, FourLooks)
{
    open();
    mark& m = rig.markno(1);
    struct row {
        const char* name;
        int32_t frame;  // -1: empty
        bool lockclick; // click "Lock" once after
        bool locked;
        const char* tcval;
        uint32_t picture;
    } rows[] = {
        {"empty, unlocked", -1, false, false, "--:--:--:--", green},
        {"set, locked", 250, false, true, "00:00:10:00", 0x336699},
        {"set, unlocked", 250, true, false, "00:00:10:00", 0x336699},
        {"empty, locked", -1, true, true, "--:--:--:--", green},
    };
    for (const row& r : rows) {
        // Going through -1 first makes the row's frame a change even when the row before set the
        // same frame. The same frame again changes nothing (see TheSameFrameChangesNothing).
        m.setfrm(-1);
        m.setfrm(r.frame);
        // The default answer is a picture whose centre is 0x336699. An empty mark asks none, so
        // its picture stays green.
        rig.shell.player_.answerall();
        if (r.lockclick)
            QTest::mouseClick(&m.klockcanvas(), Qt::LeftButton);
        EXPECT_EQ(m.tcval.caption, r.tcval) << r.name;
        EXPECT_TRUE(m.tcval.lit) << r.name;
        // A locked mark's key reads "Locate" and is unlit. An unlocked one reads "Mark" and is
        // lit. The lock key's own light shows the lock.
        EXPECT_EQ(m.kmark.caption, r.locked ? "Locate" : "Mark") << r.name;
        EXPECT_EQ(m.kmark.lit, !r.locked) << r.name;
        EXPECT_EQ(m.klock.caption, "Lock") << r.name;
        EXPECT_EQ(m.klock.lit, r.locked) << r.name;
        const QImage shot = look(m);
        const QRect k = m.klockcanvas().geometry();
        EXPECT_EQ(rgbat(shot, k.center().x(), k.top() + 3), r.locked ? lit : off) << r.name;
        EXPECT_EQ(picturecolour(m), r.picture) << r.name;
    }
}

// Frame 500 shows as 00:00:20:00, which is 25 frames a second.
TEST_F(Mark, ThePictureIsAskedAtTheSizeItIsDrawnAndShownAsItCame)
{
    open();
    mark& m = rig.markno(2);
    m.setfrm(500);
    ASSERT_EQ(rig.shell.player_.pictures.size(), 1u);
    const scriptedplayer::asked& asked = rig.shell.player_.pictures[0];
    EXPECT_EQ(asked.frame, 500);
    // The request leaves one pixel of outline on every side of the canvas.
    const QSize inside = m.picturecanvas().size() - QSize(2, 2);
    EXPECT_EQ(QSize(asked.width, asked.height), inside);
    EXPECT_EQ(m.tcval.caption, "00:00:20:00") << "the texts do not wait for the picture";
    EXPECT_TRUE(m.klock.lit);
    // Until the answer comes, the centre of the picture is black.
    EXPECT_EQ(picturecolour(m), black) << "the picture is still to come";

    // Pixels of their own at the left and right edges and in the middle:
    // drawn without scaling, each lands on its own pixel inside the outline.
    rig.shell.player_.answerall([](const scriptedplayer::asked& a) {
        // A background of 0x204060 with three marker pixels on the middle row: the first column,
        // the last column and the centre.
        QImage image = scriptedplayer::picture(a.width, a.height, 0x204060);
        image.setPixel(0, a.height / 2, 0xFFFF0000);
        image.setPixel(a.width - 1, a.height / 2, 0xFF00FF00);
        image.setPixel(a.width / 2, a.height / 2, 0xFFFFFFFF);
        return image;
    });
    // The kept picture has the size that was asked, so nothing had to be scaled.
    EXPECT_EQ(m.kpic.size(), inside);
    const QImage face = m.picturecanvas().picture();
    // The 1 skips the outline. Image row h/2 lands on face row 1 + h/2.
    const int middle = 1 + inside.height() / 2;
    EXPECT_EQ(rgbat(face, 1, middle), 0xFF0000u);
    // Image column width - 1 lands on face column 1 + (width - 1) = inside.width().
    EXPECT_EQ(rgbat(face, inside.width(), middle), 0x00FF00u);
    EXPECT_EQ(rgbat(face, 1 + inside.width() / 2, middle), 0xFFFFFFu);
    // The pixel right after the white one is background, so the white was not spread by scaling.
    EXPECT_EQ(rgbat(face, 2 + inside.width() / 2, middle), 0x204060u);
    EXPECT_EQ(rgbat(face, 0, middle), black) << "the outline";
}

// Setting another frame drops the request still pending for the old one. Emptying the strip drops
// the newer request as well.
TEST_F(Mark, APictureStillComingIsDroppedWhenTheMarkMovesOn)
{
    open();
    mark& m = rig.markno(1);
    m.setfrm(100);
    m.setfrm(200);
    auto& asked = rig.shell.player_.pictures;
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_TRUE(asked[0].dropped());
    EXPECT_FALSE(asked[1].dropped());
    rig.strip().clrstrip();
    EXPECT_TRUE(asked[1].dropped());
    EXPECT_FALSE(m.picturepending());
}

// The first picture is answered before the shape changes. A larger screen and shape 3 resize the
// marks, and updshape asks for the picture again at the new inner size.
TEST_F(Mark, ANewSizeAsksForThePictureAtThatSize)
{
    cuestrip& s = open();
    mark& m = rig.markno(1);
    m.setfrm(100);
    rig.shell.player_.answerall();
    config::putconfig("cuetrip_shape", 3);
    // The fake screens apply while this object lives, so they cover the updshape call.
    fakescreens bigger(std::vector<screeninfo>{{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}}});
    s.updshape();
    ASSERT_EQ(rig.shell.player_.pictures.size(), 1u);
    EXPECT_EQ(rig.shell.player_.pictures[0].width, m.picturecanvas().width() - 2);
    EXPECT_EQ(rig.shell.player_.pictures[0].height, m.picturecanvas().height() - 2);
}

// The refresh shows slot 0 at 400. Going through -1 makes 400 a change again, so a new picture is
// asked for, and the test answers it with a null image.
TEST_F(Mark, NoPictureShowsTheMarkEmptyAndKeepsTheCue)
{
    cuestrip& s = open();
    s.cuearray[0].frms = 400;
    rig.refresh();
    mark& m = rig.markno(1);
    m.setfrm(-1);
    m.setfrm(400);
    rig.shell.player_.answerall([](const scriptedplayer::asked&) { return QImage(); });
    EXPECT_EQ(m.markfrm, -1);
    EXPECT_EQ(m.tcval.caption, "--:--:--:--");
    EXPECT_FALSE(m.klock.lit);
    // The null picture empties only the mark. The cue array still holds 400.
    EXPECT_EQ(s.cuearray[0].frms, 400);

    // With no movie open, setting a frame gives no picture, and the mark stays empty.
    rig.shell.player_.movieopen = false;
    m.setfrm(400);
    EXPECT_EQ(m.markfrm, -1) << "no movie: no picture";
}

// Slot 0 starts empty, so its mark is unlocked and "Mark" stores the player's frame 75. Marking
// locks the mark, and the lock click unlocks it again before the same frame is marked a second
// time.
TEST_F(Mark, TheSameFrameChangesNothing)
{
    cuestrip& s = open();
    rig.refresh();
    mark& m = rig.markno(1);
    rig.shell.player_.current = 75;
    QTest::mouseClick(&m.kmarkcanvas(), Qt::LeftButton);
    QTest::mouseClick(&m.klockcanvas(), Qt::LeftButton);
    ASSERT_FALSE(m.klock.lit);
    const size_t asked = rig.shell.player_.pictures.size();
    QTest::mouseClick(&m.kmarkcanvas(), Qt::LeftButton);
    EXPECT_FALSE(m.klock.lit) << "re-marked at the same frame: still unlocked";
    EXPECT_EQ(rig.shell.player_.pictures.size(), asked) << "no new picture";
    // Both mark clicks write the cue file, one save each.
    EXPECT_EQ(rig.shell.saves, 2) << "the file is written all the same";
    EXPECT_EQ(s.cuearray[0].frms, 75);
}

// Slot 3 holds 900 and is in the frame list, so the refresh shows mark 4 locked. It has to be
// unlocked before a click can mark.
TEST_F(Mark, MarkingStoresThePlayersFrameWritesTheFileAndSelects)
{
    cuestrip& s = open();
    s.cuearray[3].frms = 900;
    dkutil::toinsert(900);
    rig.refresh();
    mark& m = rig.markno(4);
    QTest::mouseClick(&m.klockcanvas(), Qt::LeftButton);  // unlock
    rig.shell.player_.current = 321;
    // A click on the picture marks just as the "Mark" key does.
    QTest::mouseClick(&m.picturecanvas(), Qt::LeftButton);
    EXPECT_EQ(s.cuearray[3].frms, 321);
    ASSERT_EQ(rig.shell.saved.size(), 1u);
    // saved[0] is the array as it stood at the first save. Index 3 already holds the new frame.
    EXPECT_EQ(rig.shell.saved[0][3], 321) << "the cue is in the array when the file is written";
    EXPECT_EQ(m.markfrm, 321);
    EXPECT_TRUE(m.klock.lit);
    EXPECT_EQ(s.selected, 3);
    EXPECT_EQ(m.border().palette().color(QPalette::Window), QColor(blue));
    // The list held only 900. After marking it holds 321 and nothing else: the -1 at index 1 ends
    // it.
    EXPECT_EQ(dkutil::tolist[0], 321) << "the old frame left the frame list";
    EXPECT_EQ(dkutil::tolist[1], -1);
}

// Without a movie, the mark key stores nothing and writes nothing, but still selects slot 1 and
// turns the border blue.
TEST_F(Mark, MarkingWithoutAMovieOnlySelects)
{
    cuestrip& s = open();
    rig.refresh();
    rig.shell.player_.movieopen = false;
    mark& m = rig.markno(2);
    QTest::mouseClick(&m.kmarkcanvas(), Qt::LeftButton);
    EXPECT_EQ(s.cuearray[1].frms, -1);
    EXPECT_EQ(rig.shell.saves, 0);
    EXPECT_EQ(s.selected, 1);
    EXPECT_EQ(m.border().palette().color(QPalette::Window), QColor(blue));
}

// Slot 0 holds 640, so mark 1 is locked and its key locates the player there and selects slot 0.
TEST_F(Mark, LocatingSendsThePlayerToTheCueAndAnEmptyOneNowhere)
{
    cuestrip& s = open();
    s.cuearray[0].frms = 640;
    rig.refresh();
    QTest::mouseClick(&rig.markno(1).kmarkcanvas(), Qt::LeftButton);
    EXPECT_EQ(rig.shell.player_.locates, std::vector<int32_t>{640});
    EXPECT_EQ(s.selected, 0);

    mark& empty = rig.markno(2);
    // Mark 2's slot is empty, so it starts unlocked. One lock click makes it show "Locate".
    QTest::mouseClick(&empty.klockcanvas(), Qt::LeftButton);
    ASSERT_EQ(empty.kmark.caption, "Locate");
    QTest::mouseClick(&empty.picturecanvas(), Qt::LeftButton);
    EXPECT_EQ(rig.shell.player_.locates, std::vector<int32_t>{640}) << "an empty cue moves nothing";
    EXPECT_EQ(s.selected, 1) << "its cue is selected all the same";
}

// Slot 0 holds 250 (00:00:10:00), so mark 1 is locked, but typing still sets the cue. One minute
// is 60 × 25 = 1500 frames.
TEST_F(Mark, TheTimecodeKeyTypesTheCuesTime)
{
    cuestrip& s = open();
    s.cuearray[0].frms = 250;
    rig.refresh();
    mark& m = rig.markno(1);
    ASSERT_TRUE(m.klock.lit);
    EXPECT_EQ(typetime(m, "00:01:00:00", Qt::Key_Return), "00:00:10:00") << "the cue's time is proposed";
    EXPECT_EQ(s.cuearray[0].frms, 1500) << "the lock does not guard the timecode";
    EXPECT_EQ(m.tcval.caption, "00:01:00:00");
    EXPECT_EQ(rig.shell.saves, 1);
    EXPECT_EQ(s.selected, 0) << "unchanged from the start";

    // Escape ends the entry without changing the cue or writing the file. The proposal is the time
    // set by the entry before.
    EXPECT_EQ(typetime(m, "00:02:00:00", Qt::Key_Escape), "00:01:00:00");
    EXPECT_EQ(s.cuearray[0].frms, 1500);
    EXPECT_EQ(rig.shell.saves, 1);

    // An empty mark proposes whatever the keypad last held, so the test plants a known text there.
    // The typed ten frames then go to slot 1.
    keybd::touch()->poz.tcstr = "01:02:03:04";
    EXPECT_EQ(typetime(rig.markno(2), "00:00:00:10", Qt::Key_Return), "01:02:03:04")
        << "an empty mark leaves the keypad's last text";
    EXPECT_EQ(s.cuearray[1].frms, 10);
}

// The keypad lets the main loop run: the refresh may move the mark to
// another cue, or the operator may open another movie, before the entry
// ends.
TEST_F(Mark, ATypedTimeGoesToTheCueShownWhenTheKeyWasClicked)
{
    // fillcues(30) puts 100 × (i + 1) in slot i, so slot 10 holds 1100.
    cuestrip& s = open();
    rig.fillcues(30);
    rig.refresh();
    mark& m = rig.markno(1);
    typetime(m, "00:00:02:00", Qt::Key_Return, [&] {
        // The slider moves to 10, and two polls take the refresh as far as mark 1, which then
        // stands for slot 10 while the keypad is still open.
        s.Slider1->setValue(10);
        rig.ticks(2);
    });
    ASSERT_EQ(m.tag, 10);
    // Two seconds at 25 frames a second is 50.
    EXPECT_EQ(s.cuearray[0].frms, 50) << "slot 0 was shown when the key was clicked";
    EXPECT_EQ(s.cuearray[10].frms, 1100) << "the cue the mark shows now is not touched";
    EXPECT_EQ(m.markfrm, 1100);

    // A movie opened during the entry makes the typed time go nowhere. Only the first entry wrote
    // the file.
    typetime(m, "00:00:08:00", Qt::Key_Return, [&] { s.movieopened(); });
    EXPECT_EQ(s.cuearray[10].frms, 1100) << "another movie opened: the entry goes nowhere";
    EXPECT_EQ(rig.shell.saves, 1);
}

// No refresh has run, yet mark 5 already stands for slot 4. One second is 25 frames.
TEST_F(Mark, TheFirstTypedTimeBeforeAnyMovieHasASlotToGoTo)
{
    cuestrip& s = open();
    typetime(rig.markno(5), "00:00:01:00", Qt::Key_Return);
    EXPECT_EQ(s.cuearray[4].frms, 25) << "the slot of the mark's place, before any refresh";
    EXPECT_EQ(s.cuearray[0].frms, -1);
}

// Copies the frame of every slot, so a whole array can be compared at once.
std::vector<int32_t> frames(const cuestrip& s)
{
    std::vector<int32_t> f;
    for (const dkpic& c : s.cuearray)
        f.push_back(c.frms);
    return f;
}

// Between a new page (a movie's cues read, paging, a deletion) and the
// refresh step that reaches a mark, the mark still shows what it showed
// before, or nothing; its clicks act on the slot of its place all the same,
// and nobody has touched its lock: its key locates the slot's cue, and marks
// only an empty slot. The strip starts on a page of thirty cues at frames
// 100, 200, ... that the refresh has shown.
TEST(MarkBeforeItsRefresh, ClicksActOnTheSlotOfTheMarksPlace)
{
    // marks pairs a mark number with the slot its place stands for on the new page. Worked for
    // "cue 21 deleted" from page 20: mark 2 is slot 21 and mark 10 is slot 29, which is empty
    // after the shift down.
    struct newpage {
        const char* what;
        int32_t from;  // the page shown before
        std::function<void(cuestrip&)> make;
        std::vector<std::pair<int, int32_t>> marks;  // mark number, the slot of its place
    };
    const newpage pages[] = {
        {"another movie's eight cues read", 12,
         [](cuestrip& s) {
             // The array is cleared before eight cues are written at 10, 20, … 80. clrstrip then
             // puts the marks back on the first page.
             s.cuearray = {};
             for (size_t i = 0; i < 8; ++i)
                 s.cuearray[i].frms = 10 * static_cast<int32_t>(i + 1);
             s.clrstrip();
         },
         {{5, 4}, {10, 9}}},
        {"paged back from the end of the cues", 25, [](cuestrip& s) { s.Slider1->setValue(0); }, {{6, 5}}},
        {"paged on to the end of the cues", 12, [](cuestrip& s) { s.Slider1->setValue(25); }, {{2, 26}, {6, 30}}},
        {"cue 21 deleted", 20, [](cuestrip& s) { s.setselected(21); s.deleteselected(); }, {{2, 21}, {10, 29}}},
    };
    for (const newpage& p : pages) {
        for (const auto& [markno, slot] : p.marks) {
            // Every case is run twice: once with the mark key and once with a typed time.
            for (const bool typed : {false, true}) {
                SCOPED_TRACE(std::string(p.what) + ", then mark " + std::to_string(markno) + "'s " +
                             (typed ? "typed time" : "key"));
                // A fresh rig each time, so no save, locate or selection carries over from the
                // case before.
                striprig rig;
                cuestrip& s = rig.open(5);
                rig.fillcues(30);
                s.Slider1->setValue(p.from);
                rig.refresh();
                p.make(s);
                rig.ticks(2);  // the refresh is under way, not yet past mark 1
                mark& m = rig.markno(markno);
                std::vector<int32_t> cues = frames(s);
                // The cue the slot holds after the new page. The mark may still be showing the old
                // page's cue.
                const int32_t cue = cues.at(static_cast<size_t>(slot));
                // The frame the mark key stores if the slot is empty.
                rig.shell.player_.current = 7;
                if (typed) {
                    const std::string proposed = typetime(m, "00:00:01:00", Qt::Key_Return);
                    // Only a slot holding a cue has its time proposed. For an empty slot the
                    // keypad's last text is proposed.
                    if (cue != -1) {
                        EXPECT_EQ(proposed, dkutil::frmo2str(cue)) << "the slot's time proposed";
                    }
                    // The typed second, 25 frames, is the only change expected in the array.
                    cues[static_cast<size_t>(slot)] = 25;
                } else {
                    // The key's caption already follows the slot, not what the mark shows:
                    // "Locate" for a held cue, "Mark" for an empty one.
                    EXPECT_EQ(m.kmark.caption, cue == -1 ? "Mark" : "Locate");
                    QTest::mouseClick(&m.kmarkcanvas(), Qt::LeftButton);
                    if (cue == -1)
                        cues[static_cast<size_t>(slot)] = 7;
                    EXPECT_EQ(rig.shell.player_.locates, cue == -1 ? std::vector<int32_t>{}
                                                                   : std::vector<int32_t>{cue})
                        << "the slot's cue";
                    EXPECT_EQ(s.selected, slot);
                    EXPECT_EQ(m.border().palette().color(QPalette::Window), QColor(blue));
                }
                // Comparing the whole array shows that no slot other than the one expected
                // changed.
                EXPECT_EQ(frames(s), cues) << "slot " << slot << " holding " << cue;
            }
        }
    }
}

// Past the end of the array, a mark shows empty and its clicks change
// nothing.
TEST_F(Mark, AMarkPastTheArrayShowsEmptyAndDoesNothing)
{
    // 257 cues fill slots 0 to 256. Page 248 puts mark 9 on slot 256, while marks 10 to 12 (tags
    // 257 to 259) lie past the array.
    cuestrip& s = open();
    rig.fillcues(257);
    s.Slider1->setValue(248);
    rig.refresh();
    mark& last = rig.markno(12);
    ASSERT_EQ(last.tag, 259);
    EXPECT_EQ(last.markfrm, -1);
    EXPECT_EQ(rig.markno(9).markfrm, 25700) << "slot 256";

    // A known selection, to show that the clicks below leave it alone.
    s.setselected(5);
    QTest::mouseClick(&last.kmarkcanvas(), Qt::LeftButton);
    QTest::mouseClick(&last.klockcanvas(), Qt::LeftButton);
    QTest::mouseClick(&last.kmarkcanvas(), Qt::LeftButton);
    // The timecode key opens no keypad on a mark past the array.
    EXPECT_EQ(typetime(last, "00:00:01:00", Qt::Key_Return), "(no keypad)");
    EXPECT_EQ(rig.shell.saves, 0);
    EXPECT_TRUE(rig.shell.player_.locates.empty());
    EXPECT_EQ(s.selected, 5);
}

}  // namespace
}  // namespace vidrex
