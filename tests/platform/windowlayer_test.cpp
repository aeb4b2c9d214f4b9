// The Qt window layer: single-instance windows, their opening, closing and
// modal showing, key input, geometry, screens, canvases and the drawing of
// shapes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <limits>
#include <tuple>
#include <vector>

#include "platform/bevelbutton.h"
#include "platform/canvas.h"
#include "platform/graphics.h"
#include "platform/keys.h"
#include "platform/screens.h"
#include "platform/window.h"

namespace vidrex {
namespace {

// Events from both controls and the window are appended here in the order they arrive. SetUp
// clears it, and some tests clear it again, so the checks look only at a prefix, a membership or
// the last entry.
std::vector<std::string> journal;

// A drawn control that notes its events and paints a plain colour.
struct notingcontrol : drawncontrol {
    explicit notingcontrol(std::string n) : name(std::move(n)) {}
    // Each paint records itself, then presents the colour held in current again, so a paint shows
    // whatever redraw last set.
    void Event_Paint() override
    {
        journal.push_back(name + " paint");
        redraw(current);
    }
    void Event_Open() override { journal.push_back(name + " open"); }
    // Records the press in the control's own coordinates and returns false. The canvas test checks
    // the journal entry only.
    bool Event_MouseDown(int x, int y) override
    {
        journal.push_back(name + " down " + std::to_string(x) + "," + std::to_string(y));
        return false;
    }
    // Stores the colour first, so a later Event_Paint repeats it. It then fills a picture of the
    // control's present size and hands it to the surface. Outside a paint this shows at once, with
    // no paint event in between.
    void redraw(color c)
    {
        current = c;
        QImage picture = newpicture(width(), height());
        picture.fill(qcolor(c));
        surface->present(picture);
    }
    std::string name;
    // The first grab in the canvas test expects exactly this colour at a pixel inside the first
    // canvas.
    color current = 0x336699;
};

// Instances come only through singlewindow's touch(), which is why the constructor is private and
// singlewindow is a friend.
class testwindow : public singlewindow<testwindow> {
public:
    notingcontrol first{"first"};
    notingcontrol second{"second"};
    bevelbutton* button;
    std::vector<std::string> keys;
    // Counters the tests compare exactly. closes must stay at 1 when close is called on an already
    // closed window.
    int moved = 0, resized = 0, closes = 0;
    // Returned from Event_KeyDown. The shown tests leave it false, and the key is recorded either
    // way.
    bool handlekeys = false;
    bool opened = false;

protected:
    // Runs after both controls' Event_Open, as the first touch test expects from the third journal
    // entry. The placing here is expected to raise neither Event_Moved nor Event_Resized.
    void Event_Open() override
    {
        journal.push_back("window open");
        opened = true;
        setleft(33);
        setwidth(210);
    }
    void Event_Close() override { ++closes; }
    void Event_Moved() override { ++moved; }
    void Event_Resized() override { ++resized; }
    bool Event_KeyDown(const std::string& key) override
    {
        keys.push_back(key);
        return handlekeys;
    }

private:
    friend class singlewindow<testwindow>;
    // setvisibleoncreate(false) keeps the first touch from showing the window, so tests that need
    // it visible call show themselves.
    testwindow()
    {
        resize(200, 100);
        setvisibleoncreate(false);
        button = new bevelbutton(this, "Go", 100, 60, 60, 22);
    }
    // The canvases are declared after first and second, so those controls are constructed before
    // the canvases that take them. Pixel (20,20) falls inside the first canvas (10..49, 10..29),
    // and point (70,15) falls inside the second (60..99, 10..29).
    canvas firstcanvas{this, first, 10, 10, 40, 20};
    canvas secondcanvas{this, second, 60, 10, 40, 20};
};

// Each test starts without the window and leaves none behind.
class WindowLayer : public testing::Test {
protected:
    void SetUp() override { journal.clear(); }
    // Closing only marks the window for destruction. Sending posted events lets it be destroyed
    // before the next test touches a fresh one.
    void TearDown() override
    {
        if (testwindow::exists())
            testwindow::touch()->close();
        QCoreApplication::sendPostedEvents();
    }
};

TEST_F(WindowLayer, FirstTouchCreatesAndOpensControlsBeforeTheWindow)
{
    EXPECT_FALSE(testwindow::exists());
    auto w = testwindow::touch();
    EXPECT_TRUE(w->opened) << "opened before the caller gets it";
    // Only the first three entries are compared, because the journal may hold more, such as
    // paints.
    const std::vector<std::string> opening(journal.begin(), journal.begin() + 3);
    EXPECT_EQ(opening, (std::vector<std::string>{"first open", "second open", "window open"}));
    EXPECT_EQ(testwindow::touch(), w) << "one instance";
    EXPECT_FALSE(w->isVisible()) << "laid out hidden";
    EXPECT_EQ(w->left(), 33);
    EXPECT_EQ(w->moved + w->resized, 0) << "placing in the opening is where it starts, not a move";
}

TEST_F(WindowLayer, ClosingDestroysAndTheNextTouchCreatesAfresh)
{
    auto old = testwindow::touch();
    old->keys.push_back("state");
    // The weak pointer tells when the object itself is gone, independent of the handles the test
    // holds.
    std::weak_ptr<testwindow> watch = old;
    old->close();
    EXPECT_EQ(old->closes, 1);
    EXPECT_TRUE(old->isclosed());
    EXPECT_FALSE(testwindow::exists());
    old->close();
    EXPECT_EQ(old->closes, 1) << "a closed window closes once";

    auto fresh = testwindow::touch();
    EXPECT_NE(fresh, old);
    EXPECT_TRUE(fresh->keys.empty());
    EXPECT_EQ(old->keys.size(), 1u) << "a held handle still reads the closed window";

    // Even after the test drops its last handle, the object survives until posted events run.
    // Close defers destruction rather than destroying the window within its own call.
    old.reset();
    EXPECT_FALSE(watch.expired()) << "never destroyed inside its own close";
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(watch.expired());
}

TEST_F(WindowLayer, ShowModalReturnsWhenHiddenWhileTheEventLoopRuns)
{
    auto w = testwindow::touch();
    int ticks = 0;
    QTimer timer;
    // Each tick checks that the window is shown application-modal while ShowModal runs. The hide
    // on the third tick is what ends ShowModal, and no event loop runs before ticks is read, so it
    // stays at 3.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->windowModality(), Qt::ApplicationModal);
        if (++ticks == 3)
            w->hide();
    });
    timer.start(1);
    w->ShowModal();
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->isclosed());
}

