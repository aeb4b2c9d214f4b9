// Opening movies from the File menu: the open dialog and the list of the
// five most recent files it opened, kept from run to run; the recent-file
// items, which reopen a file and change nothing when it is gone or no movie.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/filetypes.h"
#include "tests/app/shellrig.h"
#include "tests/support/tempfolder.h"

namespace vidrex {
namespace {

class RecentFiles : public shellrig {
protected:
    // A file in the test's folder, made empty: the dialog offers only
    // files that exist.
    std::string makefile(const std::string& name)
    {
        const std::filesystem::path path = movies.path() / name;
        std::ofstream(path).put('\0');
        return path.string();
    }

    // File > open, the dialog answered with `path` or cancelled; the movie
    // opens or not as `opens` says.
    void openthroughdialog(std::optional<std::string> path, bool opens = true)
    {
        opener.next = {};
        if (opens) {
            auto m = fakemovie::uniform(50000, unitsperframe, 10);
            opener.next = {m, m->tracks()};
        }
        answerdialog(path);
        EXPECT_TRUE(choose("Fileopen"));
    }

    std::vector<QString> itemtexts()
    {
        std::vector<QString> texts;
        for (int32_t i = 0; i < App::recentcount; ++i)
            texts.push_back(app->lastfile(i)->text());
        return texts;
    }

    std::vector<std::string> stored()
    {
        std::vector<std::string> values;
        for (int32_t i = 0; i < App::recentcount; ++i)
            values.push_back(config::getstring(recentkey(i)));
        return values;
    }

