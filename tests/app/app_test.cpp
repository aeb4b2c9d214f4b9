// The application object: start-up in its order with the settings read
// before any window reads one, the handler table, the quit in its order,
// and the menu commands that show windows, report the screens or drive the
// player, from the menus and from their keys.
#include <gtest/gtest.h>

#include <QMenuBar>
#include <QTest>

#include <chrono>
#include <map>
#include <thread>

#include "platform/messages.h"
#include "platform/serialdevices.h"
#include "platform/textfiles.h"
#include "settings/preferences.h"
#include "tests/app/shellrig.h"
#include "tests/support/pseudoterminal.h"
#include "tests/support/tempfolder.h"

namespace vidrex {
namespace {

using Startup = shellrig;

// What the settings hold decides what start-up makes of them; each case
// starts the program afresh.
TEST_F(Startup, EveryWindowAndControlOpensWithTheSettingsLoaded)
{
    config::putconfig("main_left", 120);
    config::putconfig("main_top", 80);
    config::putconfig("main_width", 700);
    config::putconfig("main_height", 500);
    config::putconfig("mainwindow", 1);
    config::putconfig("windspeed", 7);
    config::putconfig("Tportsize", 2);
    config::putconfig("cuetrip_shape", 2);
    config::putconfig("file0", "/movies/take one.mov");
    config::putconfig("file1", "movies/relative.mov");  // no absolute path: no entry
    config::putconfig("file2", "/m");                   // two characters: no entry
    config::putconfig("file3", "/movies/take one.mov");
    config::putconfig("file4", "/a&b.mov");
    start();

    EXPECT_EQ(app->lastfile(0)->text(), "take one.mov");
    EXPECT_EQ(app->lastfile(1)->text(), "");
    EXPECT_EQ(app->lastfile(2)->text(), "");
    EXPECT_EQ(app->lastfile(3)->text(), "take one.mov") << "no check for duplicates";
    EXPECT_EQ(app->lastfile(4)->text(), "a&&b.mov") << "an & in a name is no mnemonic";

    auto w = mainwin();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->title(), "Vidrex");
    EXPECT_EQ(QRect(w->left(), w->top(), w->width(), w->height()), QRect(120, 80, 700, 500));
    EXPECT_EQ(w->mainwindow, 1);
    EXPECT_EQ(player().windspeed(), 7) << "the player's opening read the settings";
    EXPECT_EQ(w->screen->geometry(), QRect(0, 0, 700, 500)) << "the player fills the window below the bar";

