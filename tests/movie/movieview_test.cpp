#include "movie/movieview.h"

#include <QMimeData>
#include <QUrl>
#include <QDropEvent>
#include <QPaintEvent>
#include <QScreen>

#include <gtest/gtest.h>

#include "tests/movie/moviesupport.h"

namespace vidrex {
namespace {

using namespace moviesupport;

// The picture is made at the view's size, so that at the movie's recorded
// size it is converted, never resampled, and copied to the screen as it is;
// the border covers its outermost pixels.
TEST(MovieView, ShowsTheFrameAtTheTimeAtItsOwnSizeUnderItsBorder)
{
    auto m = openmovienow(theclips().path(h264())).opened;
    ASSERT_TRUE(m);
    movieview view;
    const QSize recorded(m->width(), m->height());
    view.resize(recorded);
    view.setmovie(m);
    const QRect inside = view.rect().adjusted(1, 1, -1, -1);
    for (int frame : {7, 44, 12}) {
        m->settime(frame * 512 + 3);
        ASSERT_TRUE(waitfor([&] { return testclips::framenumber(view.grab().toImage(), inside) == frame; })) << frame;
    }
    QImage picture;
    int64_t frametime = 0;
    ASSERT_TRUE(m->picture(picture, frametime));
    EXPECT_EQ(picture.size(), recorded);
    const QImage shot = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shot.copy(inside), picture.copy(inside)) << "the picture is on screen pixel for pixel";
    const int right = recorded.width() - 1, bottom = recorded.height() - 1;
    for (QPoint p : {QPoint(0, 0), QPoint(right, 70), QPoint(100, bottom), QPoint(0, 90), QPoint(right, bottom)})
        EXPECT_EQ(shot.pixel(p) & 0xffffff, 0u) << p.x() << "," << p.y();

    view.resize(202, 122);
    ASSERT_TRUE(waitfor([&] {
        view.grab();  // a hidden widget learns its new size when it is drawn
        QImage p;
        int64_t t = 0;
        return m->picture(p, t) && p.size() == QSize(202, 122);
    }));
    EXPECT_EQ(testclips::framenumber(view.grab().toImage(), QRect(1, 1, 200, 120)), 12);
}

TEST(MovieView, WithoutAMovieItIsBlack)
{
    movieview view;
    view.resize(100, 80);
    view.setmovie(nullptr);
    QImage shot = view.grab().toImage();
    for (QPoint p : {QPoint(0, 0), QPoint(50, 40), QPoint(99, 79)})
        EXPECT_EQ(shot.pixel(p) & 0xffffff, 0u);
}

TEST(MovieView, OutlivesAndSurvivesItsMovie)
{
    auto view = std::make_unique<movieview>();
    view->resize(100, 80);
    {
        auto m = openmovienow(theclips().path(mjpeg())).opened;
        ASSERT_TRUE(m);
        view->setmovie(m);
        m->settime(5 * 512);
        waitfor([&] { return shownpicture(*m).number == 5; });
        view.reset();  // the view goes first, its movie plays on
        m->play();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    waitfor([] { return false; }, std::chrono::milliseconds(50));
}

// Drops reach the view as the window system delivers them: a drag entering it, then the drop.
void drop(movieview& view, const QMimeData& data)
{
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &enter);
    if (!enter.isAccepted())
        return;
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &drop);
}

TEST(MovieView, HandsOnLocalFilesDroppedOnIt)
{
    movieview view;
    view.resize(100, 80);
    std::vector<std::string> dropped;
    view.ondrop = [&](const std::string& path) { dropped.push_back(path); };
    struct {
        QList<QUrl> urls;
        bool taken;
    } cases[] = {
        {{QUrl::fromLocalFile("/movies/clip one.mov")}, true},
        {{QUrl("https://example.com/clip.mov")}, false},
        {{QUrl("https://example.com/a.mov"), QUrl::fromLocalFile("/movies/b.mpg")}, true},
        {{}, false},
    };
    for (const auto& c : cases) {
        dropped.clear();
        QMimeData data;
        if (!c.urls.isEmpty())
            data.setUrls(c.urls);
        else
            data.setText("just text");
        drop(view, data);
        EXPECT_EQ(dropped.size(), c.taken ? 1u : 0u);
    }
    QMimeData one;
    one.setUrls({QUrl::fromLocalFile("/movies/clip one.mov")});
    drop(view, one);
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped[0], "/movies/clip one.mov");
}

}  // namespace
}  // namespace vidrex

