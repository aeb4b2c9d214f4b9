// The main window: opening movies (and what a file that does not open
// leaves alone), the drops it takes, its place and size kept, the main loop
// it runs with the cue strip's countdown, and the details window the
// openings feed.
#include <gtest/gtest.h>

#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <tuple>

#include <sys/resource.h>

#include "tests/app/shellrig.h"
#include "tests/support/tempfolder.h"

namespace vidrex {
namespace {

class MainWindow : public shellrig {
protected:
    // Gives the open scene points, a preset and a cue that a failed open
    // must leave as they are.
    void markscene()
    {
        player().qtcmdtc(cmd::setin, 100);
        player().qtcmdtc(cmd::setout, 200);
        dkutil::tczero = 90000;
        dkutil::frmoffset = 10;
        strip()->cuearray[0].frms = 500;
        polls(35);
    }

    void expectscenekept(const std::shared_ptr<fakemovie>& m, const std::string& scene)
    {
        EXPECT_EQ(player().dkmovie(), m);
        EXPECT_EQ(mainwin()->moviefile, scene);
        EXPECT_EQ(player().inpoint(), 100);
        EXPECT_EQ(player().outpoint(), 200);
        EXPECT_EQ(dkutil::tczero, 90000);
        EXPECT_EQ(dkutil::frmoffset, 10);
        EXPECT_EQ(strip()->cuearray[0].frms, 500) << "no cue file read";
        EXPECT_EQ(mainwin()->title(), "clip.mov 25fps");
    }
};

// The strip hears of the movie, its cues are read (none here: the movie
// has no cue file) and its refresh starts.
TEST_F(MainWindow, AnOpenedMovieBecomesTheMovieFileAndItsCueFileIsRead)
{
    start();
    opener.atonce = false;
    auto m = fakemovie::uniform(50000, unitsperframe, 3000);
    mainwin()->openqtfile("/movies/clip.mov");
    EXPECT_EQ(mainwin()->moviefile, std::nullopt) << "not before the movie has opened";
    EXPECT_FALSE(cuestrip::exists());

    ASSERT_TRUE(opener.answer({m, m->tracks()}));
    EXPECT_EQ(player().dkmovie(), m);
    EXPECT_EQ(mainwin()->moviefile, "/movies/clip.mov");
    EXPECT_EQ(strip()->moviesopened(), 1u);
    EXPECT_EQ(mainwin()->loop().waitload, 35);
    EXPECT_EQ(mainwin()->title(), "clip.mov 25fps");
    EXPECT_EQ(dkmsg::touch()->title(), "clip.mov 25fps");
    EXPECT_TRUE(dkmsg::touch()->isVisible()) << "made by the movie's report";
}

// A file that does not open leaves the movie, its file, its points, the
// preset and the cues as they were; only the report shows what was found.
TEST_F(MainWindow, AFileThatDoesNotOpenChangesNothingButTheReport)
{
    struct failure {
        const char* what;
        std::optional<std::vector<trackinfo>> tracks;
        std::string report;
    };
    const failure failures[] = {
        {"no media file", std::nullopt, ""},
        {"no movie", std::vector<trackinfo>{{.mediatype = "soun", .codec = "lpcm"}},
         "Track 1: soun\nSound Compressor: lpcm 6C 70 63 6D \nSample Rate: 0\nSample Size: 0\nStereo: False\n\n"},
    };
    start();
    auto m = openscene();
    markscene();
    for (const failure& f : failures) {
        SCOPED_TRACE(f.what);
        opener.next = {nullptr, f.tracks};
        mainwin()->openqtfile("/movies/broken.mov");
        expectscenekept(m, "/movies/clip.mov");
        EXPECT_EQ(strip()->moviesopened(), 1u);
        EXPECT_EQ(mainwin()->loop().waitload, 0);
        EXPECT_EQ(dkmsg::touch()->msg->text().toStdString(), f.report);
    }
}

// The process's descriptors used up while it lives: nothing more opens, not
// even the movie engine's wake-up.
class nodescriptorsleft {
public:
    nodescriptorsleft()
    {
        getrlimit(RLIMIT_NOFILE, &saved);
        rlimit none = saved;
        none.rlim_cur = 0;
        setrlimit(RLIMIT_NOFILE, &none);
    }
    ~nodescriptorsleft() { setrlimit(RLIMIT_NOFILE, &saved); }
    nodescriptorsleft(const nodescriptorsleft&) = delete;
    nodescriptorsleft& operator=(const nodescriptorsleft&) = delete;

private:
    rlimit saved{};
};

// A file chosen when the process has no descriptor left for the movie
// engine to open it with fails as any file that does not open: the movie,
// its file, its points, the preset and the cues stay, the report shows
// nothing found, the file still comes first among the recent files, and
// the program goes on.
TEST_F(MainWindow, AnOpenWithNoDescriptorLeftFailsAsAnyOther)
{
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers test memory through a pipe of their own: with no
    // descriptor left they take sound objects for broken ones.
    GTEST_SKIP() << "the sanitizers need descriptors of their own";
#endif
    const std::string scene = "/movies/clip.mov";
    app = std::make_unique<App>([this, scene](const std::string& path, std::function<void(openedfile)> done) {
        if (path == scene)
            return opener.opener()(path, std::move(done));
        nodescriptorsleft exhausted;
        return openmovie(path, std::move(done));
    });
    auto m = openscene(scene);
    markscene();
    tempfolder movies;
    const std::string chosen = (movies.path() / "other.mov").string();
    writebytes(chosen, "");

    answerdialog(chosen);
    EXPECT_NO_THROW(choose("Fileopen"));
    expectscenekept(m, scene);
    EXPECT_EQ(dkmsg::touch()->msg->text().toStdString(), "");
    EXPECT_EQ(config::getstring(recentkey(0)), chosen);

    auto next = openscene(scene);
    EXPECT_EQ(player().dkmovie(), next) << "the next open goes on as ever";
}

// A newer open abandons one still under way: only the newer file counts.
TEST_F(MainWindow, OnlyTheNewestOfTwoOpeningsCounts)
{
    start();
    opener.atonce = false;
    mainwin()->openqtfile("/movies/first.mov");
    mainwin()->openqtfile("/movies/second.mov");
    auto first = fakemovie::uniform(50000, unitsperframe, 10);
    auto second = fakemovie::uniform(50000, unitsperframe, 10);
    EXPECT_FALSE(opener.answer({first, first->tracks()}));
    EXPECT_TRUE(opener.answer({second, second->tracks()}));
    EXPECT_EQ(player().dkmovie(), second);
    EXPECT_EQ(mainwin()->moviefile, "/movies/second.mov");
    EXPECT_EQ(strip()->moviesopened(), 1u);
}

// A drag as the window system delivers it to a widget: entering, then the
// drop where it was accepted.
void drag(QWidget* target, const QList<QUrl>& urls, const QString& text = {})
{
    QMimeData data;
    if (!urls.isEmpty())
        data.setUrls(urls);
    if (!text.isEmpty())
        data.setText(text);
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return;
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

// The window, the player and its picture take the same drops: the first
// item only, a local file of "video/quicktime" only.
TEST_F(MainWindow, DropsOpenTheFirstItemWhenItIsAQuickTimeFile)
{
    struct dropcase {
        const char* what;
        QList<QUrl> urls;
        QString text;
        std::vector<std::string> opened;
    };
    auto file = [](const char* path) { return QUrl::fromLocalFile(path); };
    const dropcase cases[] = {
        {"a movie", {file("/movies/a.mov")}, {}, {"/movies/a.mov"}},
        {"its extension in capitals", {file("/movies/A.MOV")}, {}, {"/movies/A.MOV"}},
        {"two movies", {file("/movies/a.qt"), file("/movies/b.mov")}, {}, {"/movies/a.qt"}},
        {"an MPEG file", {file("/movies/a.mpg")}, {}, {}},
        {"an MPEG file before a movie", {file("/movies/a.mpg"), file("/movies/b.mov")}, {}, {}},
        {"text", {}, "/movies/a.mov", {}},
        {"a file elsewhere", {QUrl("https://example.com/a.mov")}, {}, {}},
    };
    start();
    auto w = mainwin();
    QWidget* targets[] = {w.get(), w->screen, &w->screen->MoviePlayer1()};
    for (QWidget* target : targets) {
        for (const dropcase& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " on a " + target->metaObject()->className());
            opener.paths.clear();
            drag(target, c.urls, c.text);
            EXPECT_EQ(opener.paths, c.opened);
        }
    }
}

TEST_F(MainWindow, ItsPlaceAndSizeAreKeptAndThePlayerFillsIt)
{
    start();
    auto w = mainwin();
    w->setleft(300);
    w->settop(200);
    EXPECT_EQ(config::getint("main_left"), 300);
    EXPECT_EQ(config::getint("main_top"), 200);
    w->setwidth(800);
    w->setheight(450);
    EXPECT_EQ(config::getint("main_width"), 800);
    EXPECT_EQ(config::getint("main_height"), 450);
    EXPECT_EQ(w->screen->geometry(), QRect(0, 0, 800, 450));
    EXPECT_EQ(w->screen->parentWidget(), w->controlarea());

    app.reset();
    settings.restart();
    start();
    EXPECT_EQ(QRect(mainwin()->left(), mainwin()->top(), mainwin()->width(), mainwin()->height()),
              QRect(300, 200, 800, 450));
}

// A stored place and size, edited by hand or left from screens no longer
// there, are held to the screens' available areas: the window is no larger
// than they show together and shows on one of them, moved wholly onto the
// nearest when too little of it would. One that shows stays as stored. The
// main screen has a panel along its top; a second screen stands to its
// right.
TEST_F(MainWindow, ARestoredPlaceAndSizeAreHeldToTheScreens)
{
    start();
    const int bar = mainwin()->menubarheight();
    ASSERT_GT(bar, 0);
    app.reset();
    const std::vector<screeninfo> one{{{0, 0, 1920, 1080}, {0, 30, 1920, 1050}}};
    std::vector<screeninfo> two = one;
    two.push_back({{1920, 0, 1280, 1024}, {1920, 0, 1280, 1024}});
    struct row {
        const char* name;
        std::vector<screeninfo> screens;
        screenrect stored;
        QRect held;  // left, top, width and height of the control area
    };
    const row rows[] = {
        {"far too large, far to the left", one, {-99999, 0, 100000, 2147483647}, QRect(0, 30, 1920, 1050 - bar)},
        {"beyond the right and bottom", one, {99999, 99999, 800, 450}, QRect(1120, 1080 - bar - 450, 800, 450)},
        {"beyond the left and top", one, {-5000, -5000, 800, 450}, QRect(0, 30, 800, 450)},
        {"on the screen", one, {300, 200, 800, 450}, QRect(300, 200, 800, 450)},
        {"over the top left corner, enough of it showing", one, {-700, -300, 800, 450}, QRect(-700, -300, 800, 450)},
        {"a sliver past the right edge", one, {1900, 100, 800, 450}, QRect(1120, 100, 800, 450)},
        {"behind the panel", one, {100, -440, 800, 450}, QRect(100, 30, 800, 450)},
        {"the whole available area", one, {0, 30, 1920, 1050 - bar}, QRect(0, 30, 1920, 1050 - bar)},
        {"on the second screen", two, {2000, 100, 1000, 800}, QRect(2000, 100, 1000, 800)},
        {"across both screens", two, {1500, 100, 1000, 600}, QRect(1500, 100, 1000, 600)},
        {"larger than both screens", two, {100, 50, 100000, 100000}, QRect(100, 50, 3200, 1080 - bar)},
        {"beyond the second screen", two, {5000, 100, 800, 450}, QRect(2400, 100, 800, 450)},
        {"on a screen no longer there, left of the main one", two, {-2000, 100, 800, 450}, QRect(0, 100, 800, 450)},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        fakescreens shown(r.screens);
        config::putconfig("main_left", r.stored.left);
        config::putconfig("main_top", r.stored.top);
        config::putconfig("main_width", r.stored.width);
        config::putconfig("main_height", r.stored.height);
        config::waitsaved();
        start();
        auto w = mainwin();
        EXPECT_EQ(QRect(w->left(), w->top(), w->width(), w->height()), r.held);
        EXPECT_EQ(w->screen->geometry(), QRect(0, 0, r.held.width(), r.held.height())) << "the player fills it";
        app.reset();
    }
}

// A window system with one work area for all screens, lying on one of
// them, reports the others' available areas as empty, at the origin: each
// of those counts with its whole area. A window stored wholly on one stays
// there, whole. Three screens side by side: 1440 by 900, 1280 by 1024 and
// 1920 by 1080, the work area below a panel on the first or the second.
TEST_F(MainWindow, AScreenLeftOutOfTheWorkAreaKeepsTheWindowStoredOnIt)
{
    start();
    const int bar = mainwin()->menubarheight();
    ASSERT_GT(bar, 0);
    app.reset();
    const screenrect none{0, 0, 0, 0};
    const screenrect s0{0, 0, 1440, 900}, s1{1440, 0, 1280, 1024}, s2{2720, 0, 1920, 1080};
    const std::vector<screeninfo> onfirst{{s0, {0, 22, 1440, 878}}, {s1, none}, {s2, none}};
    const std::vector<screeninfo> onsecond{{s0, none}, {s1, {1440, 25, 1280, 999}}, {s2, none}};
    struct row {
        const char* name;
        std::vector<screeninfo> screens;
        QRect stored;  // left, top, width and height of the control area
    };
    const row rows[] = {
        {"on the second screen, 900 high", onfirst, QRect(1500, 50, 1000, 900 - bar)},
        {"the whole second screen", onfirst, QRect(1440, 0, 1280, 1024 - bar)},
        {"the whole third screen", onfirst, QRect(2720, 0, 1920, 1080 - bar)},
        {"on the main screen", onsecond, QRect(100, 100, 800, 450)},
        {"nearly the whole main screen", onsecond, QRect(10, 10, 1420, 880 - bar)},
        {"on the third screen", onsecond, QRect(3000, 200, 1200, 700)},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        fakescreens shown(r.screens);
        config::putconfig("main_left", r.stored.left());
        config::putconfig("main_top", r.stored.top());
        config::putconfig("main_width", r.stored.width());
        config::putconfig("main_height", r.stored.height());
        config::waitsaved();
        start();
        auto w = mainwin();
        EXPECT_EQ(std::tuple(w->left(), w->top(), w->width(), w->height()),
                  std::tuple(r.stored.left(), r.stored.top(), r.stored.width(), r.stored.height()));
        app.reset();
    }
}

// Each poll of the main loop, from the timer or from a controller's position
// request, takes the cue strip's countdown one step: 2 refreshes mark11,
// 1 mark12, 0 none. A movie of fifty cues at frames 10, 20, ... is paged on
// to slot 40, where marks 11 and 12 stand for empty slots.
TEST_F(MainWindow, TheMainLoopStepsTheCueStripsRefresh)
{
    config::putconfig("cuetrip_shape", 1);
    start();
    tempfolder movies;
    const std::filesystem::path movie = movies.path() / "clip.mov";
    std::string cues = "0\t0\n-1\t-1\n";
    for (int32_t i = 1; i <= 50; ++i)
        cues += std::to_string(10 * i) + "\n";
    writebytes(std::filesystem::path(movie).replace_extension(".tc"), cues);
    openscene(movie.string());
    polls(35);
    auto s = strip();
    ASSERT_EQ(s->marks[11]->markfrm, 120);

    s->Slider1->setValue(40);
    mainloop& loop = mainwin()->loop();
    polls(11);
    ASSERT_EQ(loop.waitload, 3);
    EXPECT_EQ(s->marks[9]->markfrm, 500) << "slot 49";
    mainwin()->xpoll();
    loop.Timer1_Action();  // slowed by the request: no poll
    EXPECT_EQ(s->marks[10]->markfrm, -1);
    EXPECT_EQ(s->marks[11]->markfrm, 120) << "still showing the first page";
    EXPECT_EQ(s->marks[11]->kmark.caption, "Mark") << "already standing for slot 51";
    loop.Timer1_Action();
    EXPECT_EQ(s->marks[11]->markfrm, -1);
    EXPECT_EQ(loop.waitload, 1);
    ASSERT_TRUE(rununtil([&] { return loop.waitload == 0; })) << "the timer's own polls";
}

// The details window follows every opening: hidden, it takes the new report
// without showing itself; "Movie information" shows it.
TEST_F(MainWindow, TheDetailsWindowFollowsTheOpenings)
{
    start();
    openscene("/movies/first.mov");
    auto d = dkmsg::touch();
    ASSERT_TRUE(d->isVisible());
    EXPECT_EQ(d->msg->text().toStdString(),
              "Track 1: vide\nVideo Frame Rate: 25\nVideo Compression Type: 61 76 63 31 \n"
              "Video Compression Quality: 0\nVideo Compression Depth: 0\nVideo Frame Duration: 2000\n\n");
    d->BevelButton1->click();
    openscene("/movies/second.mov");
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(d->title(), "second.mov 25fps");
    EXPECT_TRUE(choose("viewfileinformation"));
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->msg->text().left(22).toStdString(), "Vidrex movie Details\n\n");
}

}  // namespace
}  // namespace vidrex