    ASSERT_TRUE(cuestrip::exists());
    EXPECT_TRUE(strip()->isVisible());
    EXPECT_EQ(strip()->shape, 2) << "laid out by its own opening";
    ASSERT_TRUE(preferences::exists()) << "made for the serial port";
    EXPECT_FALSE(preferences::touch()->isVisible());
    ASSERT_TRUE(Transport::exists()) << "made and sized last";
    auto t = Transport::touch();
    EXPECT_TRUE(t->isVisible());
    EXPECT_EQ(t->width(), 364);
    EXPECT_TRUE(w->loop().Timer1.isActive());
    EXPECT_EQ(w->loop().Timer1.interval(), mainloop::tickms);
}

TEST_F(Startup, AFirstRunHasTheLaidOutWindowAndNoRecentFiles)
{
    start();
    for (int32_t i = 0; i < App::recentcount; ++i) {
        EXPECT_EQ(app->lastfile(i)->text(), "") << i;
        EXPECT_TRUE(app->lastfile(i)->isEnabled()) << i;
    }
    auto w = mainwin();
    EXPECT_EQ(w->width(), 611);
    EXPECT_EQ(w->height(), 549);
    EXPECT_EQ(w->mainwindow, -1);
    EXPECT_FALSE(cuestrip::exists());
    EXPECT_TRUE(preferences::exists());
    EXPECT_TRUE(Transport::touch()->isVisible());
    EXPECT_EQ(Transport::touch()->width(), 190);
}

TEST_F(Startup, TheCueStripShowsForAnyStoredShapeButZero)
{
    struct shape {
        std::optional<std::string> stored;
        bool shown;
    };
    for (const shape& s : {shape{std::nullopt, false}, shape{"0", false}, shape{"2", true}, shape{"-1", true}}) {
        SCOPED_TRACE(s.stored.value_or("absent"));
        if (s.stored)
            config::putconfig("cuetrip_shape", *s.stored);
        start();
        EXPECT_EQ(cuestrip::exists(), s.shown);
        if (s.shown) {
            EXPECT_TRUE(strip()->isVisible());
        }
        app.reset();
    }
}

// The main window and the Transport window carry the one menu bar: an item
// changed through the application object shows in both.
TEST_F(Startup, OneMenuBarInTheMainAndTheTransportWindow)
{
    config::putconfig("file0", "/movies/a.mov");
    start();
    auto* mainbar = mainwin()->findChild<QMenuBar*>();
    auto* transportbar = Transport::touch()->findChild<QMenuBar*>();
    ASSERT_NE(mainbar, nullptr);
    ASSERT_NE(transportbar, nullptr);
    auto fileitems = [](QMenuBar* bar) { return bar->actions().value(0)->menu()->actions(); };
    EXPECT_EQ(fileitems(mainbar), fileitems(transportbar));
    EXPECT_TRUE(fileitems(mainbar).contains(app->lastfile(0)));
    EXPECT_EQ(app->lastfile(0)->text(), "a.mov");
}

using MenuTable = shellrig;

// Every item but "factory Preset" has its handler; "preferencesMenu" is
// the name of no item.
TEST_F(MenuTable, EveryHandlerByItemNameInTheTablesOrder)
{
    start();
    EXPECT_EQ(app->handlers().names(),
              (std::vector<std::string>{"TimecodePresetValue", "Fileopen", "viewScreenInformation",
                                        "viewTransportControl", "viewfileinformation", "viewTrackArm",
                                        "viewpicture", "lastfile", "keysc", "scnext", "GoQ", "scprev",
                                        "GotoLocalZero", "deletesc", "viewUSBMonitor", "viewpreferences",
                                        "preferencesMenu", "globalview", "FileQuit"}));
    EXPECT_EQ(app->menubar().item("preferencesMenu"), nullptr);
    ASSERT_NE(app->menubar().item("insfactory"), nullptr);
    app->menubar().item("insfactory")->trigger();
    EXPECT_FALSE(choose("insfactory"));
}

// The SC menu's commands from a movie stopped at frame 1000, local zero at 40.
TEST_F(MenuTable, TheScKeysDriveThePlayer)
{
    struct sc {
        int32_t index;
        int32_t frame;    // where the movie is afterwards
        int32_t state;    // the player's state afterwards
        int32_t delayed;  // the command it plays once cued
    };
    const sc table[] = {
        {0, 1000, cmd::play, cmd::none},         {1, 1001, cmd::stop, cmd::none},
        {2, 999, cmd::stop, cmd::none},          {3, 1025, cmd::stop, cmd::none},
        {4, 975, cmd::stop, cmd::none},          {5, 1250, cmd::stop, cmd::play},
        {6, 750, cmd::stop, cmd::play},          {7, 40, cmd::stop, cmd::none},
    };
    start();
    for (const sc& c : table) {
        SCOPED_TRACE(c.index);
        auto m = openscene();
        m->now = 1000 * unitsperframe;
        player().qtpoll();
        dkutil::frmoffset = 40;
        EXPECT_TRUE(choose("keysc", c.index));
        EXPECT_EQ(m->now, c.frame * unitsperframe);
        EXPECT_EQ(player().qttally(), c.state);
        EXPECT_EQ(player().delaycmd(), c.delayed);
    }
    auto m = openscene();
    m->calls.clear();
    for (int32_t outside : {8, -1})
        EXPECT_FALSE(choose("keysc", outside));
    EXPECT_TRUE(m->calls.empty());
}

// The bare keys act in the main window and in the Transport window alike,
// as do the Ctrl keys.
TEST_F(MenuTable, KeysReachTheirCommandsFromBothWindows)
{
    start();
    auto m = openscene();
    m->now = 1000 * unitsperframe;
    player().qtpoll();
    dkutil::frmoffset = 40;
    struct press {
        bool inmain;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int32_t frame;
    };
    const press presses[] = {
        {true, Qt::Key_Right, {}, 1001},     {false, Qt::Key_Right, {}, 1002}, {true, Qt::Key_Down, {}, 977},
        {false, Qt::Key_PageUp, {}, 1227},   {true, Qt::Key_Z, {}, 40},        {false, Qt::Key_Left, {}, 39},
    };
    for (const press& p : presses) {
        SCOPED_TRACE(p.frame);
        QWidget* w = p.inmain ? static_cast<QWidget*>(mainwin().get()) : Transport::touch().get();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        QTest::keyClick(w, p.key, p.modifiers);
        player().qtpoll();
        EXPECT_EQ(m->now, p.frame * unitsperframe);
    }
    QTest::keyClick(mainwin().get(), Qt::Key_Space);
    EXPECT_EQ(player().qttally(), cmd::play);

    Transport::touch()->hide();
    mainwin()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(mainwin().get()));
    QTest::keyClick(mainwin().get(), Qt::Key_T, Qt::ControlModifier);
    EXPECT_TRUE(Transport::touch()->isVisible()) << "Transport Control";
    QTest::keyClick(mainwin().get(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_TRUE(app->viewTrackArm()->isChecked()) << "Track Arm";
}

// Notes each watched window's closing with what is still running then.
class closewatch : public QObject {
public:
    explicit closewatch(std::function<std::string()> state) : state(std::move(state)) {}
    void watch(QWidget* w, const std::string& name)
    {
        names[w] = name;
        w->installEventFilter(this);
    }
    std::vector<std::string> seen;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Close)
            seen.push_back(names[o] + state());
        return false;
    }

private:
    std::function<std::string()> state;
    std::map<QObject*, std::string> names;
};