    tempfolder movies;
};

TEST_F(RecentFiles, EachFileOpenedThroughTheDialogComesFirst)
{
    const std::string a = makefile("a.mov"), b = makefile("b.mpg");
    start();
    for (const std::string& f : {a, b, a})
        openthroughdialog(f);
    EXPECT_EQ(offered, QStringList{FileTypes1::pVideoAll.namefilter()});
    EXPECT_EQ(opener.paths, (std::vector<std::string>{a, b, a}));
    EXPECT_EQ(mainwin()->moviefile, a);
    EXPECT_EQ(stored(), (std::vector<std::string>{a, b, a, "", ""})) << "no check for duplicates";
    EXPECT_EQ(itemtexts(), (std::vector<QString>{"a.mov", "b.mpg", "a.mov", "", ""}));

    // The next run reads back what this one stored.
    app.reset();
    settings.restart();
    start();
    EXPECT_EQ(itemtexts(), (std::vector<QString>{"a.mov", "b.mpg", "a.mov", "", ""}));
}

TEST_F(RecentFiles, ASixthFilePushesTheOldestOut)
{
    std::vector<std::string> files;
    for (const char* name : {"1.mov", "2.mov", "3.mov", "4.mov", "5.mov", "6 & more.mov"})
        files.push_back(makefile(name));
    start();
    for (const std::string& f : files)
        openthroughdialog(f);
    EXPECT_EQ(stored(), (std::vector<std::string>{files[5], files[4], files[3], files[2], files[1]}));
    EXPECT_EQ(itemtexts(), (std::vector<QString>{"6 && more.mov", "5.mov", "4.mov", "3.mov", "2.mov"}));
}

// File names differ by letter case alone: each item reopens the file it
// names, in this run and the next.
TEST_F(RecentFiles, NamesDifferingOnlyInCaseAreTwoFiles)
{
    const std::string upper = makefile("A.mov"), lower = makefile("a.mov");
    start();
    openthroughdialog(upper);
    openthroughdialog(lower);
    EXPECT_EQ(stored(), (std::vector<std::string>{lower, upper, "", "", ""}));
    EXPECT_EQ(itemtexts(), (std::vector<QString>{"a.mov", "A.mov", "", "", ""}));

    app.reset();
    settings.restart();
    start();
    EXPECT_EQ(itemtexts(), (std::vector<QString>{"a.mov", "A.mov", "", "", ""}));
    opener.paths.clear();
    for (int32_t item : {0, 1}) {
        auto m = fakemovie::uniform(50000, unitsperframe, 10);
        opener.next = {m, m->tracks()};
        EXPECT_TRUE(choose("lastfile", item));
    }
    EXPECT_EQ(opener.paths, (std::vector<std::string>{lower, upper}));
}

// A chosen file that does not open is recorded all the same, and changes
// nothing else.
TEST_F(RecentFiles, AFileThatDoesNotOpenIsRecordedAllTheSame)
{
    const std::string good = makefile("good.mov"), broken = makefile("broken.mov");
    start();
    openthroughdialog(good);
    auto m = player().dkmovie();
    openthroughdialog(broken, false);
    EXPECT_EQ(player().dkmovie(), m);
    EXPECT_EQ(mainwin()->moviefile, good);
    EXPECT_EQ(stored(), (std::vector<std::string>{broken, good, "", "", ""}));
}

// The settings file holds one value a line: a path with a line end opens,
// but the list stays as it was.
TEST_F(RecentFiles, APathWithALineEndOpensButIsNotRecorded)
{
    const std::string plain = makefile("plain.mov");
    start();
    openthroughdialog(plain);
    for (const char* name : {"two\nlines.mov", "carriage\rreturn.mov"}) {
        SCOPED_TRACE(name);
        const std::string odd = makefile(name);
        openthroughdialog(odd);
        EXPECT_EQ(opener.paths.back(), odd);
        EXPECT_EQ(mainwin()->moviefile, odd);
        EXPECT_EQ(stored(), (std::vector<std::string>{plain, "", "", "", ""}));
        EXPECT_EQ(itemtexts(), (std::vector<QString>{"plain.mov", "", "", "", ""}));
    }
    settings.restart();
    EXPECT_EQ(stored(), (std::vector<std::string>{plain, "", "", "", ""})) << "the file too";
}

// The main window is away while the dialog is up; it comes back with the
// details and the Transport window, whatever the dialog ended with.
TEST_F(RecentFiles, ACancelledDialogChangesNothingAndShowsTheWindows)
{
    config::putconfig("file0", "/movies/kept.mov");
    config::putconfig("Tportsize", 0);
    start();
    ASSERT_FALSE(Transport::touch()->isVisible());
    bool mainshown = true;
    QTimer::singleShot(0, [&] { mainshown = mainwin()->isVisible(); });
    openthroughdialog(std::nullopt);
    EXPECT_FALSE(mainshown);
    EXPECT_TRUE(opener.paths.empty());
    EXPECT_EQ(stored(), (std::vector<std::string>{"/movies/kept.mov", "", "", "", ""}));
    EXPECT_TRUE(mainwin()->isVisible());
    EXPECT_TRUE(dkmsg::exists() && dkmsg::touch()->isVisible());
    EXPECT_TRUE(Transport::touch()->isVisible());
}

TEST_F(RecentFiles, ARecentItemReopensItsFileAndKeepsTheOrder)
{
    config::putconfig("file0", "/movies/new.mov");
    config::putconfig("file1", "/movies/old.mov");
    config::putconfig("file2", "/m");
    start();
    auto m = fakemovie::uniform(50000, unitsperframe, 10);
    opener.next = {m, m->tracks()};
    EXPECT_TRUE(choose("lastfile", 1));
    EXPECT_EQ(opener.paths, (std::vector<std::string>{"/movies/old.mov"}));
    EXPECT_EQ(player().dkmovie(), m);
    EXPECT_EQ(stored(), (std::vector<std::string>{"/movies/new.mov", "/movies/old.mov", "/m", "", ""}));

    // No entry: nothing is opened.
    for (int32_t i : {2, 3}) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(choose("lastfile", i));
        EXPECT_EQ(opener.paths.size(), 1u);
    }
}

// A recent file that is gone, or no movie: the player keeps its movie and
// nothing else changes either.
TEST_F(RecentFiles, ARecentFileGoneOrNoMovieChangesNothing)
{
    const std::string kept = makefile("kept.mov");
    start();
    openthroughdialog(kept);
    auto m = player().dkmovie();
    config::putconfig("file1", (movies.path() / "gone.mov").string());
    dkmsg::touch()->hide();
    opener.next = {};
    EXPECT_TRUE(choose("lastfile", 1));
    EXPECT_EQ(player().dkmovie(), m);
    EXPECT_EQ(mainwin()->moviefile, kept);
    EXPECT_EQ(strip()->moviesopened(), 1u) << "the strip heard of the kept movie only";
    EXPECT_EQ(stored()[0], kept);
    EXPECT_FALSE(dkmsg::touch()->isVisible()) << "no window shown";
}

}  // namespace
}  // namespace vidrex
