// A drawn control on screen draws once per change of what it shows, and the
// change is on screen at the event loop's next turn: the cue strip's marks
// change during playback, each of them every few ticks, and the position
// display on every tick.
#include <gtest/gtest.h>

#include <QPaintEvent>
#include <QTest>
#include <QWidget>
#include <functional>

#include "controls/dkkey.h"
#include "controls/dkkeya.h"
#include "controls/tcdisp.h"
#include "platform/canvas.h"
#include "tests/controls/settingsfolder.h"

namespace vidrex {
namespace {

// Sits between a control and its canvas and counts the pictures drawn.
class countingsurface : public drawsurface {
public:
    explicit countingsurface(canvas& c) : place(c) {}
    int width() const override { return place.width(); }
    int height() const override { return place.height(); }
    void setheight(int h) override { place.setheight(h); }
    void present(const QImage& picture) override
    {
        ++drawn;
        place.present(picture);
    }
    int drawn = 0;

private:
    canvas& place;
};

// Counts the paints that reach a widget.
class paintcounter : public QObject {
public:
    explicit paintcounter(QWidget& w) { w.installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// The three controls, each on a canvas of its own, in a shown window.
class DrawOnce : public testing::Test {
protected:
    DrawOnce()
    {
        host.resize(300, 120);
        for (drawncontrol* c : std::initializer_list<drawncontrol*>{&key, &keya, &display})
            c->Event_Open();
        host.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&host));
        QCoreApplication::processEvents();
    }

    settingsfolder settings;
    QWidget host;
    dkkey key;
    dkkeya keya;
    tcdisp display;
    canvas keyplace{&host, key, 10, 10, 60, 30};
    canvas keyaplace{&host, keya, 80, 10, 60, 30};
    canvas displayplace{&host, display, 150, 10, 120, 30};
};

TEST_F(DrawOnce, EachChangeDrawsOnceAndShowsAtTheNextTurn)
{
    struct change {
        const char* what;
        canvas& place;
        drawncontrol& control;
        std::function<void()> make;
    };
    const change changes[] = {
        {"key lit", keyplace, key, [this] { key.setlit(true); }},
        {"key caption", keyplace, key, [this] { key.setcaption("Play"); }},
        {"keya caption", keyaplace, keya, [this] { keya.setcaption("OK"); }},
        {"keya colour", keyaplace, keya, [this] { keya.setcolor("red"); }},
        {"display timecode", displayplace, display, [this] { display.settc("01:02:03:04"); }},
        {"display cursor", displayplace, display, [this] { display.setkursor(4); }},
        {"display digit", displayplace, display, [this] { display.addkey("7"); }},
        {"display step", displayplace, display, [this] { display.inctc(); }},
    };
    for (const change& c : changes) {
        SCOPED_TRACE(c.what);
        countingsurface counting(c.place);
        c.control.setsurface(&counting);
        paintcounter painted(c.place);
        const qint64 before = c.place.picture().cacheKey();

        c.make();
        EXPECT_EQ(counting.drawn, 1);
        EXPECT_NE(c.place.picture().cacheKey(), before);

        QCoreApplication::processEvents();
        EXPECT_EQ(counting.drawn, 1) << "nothing left to draw later";
        EXPECT_EQ(painted.paints, 1) << "on screen";
        c.control.setsurface(&c.place);
    }
}

// A paint the system asks for draws the control once, and shows what an
// owner wrote without a redraw.
TEST_F(DrawOnce, ASystemPaintDrawsOnceWhatTheOwnerWrote)
{
    countingsurface counting(displayplace);
    display.setsurface(&counting);
    display.tcstr = "10:20:30:40";
    const QImage before = displayplace.picture();
    displayplace.update();
    QCoreApplication::processEvents();
    EXPECT_EQ(counting.drawn, 1);
    EXPECT_NE(displayplace.picture(), before);
    display.setsurface(&displayplace);
}

}  // namespace
}  // namespace vidrex
