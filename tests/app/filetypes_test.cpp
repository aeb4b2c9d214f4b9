// The movie file types: the lists as the program stores them, how a file
// name is matched against them, and the name filter that the open dialog
// offers files by.
#include "app/filetypes.h"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QFileSystemModel>
#include <QSignalSpy>
#include <QTest>
#include <fstream>
#include <set>

#include "tests/support/tempfolder.h"

namespace vidrex {
namespace {

// Each of the three types is compared with its stored fields exactly, the malformed "avi,avi"
// entry and the trailing ";" of video/all included, so the raw strings are checked before any
// parsing.
TEST(FileTypes, ThreeTypesAsStored)
{
    struct stored {
        // A reference, so that the lookup by name below can be checked to return this very object
        // by address, not an equal copy.
        const filetype& type;
        const char* name;
        const char* extensions;
        const char* mactype;
        const char* maccreator;
    };
    const stored table[] = {
        {FileTypes1::pMpeg, "video/mpeg", ".mpe;.mpeg;.mpg;.m1s;.m1v;.m1a;.m75;.m15;.mp2;.mpm;.mpv;.mpa", "MPEG",
         "TVOD"},
        {FileTypes1::pVideoAll, "video/all",
         ".moov;.mov;.qt;.mqv;avi,avi;.mpe;.mpeg;.mpg;.m1s;.m1v;.m1a;.m75;.m15;.mp2;.mpm;.mpv;.mpa;", "", ""},
        {FileTypes1::pQuicktime, "video/quicktime", ".moov;.mov;.qt;.mqv", "MooV", "TVOD"},
    };
    for (const stored& s : table) {
        EXPECT_EQ(s.type.name, s.name);
        EXPECT_EQ(s.type.extensions, s.extensions);
        EXPECT_EQ(s.type.mactype, s.mactype);
        EXPECT_EQ(s.type.maccreator, s.maccreator);
        EXPECT_EQ(FileTypes1::named(s.name), &s.type);
    }
    // The name lookup is exact: ".avi" sits in video/all's list, yet "video/avi" names no type.
    EXPECT_EQ(FileTypes1::named("video/avi"), nullptr);
}

// "avi,avi" is one ".avi"; the empty entry after the last ";" is nothing.
TEST(FileTypes, ExtensionsAsRead)
{
    // The parsed list keeps the stored order, turns "avi,avi" into one ".avi" and drops the empty
    // entry after the last ";", so 17 extensions come from the stored string.
    EXPECT_EQ(FileTypes1::pVideoAll.extensionlist(),
              (std::vector<std::string>{".moov", ".mov", ".qt", ".mqv", ".avi", ".mpe", ".mpeg", ".mpg", ".m1s",
                                        ".m1v", ".m1a", ".m75", ".m15", ".mp2", ".mpm", ".mpv", ".mpa"}));
    EXPECT_EQ(FileTypes1::pQuicktime.extensionlist(), (std::vector<std::string>{".moov", ".mov", ".qt", ".mqv"}));
    // The filter puts each parsed extension after "*", separated by spaces, in the bracket after
    // the type's name.
    EXPECT_EQ(FileTypes1::pVideoAll.namefilter(),
              "video/all (*.moov *.mov *.qt *.mqv *.avi *.mpe *.mpeg *.mpg *.m1s *.m1v *.m1a *.m75 *.m15 *.mp2 "
              "*.mpm *.mpv *.mpa)");
}

TEST(FileTypes, FileNamesMatchByTheirExtensionInAnyCase)
{
    struct match {
        const char* file;
        bool all, quicktime, mpeg;
    };
    // Each row gives the expected answer of video/all, video/quicktime and video/mpeg. Only the
    // final extension counts ("clip.mov.tc"), a name with no dot matches nothing ("avi",
    // "clipmov"), and an extension on a folder in the path does not count.
    const match table[] = {
        {"clip.mov", true, true, false},
        {"/movies/clip one.MOV", true, true, false},
        {"clip.qt", true, true, false},
        {"old.moov", true, true, false},
        {"a.mpg", true, false, true},
        {"b.MP2", true, false, true},
        {"c.m1v", true, false, true},
        {"d.mpeg", true, false, true},
        {"e.mpe", true, false, true},
        {"capture.avi", true, false, false},
        {"capture.AVI", true, false, false},
        {"clip.mp4", false, false, false},
        {"clip.tc", false, false, false},
        {"clip.mov.tc", false, false, false},
        {"clipmov", false, false, false},
        {"avi", false, false, false},
        {"mpga", false, false, false},
        {"/movies/x.mov/readme", false, false, false},
        {"", false, false, false},
    };
    for (const match& m : table) {
        // Tags any failure with the file name, since one loop covers every row.
        SCOPED_TRACE(m.file);
        EXPECT_EQ(FileTypes1::pVideoAll.matches(m.file), m.all);
        EXPECT_EQ(FileTypes1::pQuicktime.matches(m.file), m.quicktime);
        EXPECT_EQ(FileTypes1::pMpeg.matches(m.file), m.mpeg);
    }
}

// The open dialog, given the filter of "video/all", lists the movie files
// of a folder, whatever the case of their names, and nothing else.
TEST(FileTypes, TheOpenDialogOffersTheFilesOfVideoAll)
{
    tempfolder dir;
    const std::set<QString> offered = {"a.mov", "b.qt", "c.mpg", "d.mp2", "e.m1v", "F.MOV", "g.Avi"};
    // Names with no listed extension; "mov" has no dot at all.
    const std::set<QString> left = {"h.mp4", "h.tc", "notes.txt", "mov"};
    for (const auto& names : {offered, left})
        for (const QString& name : names)
            std::ofstream(dir.path() / name.toStdString()) << "x";

    const QString folderpath = QString::fromStdString(dir.path().string());
    QFileDialog dialog(nullptr, "Open", folderpath, FileTypes1::pVideoAll.namefilter());
    // The widget dialog is needed: only it owns the QFileSystemModel child searched for below.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    auto* files = dialog.findChild<QFileSystemModel*>();
    ASSERT_NE(files, nullptr);
    // The spy is set before the folder is indexed, since indexing starts the load whose signal it
    // waits for.
    QSignalSpy loaded(files, &QFileSystemModel::directoryLoaded);
    const QModelIndex folder = files->index(folderpath);
    auto listed = [&] {
        std::set<QString> names;
        for (int row = 0; row < files->rowCount(folder); ++row)
            names.insert(files->index(row, 0, folder).data().toString());
        return names;
    };
    // The folder loads in the background; up to ten seconds are allowed before its listing is
    // read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded.contains({folderpath}); }, 10000));
    // Lets the model apply the name filter to the loaded rows before they are counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(listed(), offered);
}

}  // namespace
}  // namespace vidrex