namespace vidrex {
namespace {

// What the screen holds, without painting anything anew (a grab of the
// widget would paint it whole).
QImage onscreen(QWidget& w)
{
    return w.screen()->grabWindow(w.winId()).toImage();
}

// The areas of the paints a widget gets while it is watched.
struct paintrecorder : QObject {
    std::vector<QRect> rects;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            rects.push_back(static_cast<QPaintEvent*>(e)->rect());
        return false;
    }
};

// A new picture reaches the screen a band at a time, so that no single
// paint copies the whole of a large picture; the bands end with all of it.
TEST(MovieView, ANewPictureIsPaintedInBandsThatEndWithAllOfIt)
{
    auto m = openmovienow(theclips().path(h264())).opened;
    ASSERT_TRUE(m);
    movieview view;
    view.resize(402, 302);
    view.show();
    view.setmovie(m);
    // The movie may have made its first picture before it knew the view's
    // size: it is on screen once made again at that size.
    ASSERT_TRUE(waitfor([&] {
        QImage picture;
        int64_t frametime = 0;
        return m->picture(picture, frametime) && picture.size() == view.size() &&
               testclips::framenumber(onscreen(view), QRect(1, 1, 400, 300)) == 0;
    }));
    waitfor([] { return false; }, std::chrono::milliseconds(50));  // its last bands

    paintrecorder paints;
    view.installEventFilter(&paints);
    m->settime(30 * 512);
    ASSERT_TRUE(waitfor([&] { return testclips::framenumber(onscreen(view), QRect(1, 1, 400, 300)) == 30; }));
    waitfor([] { return false; }, std::chrono::milliseconds(100));
    view.removeEventFilter(&paints);

    ASSERT_FALSE(paints.rects.empty());
    for (const QRect& r : paints.rects)
        EXPECT_LE(r.height(), 302 / 4 + 1) << "a paint of " << r.height() << " rows";
    EXPECT_EQ(onscreen(view).copy(1, 1, 400, 300), view.grab().toImage().copy(1, 1, 400, 300))
        << "the last band left the whole picture on screen";
}

// A picture larger than the window that holds its view shows only in part:
// at the movie's recorded size in a small window, with the picture at the
// window's top, middle or bottom. The part that shows follows every new
// picture, though some of the picture's bands lie wholly outside, and still
// reaches the screen a band at a time.
TEST(MovieView, APictureLargerThanItsWindowFollowsTheMovieWhereItShows)
{
    auto m = openmovienow(theclips().path(h264())).opened;
    ASSERT_TRUE(m);
    const QSize picture(m->width(), m->height());
    const int w = picture.width(), h = picture.height();
    struct {
        const char* what;
        QSize window;
        QPoint place;  // the view's top left in the window
    } cases[] = {
        {"taller, at the middle", {w, h / 2}, {0, -h / 4}},
        {"taller, at the top", {w, h / 2}, {0, 0}},
        {"taller, at the bottom", {w, h / 2}, {0, h / 2 - h}},
        {"wider", {w / 2, h}, {-w / 4, 0}},
        {"wider and taller", {w / 2, h / 3}, {-w / 4, -h / 3}},
    };
    int frame = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        window.resize(c.window);
        movieview view(&window);
        view.setGeometry(QRect(c.place, picture));
        window.show();
        view.setmovie(m);
        // What shows of the view, inside its border, in the view's terms.
        const QRect inside = view.rect().adjusted(1, 1, -1, -1) & QRect(-c.place, c.window);
        ASSERT_FALSE(inside.isEmpty());
        auto showing = [&] {
            return onscreen(window).convertToFormat(QImage::Format_RGB32).copy(inside.translated(c.place));
        };
        auto part = [&](const QImage& p) { return p.convertToFormat(QImage::Format_RGB32).copy(inside); };
        paintrecorder paints;
        for (int step = 0; step < 3; ++step) {
            if (step == 1)
                view.installEventFilter(&paints);  // past the paints of the window's first show
            frame = (frame + 17) % 60;
            const QImage before = showing();
            m->settime(frame * 512 + 3);
            ASSERT_TRUE(showsframe(*m, frame));
            QImage p;
            int64_t frametime = 0;
            ASSERT_TRUE(m->picture(p, frametime));
            ASSERT_NE(before, part(p)) << "no change to see";
            ASSERT_TRUE(waitfor([&] { return showing() == part(p); }))
                << "frame " << frame << " never reached the screen";
        }
        view.removeEventFilter(&paints);
        ASSERT_FALSE(paints.rects.empty());
        for (const QRect& r : paints.rects)
            EXPECT_LE(r.height(), h / 4 + 1) << "a paint of " << r.height() << " rows";
    }
}

}  // namespace
}  // namespace vidrex
