// The screen layout applied by the preferences' Layout tab, on a main
// screen of 1440 by 900 whose available area starts 22 lower (878 high),
// with one, two or three screens: the main window beside the cue strip or
// covering another screen, "Screen Not Found", the order of the steps, and
// "Default".
#include <gtest/gtest.h>

#include <QRadioButton>
#include <QTest>

#include "platform/messages.h"
#include "settings/preferences.h"
#include "tests/app/shellrig.h"

namespace vidrex {
namespace {

const screeninfo screen0{{0, 0, 1440, 900}, {0, 22, 1440, 878}};
const screeninfo screen1{{1440, 0, 1280, 1024}, {1440, 0, 1280, 1024}};
const screeninfo screen2{{2720, 0, 1920, 1080}, {2720, 0, 1920, 1080}};

std::vector<screeninfo> firstscreens(int count)
{
    const std::vector<screeninfo> all{screen0, screen1, screen2};
    return {all.begin(), all.begin() + count};
}

// A window's left, top, width and height as it takes them (the menu bar
// left out of the height).
QRect rectof(window& w)
{
    return {w.left(), w.top(), w.width(), w.height()};
}

class ScreenLayout : public shellrig {
protected:
    void storelayout(int shape, int screen, int size = 1, int position = 0, int transport = 1)
    {
        config::putconfig("cuetrip_shape", shape);
        config::putconfig("mainscreen", screen);
        config::putconfig("moviesize", size);
        config::putconfig("moviepoz", position);
        config::putconfig("Tportsize", transport);
    }

    // The preferences shown as the menu command fills them (without the
    // modal loop), on the Layout tab.
    std::shared_ptr<preferences> showlayouttab()
    {
        auto p = preferences::touch();
        p->showpref();
        p->show();
        p->tabpan->setvalue(preferences::layouttab);
        return p;
    }

    void press(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); }
    void apply() { press(showlayouttab()->Kapply); }
    void pressdefault() { press(showlayouttab()->kdefalt); }

    int bar() { return mainwin()->menubarheight(); }
};

// The placements side by side. A main window that covers a screen is one
// menu bar less high than the screen, so that its bottom edge is the
// screen's; a missing screen moves nothing and says so.
TEST_F(ScreenLayout, TheMainWindowBesideTheStripOrCoveringItsScreen)
{
    struct layoutcase {
        const char* what;
        int screens;
        int shape;
        int mainscreen;
        std::optional<QRect> main;  // nullopt: not moved, "Screen Not Found"
        bool covers;                // the main window's bottom edge on its screen's
        std::optional<QRect> strip;  // nullopt: hidden
    };
    const layoutcase cases[] = {
        {"no strip", 1, 0, 0, QRect(0, 22, 1440, 848), false, std::nullopt},
        {"one row", 1, 1, 0, QRect(0, 22, 1440, 761), false, QRect(0, 809, 1440, 87)},
        {"two rows", 1, 2, 0, QRect(0, 22, 1440, 674), false, QRect(0, 722, 1440, 174)},
        {"a column", 1, 3, 0, QRect(0, 22, 1210, 848), false, QRect(1210, 40, 230, 868)},
        {"screen 1 missing", 1, 1, 1, std::nullopt, false, QRect(0, 813, 1440, 87)},
        {"screen 1, one row", 2, 1, 1, QRect(1440, 0, 1280, 1024), true, QRect(0, 809, 1440, 87)},
        {"screen 1, a column", 2, 3, 1, QRect(1440, 0, 1280, 1024), true, QRect(1210, 40, 230, 868)},
        {"screen 1, no strip", 2, 0, 1, QRect(1440, 0, 1280, 1024), true, std::nullopt},
        {"screen 2 missing", 2, 2, 2, std::nullopt, false, QRect(0, 726, 1440, 174)},
        {"screen 2, two rows", 3, 2, 2, QRect(2720, 0, 1920, 1080), true, QRect(0, 722, 1440, 174)},
        {"screen 1 of three", 3, 1, 1, QRect(1440, 0, 1280, 1024), true, QRect(0, 809, 1440, 87)},
    };
    for (const layoutcase& c : cases) {
        SCOPED_TRACE(c.what);
        fakescreens list(firstscreens(c.screens));
        storelayout(c.shape, c.mainscreen);
        start();
        const QRect before = rectof(*mainwin());
        messagerecorder messages;
        apply();
        if (c.main) {
            const QRect expected = c.main->adjusted(0, 0, 0, c.covers ? -bar() : 0);
            EXPECT_EQ(rectof(*mainwin()), expected);
            EXPECT_TRUE(messages.shown.empty());
        } else {
            EXPECT_EQ(rectof(*mainwin()), before);
            EXPECT_EQ(messages.shown, (std::vector<std::string>{"Screen Not Found"}));
        }
        EXPECT_EQ(mainwin()->mainwindow, c.mainscreen) << "noted before the placing, found or not";
        ASSERT_TRUE(cuestrip::exists());
        EXPECT_EQ(strip()->isVisible(), c.strip.has_value());
        if (c.strip) {
            EXPECT_EQ(rectof(*strip()), *c.strip);
        }
        EXPECT_EQ(mainwin()->screen->geometry().size(), QSize(mainwin()->width(), mainwin()->height()))
            << "the player fills the window";
        app.reset();
    }
}

// The main screen beside, below or before another screen: each choice puts
// the windows on it as on a main screen at the origin, moved by its left
// and top; covering the other screen puts the main window on that one.
TEST_F(ScreenLayout, AMainScreenAwayFromTheOriginGetsTheSameLayout)
{
    const screeninfo other{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}};
    struct arrangement {
        const char* what;
        QPoint origin;  // of the main screen; the other screen at 0, 0
    };
    const arrangement arrangements[] = {
        {"right of the other", {1920, 0}},
        {"below the other", {0, 1080}},
        {"at negative coordinates", {-1440, -900}},
    };
    struct layoutcase {
        int shape;
        int mainscreen;
        QRect main;  // on a main screen at the origin; covering: on the other screen
        std::optional<QRect> strip;
    };
    const layoutcase cases[] = {
        {0, 0, QRect(0, 22, 1440, 848), std::nullopt},
        {1, 0, QRect(0, 22, 1440, 761), QRect(0, 809, 1440, 87)},
        {2, 0, QRect(0, 22, 1440, 674), QRect(0, 722, 1440, 174)},
        {3, 0, QRect(0, 22, 1210, 848), QRect(1210, 40, 230, 868)},
        {4, 0, QRect(0, 22, 980, 848), QRect(980, 40, 460, 868)},
        {1, 1, QRect(0, 0, 1920, 1080), QRect(0, 809, 1440, 87)},
    };
    for (const arrangement& a : arrangements) {
        const QPoint o = a.origin;
        const screeninfo home{{o.x(), o.y(), 1440, 900}, {o.x(), o.y() + 22, 1440, 878}};
        fakescreens list({home, other});
        for (const layoutcase& c : cases) {
            SCOPED_TRACE(std::string(a.what) + ", shape " + std::to_string(c.shape) + ", screen " +
                         std::to_string(c.mainscreen));
            storelayout(c.shape, c.mainscreen);
            start();
            apply();
            const bool covers = c.mainscreen != 0;
            EXPECT_EQ(rectof(*mainwin()), covers ? c.main.adjusted(0, 0, 0, -bar()) : c.main.translated(o));
            EXPECT_EQ(strip()->isVisible(), c.strip.has_value());
            if (c.strip) {
                EXPECT_EQ(rectof(*strip()), c.strip->translated(o));
            }
            app.reset();
        }
        storelayout(1, 0, 1, 0, 2);
        start();
        pressdefault();
        auto t = Transport::touch();
        EXPECT_EQ(t->left(), o.x()) << a.what;
        EXPECT_EQ(t->top() + t->menubarheight() + t->height(), o.y() + 900) << a.what << ": on its bottom edge";
        app.reset();
    }
}

