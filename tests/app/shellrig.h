#pragma once
// The application started in-process over scripted movies, with every
// window of the program real, a settings store of its own, one screen, and
// a scene movie to open.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/dkmsg.h"
#include "app/mainwindow.h"
#include "app/tcfile.h"
#include "common/config.h"
#include "common/dkutil.h"
#include "controls/keybd.h"
#include "cuestrip/cuestrip.h"
#include "deck/transport.h"
#include "platform/appfolder.h"
#include "platform/screens.h"
#include "tests/controls/settingsfolder.h"
#include "tests/support/eventloop.h"
#include "tests/support/fakemovie.h"
#include "tests/support/filebytes.h"
#include "tests/support/scriptedopener.h"

namespace vidrex {

// The scene's movie: 25 frames per second (2000 units a frame at 50000 a
// second), 3000 frames.
constexpr int64_t unitsperframe = 2000;

class shellrig : public testing::Test {
protected:
    shellrig()
    {
        dkutil::tcstd = 0;
        dkutil::tczero = 0;
        dkutil::frmoffset = 0;
    }

    ~shellrig() override
    {
        app.reset();
        tcfile::waitwritten();
        dkutil::tcstd = 0;
        dkutil::tczero = 0;
        dkutil::frmoffset = 0;
    }

    // Starts the program with the settings stored so far.
    void start() { app = std::make_unique<App>(opener.opener()); }

    std::shared_ptr<main> mainwin() { return main::touch(); }
    dkmovieplayer& player() { return main::touch()->dkplayer; }
    std::shared_ptr<cuestrip> strip() { return cuestrip::touch(); }

    // Main-loop polls, as the timer makes them.
    void polls(int n)
    {
        for (int i = 0; i < n; ++i)
            mainwin()->mainpoll();
    }

    // Opens a scripted movie through the main window as `path`, answered at
    // once.
    std::shared_ptr<fakemovie> openscene(const std::string& path = "/movies/clip.mov")
    {
        auto m = fakemovie::uniform(50000, unitsperframe, 3000);
        m->tracklist = {{.mediatype = "vide", .codec = "avc1", .framerate = 25, .frameduration = unitsperframe}};
        opener.next = {m, m->tracks()};
        mainwin()->openqtfile(path);
        return m;
    }

    // Answers the next open dialog once it is up, as a person does: types
    // `path` into its file name field and presses Return, or cancels the
    // dialog with none. The filter it offered goes to `offered`.
    void answerdialog(std::optional<std::string> path)
    {
        auto* poll = new QTimer(qApp);
        QObject::connect(poll, &QTimer::timeout, [this, poll, path] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            poll->stop();
            poll->deleteLater();
            offered = dialog->nameFilters();
            if (!path) {
                dialog->reject();
                return;
            }
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(name, nullptr);
            name->setText(QString::fromStdString(*path));
            QTest::keyClick(name, Qt::Key_Return);
            if (dialog->isVisible()) {
                ADD_FAILURE() << "the dialog did not take " << *path;
                dialog->reject();
            }
        });
        poll->start(10);
    }

    // The settings file as it is on the disk.
    static std::string settingsfile()
    {
        return readbytes(appfolder() / "Vidrex.ini");
    }

    // Runs a menu command as choosing its item does.
    bool choose(const std::string& name, int32_t index = MenuBar1::noindex)
    {
        return app->handlers().run(name, index);
    }

    settingsfolder settings;
    // One screen whose whole area is available.
    fakescreens screen{{{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}}}};
    scriptedopener opener;
    QStringList offered;
    std::unique_ptr<App> app;
};

}  // namespace vidrex