// The quit stops the line before any window closes, closes the windows in
// its order, and the program ends with 0 once the settings and the cue
// file written last are on the disk.
TEST_F(MenuTable, QuitInItsOrder)
{
    pseudoterminal line;
    setserialdevicelister([device = line.device()] { return std::vector<std::string>{device}; });
    config::putconfig("cuetrip_shape", 1);
    start();
    auto t = Transport::touch();
    t->Seriala.setdevice(0);
    ASSERT_TRUE(rununtil([&] { return t->Seriala.isopen(); }));
    closewatch watch([&] {
        return std::string(t->serialthread1.running() ? " receiving" : "") + (t->Seriala.isopen() ? " open" : "");
    });
    watch.watch(mainwin().get(), "main");
    watch.watch(strip().get(), "cue strip");
    watch.watch(keybd::touch().get(), "keypad");
    watch.watch(preferences::touch().get(), "preferences");

    tempfolder movies;
    openscene((movies.path() / "clip.mov").string());
    tcfile::setwriter([](const std::filesystem::path& file, const std::vector<std::string>& lines) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return writelines(file, lines);
    });
    strip()->storecue(0, 1234);
    config::putconfig("lastsaid", "bye");

    QTimer::singleShot(0, [&] { app->menubar().item("FileQuit")->trigger(); });
    EXPECT_EQ(app->exec(), 0);
    EXPECT_EQ(watch.seen, (std::vector<std::string>{"main", "cue strip", "keypad", "preferences"}));
    EXPECT_NE(settingsfile().find("lastsaid\nbye\n"), std::string::npos) << "saved before the program ends";
    const auto cues = readlines(movies.path() / "clip.tc");
    ASSERT_TRUE(cues) << "written before the program ends";
    EXPECT_EQ(cues->at(2), "1234");
    tcfile::setwriter({});
    setserialdevicelister({});
}