// The strip takes its new shape before the main window is placed beside
// it; the picture is sized in the window as placed; the window is placed
// only when its screen changes; the Transport window is sized last.
TEST_F(ScreenLayout, TheStepsInTheirOrder)
{
    fakescreens one(firstscreens(1));
    storelayout(1, 0, 2, 0, 2);
    start();
    openscene();
    auto p = showlayouttab();
    press(p->qstrip.member(2));
    press(p->tport.member(0));
    press(p->Kapply);
    EXPECT_EQ(rectof(*strip()), QRect(0, 722, 1440, 174));
    EXPECT_EQ(rectof(*mainwin()), QRect(0, 22, 1440, 674)) << "beside the strip's new two rows";
    EXPECT_EQ(mainwin()->screen->MoviePlayer1().geometry(), QRect(0, 0, 1440, 674))
        << "the picture fills the window as placed";
    EXPECT_FALSE(Transport::touch()->isVisible());

    mainwin()->setleft(300);
    press(p->tport.member(2));
    press(p->Kapply);
    EXPECT_EQ(mainwin()->left(), 300) << "still on the screen it was put on";
    EXPECT_TRUE(Transport::touch()->isVisible());
    EXPECT_EQ(Transport::touch()->width(), 364);

    press(p->qstrip.member(0));
    press(p->Kapply);
    EXPECT_FALSE(strip()->isVisible());
    EXPECT_EQ(config::getint("cuetrip_shape"), 0);
}

// A screen not found is not tried again until another is chosen or
// "Default" is pressed; "Default" places the main window again on its own
// screen and the Transport window in the main screen's bottom-left corner,
// its menu bar counted in.
TEST_F(ScreenLayout, DefaultPlacesTheWindowsAgain)
{
    fakescreens one(firstscreens(1));
    storelayout(1, 1, 1, 0, 2);
    start();
    messagerecorder messages;
    apply();
    apply();
    EXPECT_EQ(messages.shown.size(), 1u) << "told once";
    pressdefault();
    EXPECT_EQ(messages.shown.size(), 2u) << "\"Default\" tries again";

    auto p = showlayouttab();
    press(p->scrn.member(0));
    press(p->Kapply);
    EXPECT_EQ(rectof(*mainwin()), QRect(0, 22, 1440, 761));
    mainwin()->setleft(300);
    mainwin()->settop(100);
    press(p->kdefalt);
    EXPECT_EQ(rectof(*mainwin()), QRect(0, 22, 1440, 761)) << "placed again on the screen it was on";
    auto t = Transport::touch();
    EXPECT_TRUE(t->isVisible());
    EXPECT_EQ(t->width(), 364);
    EXPECT_EQ(t->left(), 0);
    EXPECT_EQ(t->top() + t->menubarheight() + t->height(), 900) << "its bottom edge on the screen's";
    EXPECT_EQ(messages.shown.size(), 2u);
}

}  // namespace
}  // namespace vidrex