TEST_F(WindowLayer, ShowModalReturnsWhenClosedAndTheWindowStaysReadable)
{
    auto w = testwindow::touch();
    // A zero-delay timer fires only once ShowModal's loop is running, so the close happens during
    // the modal showing.
    QTimer::singleShot(0, [&] { w->close(); });
    w->ShowModal();
    EXPECT_TRUE(w->isclosed());
    EXPECT_EQ(w->closes, 1);
    EXPECT_FALSE(testwindow::exists());
    w->ShowModal();  // a closed window does not show again
    EXPECT_FALSE(w->isVisible());
}

TEST_F(WindowLayer, MinimisingDoesNotEndAModalShowing)
{
    auto w = testwindow::touch();
    QTimer::singleShot(0, [&] {
        // A bare QHideEvent is sent directly, as minimising produces, without hiding the widget.
        // The real hide that ends the loop is queued behind it.
        QHideEvent minimised;
        QApplication::sendEvent(w.get(), &minimised);
        QTimer::singleShot(0, [&] { w->hide(); });
    });
    int afterminimise = 0;
    // Queued after the minimise timer, so it reads visibility after the hide event but before the
    // real hide: 1 means the showing went on.
    QTimer::singleShot(0, [&] { afterminimise = w->isVisible() ? 1 : -1; });
    w->ShowModal();
    EXPECT_EQ(afterminimise, 1);
}

TEST(Keys, TextsAsTheHandlersNumberThem)
{
    struct row {
        int key;
        QString typed;
        std::string text;
    };
    // Arrow keys and Enter get their texts whether or not Qt supplies typed text. Keys with typed
    // text pass it on, and keys with neither, Shift and F5, give an empty text.
    const row rows[] = {
        {Qt::Key_Left, "", "\x1c"},        {Qt::Key_Right, "", "\x1d"},
        {Qt::Key_Up, "", "\x1e"},          {Qt::Key_Down, "", "\x1f"},
        {Qt::Key_Return, "\r", "\r"},      {Qt::Key_Enter, "\r", "\r"},
        {Qt::Key_Enter, "", "\r"},         {Qt::Key_Escape, "\x1b", "\x1b"},
        {Qt::Key_Escape, "", "\x1b"},      {Qt::Key_7, "7", "7"},
        {Qt::Key_A, "a", "a"},             {Qt::Key_Tab, "\t", "\t"},
        {Qt::Key_Shift, "", ""},           {Qt::Key_F5, "", ""},
    };
    for (const auto& r : rows)
        EXPECT_EQ(keytext(r.key, r.typed), r.text) << "Qt key " << r.key;
}