// Closing the main window, the Transport window or the cue strip ends the
// program too.
TEST_F(MenuTable, ClosingTheMainTheTransportOrTheStripWindowEndsTheProgram)
{
    const std::pair<const char*, std::function<void()>> closings[] = {
        {"main", [this] { mainwin()->close(); }},
        {"Transport", [] { Transport::touch()->close(); }},
        {"cue strip", [this] { strip()->close(); }},
    };
    for (const auto& [name, closewindow] : closings) {
        SCOPED_TRACE(name);
        start();
        strip()->show();
        QTimer::singleShot(0, closewindow);
        // A closing that does not end the program fails here, not as a hang.
        QTimer stillrunning;
        QObject::connect(&stillrunning, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        stillrunning.start(10000);
        EXPECT_EQ(app->exec(), 0);
        app.reset();
    }
}

using Commands = shellrig;

TEST_F(Commands, ScreenInformationReportsEveryScreen)
{
    fakescreens two{{{{0, 0, 1440, 900}, {0, 22, 1440, 878}}, {{1440, -100, 1280, 1024}, {1440, -100, 1280, 1024}}}};
    start();
    messagerecorder shown;
    EXPECT_TRUE(choose("viewScreenInformation"));
    ASSERT_EQ(shown.shown.size(), 1u);
    EXPECT_EQ(shown.shown[0],
              "Screen 0 Information\nLeft=0, 0\nWidth=1440, 1440\nTop=0, 22\nHeight=900, 878\n\n"
              "Screen 1 Information\nLeft=1440, 1440\nWidth=1280, 1280\nTop=-100, -100\nHeight=1024, 1024\n\n");
}

// Track Arm sets the width only: a hidden Transport window stays hidden,
// and nothing is stored.
TEST_F(Commands, TrackArmTogglesItsMarkAndTheTransportWidth)
{
    config::putconfig("Tportsize", 0);
    start();
    auto t = Transport::touch();
    ASSERT_FALSE(t->isVisible());
    EXPECT_FALSE(app->viewTrackArm()->isChecked());
    EXPECT_TRUE(choose("viewTrackArm"));
    EXPECT_TRUE(app->viewTrackArm()->isChecked());
    EXPECT_EQ(t->width(), 650);
    EXPECT_TRUE(choose("viewTrackArm"));
    EXPECT_FALSE(app->viewTrackArm()->isChecked());
    EXPECT_EQ(t->width(), 365);
    EXPECT_FALSE(t->isVisible());
    EXPECT_EQ(config::getint("Tportsize"), 0);

    EXPECT_TRUE(choose("viewTransportControl"));
    EXPECT_TRUE(t->isVisible());
}

TEST_F(Commands, GlobalviewFloatsTheTransportWindowAboveEveryOther)
{
    start();
    auto t = Transport::touch();
    ASSERT_FALSE(t->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(choose("globalview"));
    EXPECT_TRUE(t->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(t->windowFlags() & Qt::WindowCloseButtonHint) << "its boxes kept";
    EXPECT_TRUE(t->isVisible());
}

TEST_F(Commands, PictureShowsTheMainWindowAndGotoLocalZeroLocates)
{
    start();
    auto m = openscene();
    dkutil::frmoffset = 40;
    mainwin()->hide();
    EXPECT_TRUE(choose("viewpicture"));
    EXPECT_TRUE(mainwin()->isVisible());
    EXPECT_TRUE(choose("GotoLocalZero"));
    EXPECT_EQ(m->now, 40 * unitsperframe);
    EXPECT_EQ(player().gotof(), gotostate::seeking);
}

// Without a movie ever opened the details window is made for the summary,
// under the title it was laid out with.
TEST_F(Commands, MovieInformationShowsTheSummary)
{
    start();
    EXPECT_FALSE(dkmsg::exists());
    EXPECT_TRUE(choose("viewfileinformation"));
    auto d = dkmsg::touch();
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->title(), "Untitled");
    EXPECT_EQ(d->msg->text(), "Vidrex movie Details\n\nNo Movie Found");
}

}  // namespace
}  // namespace vidrex
