// The movie-details window: its layout under the program's menu bar, its
// "Hide" button, its end at the close box, and its place kept across runs
// without the restoring of the place ever writing it.
#include "app/dkmsg.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMenuBar>
#include <QTest>

#include "app/menubar.h"
#include "common/config.h"
#include "tests/controls/settingsfolder.h"
#include "tests/support/pictures.h"

namespace vidrex {
namespace {

class MovieDetails : public testing::Test {
protected:
    MovieDetails() { dkmsg::usemenus(bar.menus()); }
    ~MovieDetails() override
    {
        if (dkmsg::exists())
            dkmsg::touch()->close();
        QCoreApplication::sendPostedEvents();
        dkmsg::usemenus({});
    }

    menuhandlers handlers;
    MenuBar1 bar{handlers};
    settingsfolder settings;
};

TEST_F(MovieDetails, LaidOutBelowTheMenuBar)
{
    auto w = dkmsg::touch();
    EXPECT_TRUE(w->isVisible()) << "shown when made";
    EXPECT_EQ(w->title(), "Untitled");
    EXPECT_EQ(w->msg->text(), "Untitled");
    EXPECT_EQ(w->width(), 600);
    EXPECT_EQ(w->height(), 400);
    EXPECT_EQ(w->msg->geometry(), QRect(39, 58, 522, 284));
    EXPECT_EQ(w->BevelButton1->geometry(), QRect(479, 362, 60, 22));
    EXPECT_EQ(w->BevelButton1->caption(), "Hide");
    EXPECT_EQ(w->msg->parentWidget(), w->controlarea());
    EXPECT_EQ(w->BevelButton1->parentWidget(), w->controlarea());

    auto* shownbar = w->findChild<QMenuBar*>();
    ASSERT_NE(shownbar, nullptr);
    EXPECT_EQ(shownbar->actions().size(), 4);
    EXPECT_GT(w->menubarheight(), 0);
    EXPECT_EQ(w->controlarea()->geometry(), QRect(0, w->menubarheight(), 600, 400));

    const Qt::WindowFlags flags = w->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint) << "a global floating window";
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(w->minimumSize(), w->maximumSize()) << "not resizable";
}

// The report is plain text from its top left corner, black, wrapped at the
// control's width.
TEST_F(MovieDetails, ShowsTheReportAsPlainText)
{
    auto w = dkmsg::touch();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    const QString report = "<b>Vidrex movie Details</b>\n\nTrack 1: Video " + QString("frames ").repeated(40);
    w->msg->setText(report);
    EXPECT_EQ(w->msg->text(), report);

    keepartefact(w->grab().toImage(), "dkmsg");
    const QImage shot = w->msg->grab().toImage();
    const QRect ink = inkbox(shot, shot.rect(), [](QRgb p) { return (p & 0xFFFFFF) == 0; });
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_LT(ink.left(), 3);
    EXPECT_LT(ink.top(), 6);
    EXPECT_GT(ink.bottom(), 3 * 14) << "three lines or more: the long line wraps";
    EXPECT_LT(ink.bottom(), 8 * 14);
}

TEST_F(MovieDetails, HideKeepsTheWindowWithItsTextAndTitle)
{
    auto w = dkmsg::touch();
    w->settitle("clip.mov 25fps");
    w->msg->setText("report");
    QTest::mouseClick(w->BevelButton1, Qt::LeftButton);
    EXPECT_FALSE(w->isVisible());
    ASSERT_TRUE(dkmsg::exists());
    EXPECT_EQ(dkmsg::touch(), w);
    EXPECT_FALSE(w->isVisible()) << "a touch does not show it again";
    EXPECT_EQ(w->title(), "clip.mov 25fps");
    EXPECT_EQ(w->msg->text(), "report");
}

TEST_F(MovieDetails, CloseBoxEndsItAndTheNextTouchMakesAFreshOne)
{
    auto old = dkmsg::touch();
    old->settitle("clip.mov 25fps");
    old->msg->setText("report");
    old->close();
    EXPECT_FALSE(dkmsg::exists());
    auto fresh = dkmsg::touch();
    EXPECT_NE(fresh, old);
    EXPECT_TRUE(fresh->isVisible());
    EXPECT_EQ(fresh->title(), "Untitled");
    EXPECT_EQ(fresh->msg->text(), "Untitled");
}

// Every move stores left and top; a new window, also in a new run, opens
// there.
TEST_F(MovieDetails, PlaceIsKeptUnderDkmsg)
{
    config::putconfig("dkmsg_left", 150);
    config::putconfig("dkmsg_top", 120);
    auto w = dkmsg::touch();
    EXPECT_EQ(w->left(), 150);
    EXPECT_EQ(w->top(), 120);

    w->move(300, 200);  // as the user drags it (move places its frame)
    ASSERT_TRUE(QTest::qWaitFor([] { return config::getint("dkmsg_left") != 150; }));
    const int left = w->left(), top = w->top();
    EXPECT_NE(top, 120);
    EXPECT_EQ(config::getint("dkmsg_left"), left);
    EXPECT_EQ(config::getint("dkmsg_top"), top);
    w->close();
    QCoreApplication::sendPostedEvents();

    settings.restart();
    auto next = dkmsg::touch();
    EXPECT_EQ(next->left(), left);
    EXPECT_EQ(next->top(), top);
}

// Restoring the place is no move: with only a left stored, the top keeps
// the default placement and is not stored.
TEST_F(MovieDetails, RestoringThePlaceStoresNothing)
{
    config::putconfig("dkmsg_left", 150);
    auto w = dkmsg::touch();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(w->left(), 150);
    config::getint("dkmsg_top");
    EXPECT_FALSE(config::cfound) << "the default top was stored";
    EXPECT_EQ(config::getint("dkmsg_left"), 150);
}

}  // namespace
}  // namespace vidrex