// Every key reaches the window's handler: none is taken for focus changes,
// a default button or Qt's own Escape handling.
TEST_F(WindowLayer, EveryKeyReachesTheWindow)
{
    auto w = testwindow::touch();
    w->show();
    int clicks = 0;
    w->button->Action = [&] { ++clicks; };
    QTest::keyClick(w.get(), Qt::Key_Tab);
    QTest::keyClick(w.get(), Qt::Key_Return);
    QTest::keyClick(w.get(), Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(w.get(), Qt::Key_Space);
    QTest::keyClick(w.get(), Qt::Key_Escape);
    QTest::keyClick(w.get(), Qt::Key_Down);
    QTest::keyClick(w.get(), Qt::Key_Shift);
    // Seven clicks give six entries: Shift's empty key text reaches no handler.
    EXPECT_EQ(w->keys, (std::vector<std::string>{"\t", "\r", "\r", " ", "\x1b", "\x1f"}));
    // Neither Return, keypad Enter nor Space presses the button.
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->isclosed());
    EXPECT_EQ(w->focusWidget(), nullptr) << "no control takes the focus";

    // A mouse click is the only path to the button's Action here, and it still leaves no focus
    // widget.
    QTest::mouseClick(w->button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(w->focusWidget(), nullptr);
}

TEST_F(WindowLayer, MovesAndResizesByCodeOrByTheSystemRaiseTheirEvents)
{
    auto w = testwindow::touch();
    w->setleft(120);
    w->settop(80);
    // One move event each for setleft and settop.
    EXPECT_EQ(w->moved, 2);
    EXPECT_EQ(w->left(), 120);
    EXPECT_EQ(w->top(), 80);
    w->setleft(120);
    EXPECT_EQ(w->moved, 2) << "no move, no event";

    w->show();
    EXPECT_EQ(w->left(), 120);
    EXPECT_EQ(w->top(), 80);
    const int before = w->moved;
    // move places the frame. left() reports the content's x, which is at least 150 as long as a
    // frame edge lies left of the content.
    w->move(150, 90);  // the frame's place, as the system moves a window
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(w->moved, before + 1);
    EXPECT_EQ(w->left(), w->geometry().x()) << "the content's place, not the frame's";
    EXPECT_GE(w->left(), 150);

    w->setwidth(300);
    EXPECT_EQ(w->resized, 1);
    EXPECT_EQ(w->width(), 300);
    w->setwidth(300);
    EXPECT_EQ(w->resized, 1);
    // Turning off resizing still lets setheight change the size and raise its event, the second
    // resize counted.
    w->setresizable(false);
    w->setheight(150);
    EXPECT_EQ(w->resized, 2);
    EXPECT_EQ(w->size(), QSize(300, 150)) << "code sizes a window the user cannot";
}

// A size past the largest window, the menu bar's height added, would
// leave the int range: the window takes the largest size instead.
TEST_F(WindowLayer, SizesPastTheLargestWindowAreHeldToIt)
{
    auto w = testwindow::touch();
    QMenu menu("File");
    menu.addAction("Open");
    w->setmenubar({&menu});
    ASSERT_GT(w->menubarheight(), 0);
    // int's maximum would overflow once the menu bar's height is added. 100000 and 32001 are also
    // past windowlargest, and each is held to it.
    for (int size : {std::numeric_limits<int>::max(), 100000, 32001}) {
        SCOPED_TRACE(size);
        w->setheight(size);
        w->setwidth(size);
        EXPECT_EQ(w->height(), windowlargest);
        EXPECT_EQ(w->width(), windowlargest);
        EXPECT_EQ(w->geometry().height(), windowlargest + w->menubarheight());
    }
}

TEST_F(WindowLayer, ScreensListTheMainScreenFirstAndCanBeReplaced)
{
    // Read before any replacement, to compare the count once fakescreens is gone.
    const auto real = screens();
    ASSERT_FALSE(real.empty());
    const QRect main = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(real[0].full.width, main.width());
    EXPECT_EQ(real[0].full.height, main.height());
    EXPECT_LE(real[0].available.height, real[0].full.height);
    {
        // The main screen is 1024x768 with its available area starting 22 down. The second screen
        // lies to its right at left 1024.
        fakescreens two({{{0, 0, 1024, 768}, {0, 22, 1024, 746}}, {{1024, 0, 800, 600}, {1024, 0, 800, 600}}});
        const auto list = screens();
        ASSERT_EQ(list.size(), 2u);
        EXPECT_EQ(list[0].available.top, 22);
        EXPECT_EQ(list[1].full.left, 1024);
    }
    // Leaving the block ends the replacement, and the real list returns.
    EXPECT_EQ(screens().size(), real.size());
}

// An available area without width or height, wherever it lies, is the
// window system leaving the screen out of its work area: the screen is
// listed with its whole area available. Any other area is kept.
TEST_F(WindowLayer, AScreenWithAnEmptyAvailableAreaIsListedWhole)
{
    // The fields are left, top, width and height, as the tuple comparison below orders them.
    const screenrect full{1440, 0, 1280, 1024};
    struct row {
        const char* name;
        screenrect available;
        screenrect listed;
    };
    // Zero width, zero height or negative height gives the whole area. A height of 1 is kept, so
    // only non-positive sizes count as empty.
    const row rows[] = {
        {"empty, at the origin", {0, 0, 0, 0}, full},
        {"no width", {1440, 0, 0, 1024}, full},
        {"no height", {1440, 1024, 1280, 0}, full},
        {"negative height", {1440, 30, 1280, -30}, full},
        {"below a panel", {1440, 25, 1280, 999}, {1440, 25, 1280, 999}},
        {"a strip one pixel high", {1440, 0, 1280, 1}, {1440, 0, 1280, 1}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // The main screen's area is the same in every row, so any change to it comes from the
        // second screen's case.
        fakescreens list({{{0, 0, 1440, 900}, {0, 22, 1440, 878}}, {full, r.available}});
        const auto listed = screens();
        ASSERT_EQ(listed.size(), 2u);
        EXPECT_EQ(listed[0].available.top, 22) << "the main screen's area kept";
        const screenrect a = listed[1].available;
        EXPECT_EQ(std::tuple(a.left, a.top, a.width, a.height),
                  std::tuple(r.listed.left, r.listed.top, r.listed.width, r.listed.height));
    }
}

TEST_F(WindowLayer, CanvasShowsRedrawsAtOnceAndPassesOnPaintsAndPresses)
{
    auto w = testwindow::touch();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    // Cleared after exposure, so the grab's own painting must record "first paint".
    journal.clear();
    const QImage shot = w->grab().toImage();
    EXPECT_EQ(shot.pixel(20, 20) & 0xFFFFFF, 0x336699u);
    EXPECT_NE(std::find(journal.begin(), journal.end(), "first paint"), journal.end());

    // A redraw outside a paint is shown there and then, as it is: the
    // control is not asked to draw it again.
    journal.clear();
    // Called outside any paint: the journal stays empty and the next grab already shows the new
    // colour.
    w->first.redraw(0xFF8800);
    EXPECT_EQ(journal, std::vector<std::string>{});
    EXPECT_EQ(w->grab().toImage().pixel(20, 20) & 0xFFFFFF, 0xFF8800u);

    // The press lands on the second canvas at local (3,4), which the control receives unchanged.
    QTest::mousePress(w.get()->childAt(70, 15), Qt::LeftButton, {}, QPoint(3, 4));
    EXPECT_EQ(journal.back(), "second down 3,4");
    // The double click's last recorded press carries (5,6), showing the second press arrives as an
    // ordinary mouse-down.
    QTest::mouseDClick(w.get()->childAt(70, 15), Qt::LeftButton, {}, QPoint(5, 6));
    EXPECT_EQ(journal.back(), "second down 5,6") << "a double click's second press is a press";
}

// What each row of a picture holds, as text: '#' drawn, '.' untouched.
std::vector<std::string> rows(const QImage& image)
{
    // Relies on newpicture starting with zero alpha everywhere, as the '.' cells of the expected
    // rows show.
    std::vector<std::string> out;
    for (int y = 0; y < image.height(); ++y) {
        std::string line;
        for (int x = 0; x < image.width(); ++x)
            line += qAlpha(image.pixel(x, y)) ? '#' : '.';
        out.push_back(line);
    }
    return out;
}

TEST(Graphics, ShapesCoverExactlyTheirRectangle)
{
    QImage fill = newpicture(12, 8);
    {
        graphics g(fill);
        // The rectangle spans columns 1..10 and rows 1..6. Corners lose one cell each, and nothing
        // falls outside.
        g.fillroundrect(1, 1, 10, 6, 6, 6);
    }
    EXPECT_EQ(rows(fill), (std::vector<std::string>{
                              "............",
                              "..########..",
                              ".##########.",
                              ".##########.",
                              ".##########.",
                              ".##########.",
                              "..########..",
                              "............",
                          }));

    QImage frame = newpicture(12, 8);
    {
        graphics g(frame);
        // The outline stays within the same columns 1..10 and rows 1..6 as the fill.
        g.drawroundrect(1, 1, 10, 6, 6, 6);
    }
    EXPECT_EQ(rows(frame), (std::vector<std::string>{
                               "............",
                               "..########..",
                               ".##......##.",
                               ".#........#.",
                               ".#........#.",
                               ".##......##.",
                               "..########..",
                               "............",
                           }));

    QImage plain = newpicture(6, 4);
    {
        graphics g(plain);
        // A 6x4 rectangle at 0,0 marks exactly columns 0..5 and rows 0..3, with no extra column or
        // row.
        g.drawrect(0, 0, 6, 4);
    }
    EXPECT_EQ(rows(plain), (std::vector<std::string>{"######", "#....#", "#....#", "######"}));
}

}  // namespace
}  // namespace vidrex
