// The cues in the running program: a mark's cue and a typed in point
// reaching the movie's cue file and coming back when the movie is opened
// again, a failing write told once per movie, a timecode typed for the
// movie before dropped, the SC menu's cue commands from the menu and from
// their keys, and the timecode preset.
#include <gtest/gtest.h>

#include <QTest>

#include "platform/messages.h"
#include "platform/textfiles.h"
#include "tests/app/shellrig.h"
#include "tests/controls/keypadentry.h"
#include "tests/support/tempfolder.h"

namespace vidrex {
namespace {

class Cues : public shellrig {
protected:
    Cues() { config::putconfig("cuetrip_shape", 1); }
    ~Cues() override { tcfile::setwriter({}); }

    std::string moviepath(const std::string& name) const { return (movies.path() / name).string(); }

    // The cue file's lines, once every write asked for is made.
    std::vector<std::string> cuelines(const std::string& name) const
    {
        tcfile::waitwritten();
        return readlines(movies.path() / name).value_or(std::vector<std::string>{});
    }

    // A cue file of no preset, no points and these cues.
    void writecues(const std::string& name, const std::vector<int32_t>& frames) const
    {
        std::vector<std::string> lines{"0\t0", "-1\t-1"};
        for (int32_t f : frames)
            lines.push_back(std::to_string(f));
        ASSERT_TRUE(writelines(movies.path() / name, lines));
    }

    // Opens the movie and runs the strip's refresh after it to its end.
    std::shared_ptr<fakemovie> openmovie(const std::string& name)
    {
        auto m = openscene(moviepath(name));
        polls(35);
        m->deliverpictures(QImage(80, 45, QImage::Format_RGB32));
        return m;
    }

    void stopat(fakemovie& m, int32_t frame)
    {
        m.now = frame * unitsperframe;
        player().qtpoll();
    }

    mark& markno(int k) { return *strip()->marks.at(static_cast<size_t>(k - 1)); }
    void clickmark(int k) { QTest::mouseClick(&markno(k).kmarkcanvas(), Qt::LeftButton, {}, {5, 5}); }

    // Runs `ask`, which waits in the keypad; once the keypad shows, notes
    // what it proposes, runs `meanwhile`, leaves `typed` in it and ends the
    // entry with `key`.
    std::string keypad(const std::function<void()>& ask, const std::string& typed, Qt::Key key,
                       const std::function<void()>& meanwhile = {})
    {
        return duringentry(ask, [&](keybd& pad) {
                   if (meanwhile)
                       meanwhile();
                   typeandend(pad, typed, key);
               }).proposed;
    }

    tempfolder movies;
};

// Slot 0 marked at frame 1000 and the in point typed on the Transport
// window: both are in the cue file at once, and both come back with the
// movie after another movie was open.
TEST_F(Cues, AMarkAndATypedPointReachTheCueFileAndComeBackWithTheMovie)
{
    start();
    auto m = openmovie("clip.mov");
    stopat(*m, 1000);
    clickmark(1);
    std::vector<std::string> lines = cuelines("clip.tc");
    ASSERT_EQ(lines.size(), 259u);
    EXPECT_EQ(lines[0], "0\t0");
    EXPECT_EQ(lines[1], "-1\t-1");
    EXPECT_EQ(lines[2], "1000");
    EXPECT_EQ(std::count(lines.begin() + 3, lines.end(), "-1"), 256);
    EXPECT_EQ(strip()->selected, 0);

    auto t = Transport::touch();
    keypad([&] { QTest::mouseClick(&t->tincanvas(), Qt::LeftButton, {}, {5, 5}); }, "00:00:04:00", Qt::Key_Return);
    EXPECT_EQ(player().inpoint(), 100);
    EXPECT_EQ(cuelines("clip.tc")[1], "100\t-1");

    openmovie("other.mov");
    EXPECT_EQ(strip()->cuearray[0].frms, -1);
    EXPECT_EQ(player().inpoint(), -1);
    openmovie("clip.mov");
    EXPECT_EQ(strip()->cuearray[0].frms, 1000);
    EXPECT_EQ(player().inpoint(), 100);
    EXPECT_EQ(markno(1).markfrm, 1000);
    EXPECT_EQ(markno(1).tcval.caption, "00:00:40:00");
    EXPECT_FALSE(std::filesystem::exists(movies.path() / "other.tc")) << "nothing marked there";
}

// A write that fails keeps the file as it was and is told once for the
// movie; the movie read again is told again.
TEST_F(Cues, AFailingWriteIsToldOncePerMovie)
{
    start();
    messagerecorder messages;
    tcfile::setwriter([](const std::filesystem::path&, const std::vector<std::string>&) { return false; });
    auto told = [&] {
        tcfile::waitwritten();
        QCoreApplication::sendPostedEvents();
        return messages.shown.size();
    };
    auto m = openmovie("clip.mov");
    stopat(*m, 10);
    clickmark(1);
    stopat(*m, 20);
    clickmark(2);
    EXPECT_EQ(told(), 1u);
    EXPECT_EQ(messages.shown[0], tcfile::notsavedtext);

    m = openmovie("clip.mov");
    stopat(*m, 30);
    clickmark(3);
    EXPECT_EQ(told(), 2u);
    EXPECT_FALSE(std::filesystem::exists(movies.path() / "clip.tc"));
}

// A movie that opens while a cue's timecode is being typed takes no cue of
// the movie before.
TEST_F(Cues, ATimecodeTypedForACueOfTheMovieBeforeIsDropped)
{
    start();
    openmovie("clip.mov");
    keypad([&] { QTest::mouseClick(&markno(1).tcvalcanvas(), Qt::LeftButton, {}, {5, 5}); }, "00:00:20:00",
           Qt::Key_Return, [&] { openscene(moviepath("other.mov")); });
    EXPECT_EQ(mainwin()->moviefile, moviepath("other.mov"));
    EXPECT_EQ(strip()->cuearray[0].frms, -1);
    EXPECT_TRUE(cuelines("other.tc").empty()) << "no cue file written";
    EXPECT_TRUE(cuelines("clip.tc").empty());
}

// Next, Prev, Goto and Delete act on the selected cue; a deletion reaches
// the cue file with its next write.
TEST_F(Cues, TheCueCommandsStepLocateAndDelete)
{
    writecues("clip.tc", {100, 200, 300});
    start();
    auto m = openmovie("clip.mov");
    auto s = strip();
    EXPECT_EQ(s->selected, 0);
    EXPECT_TRUE(choose("scnext"));
    EXPECT_EQ(s->selected, 1);
    EXPECT_EQ(markno(2).border().palette().color(QPalette::Window), QColor(0x0000FF));
    EXPECT_TRUE(choose("GoQ"));
    EXPECT_EQ(m->now, 200 * unitsperframe);
    EXPECT_EQ(player().gotof(), gotostate::seeking);
    EXPECT_TRUE(choose("scprev"));
    EXPECT_TRUE(choose("scprev"));
    EXPECT_EQ(s->selected, 0) << "no further back than the first cue";

    EXPECT_TRUE(choose("deletesc"));
    EXPECT_EQ(s->cuearray[0].frms, 200);
    EXPECT_EQ(s->cuearray[1].frms, 300);
    EXPECT_EQ(s->cuearray[2].frms, -1);
    EXPECT_EQ(mainwin()->loop().waitload, 14) << "the strip refreshes";
    EXPECT_EQ(cuelines("clip.tc")[2], "100") << "not written by the deletion";
    polls(14);
    EXPECT_EQ(markno(1).markfrm, 200);

    stopat(*m, 500);
    clickmark(3);
    const std::vector<std::string> lines = cuelines("clip.tc");
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.begin() + 6),
              (std::vector<std::string>{"200", "300", "500", "-1"}));
}

// The keys of the SC menu's cue commands act in the cue strip, which has
// no menu bar of its own, as in the main window.
TEST_F(Cues, TheCueKeysActInTheStripAndInTheMainWindow)
{
    writecues("clip.tc", {100, 200, 300});
    start();
    auto m = openmovie("clip.mov");
    auto s = strip();
    struct press {
        bool instrip;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int32_t selected;
    };
    const press presses[] = {
        {true, Qt::Key_S, {}, 1}, {false, Qt::Key_S, {}, 2}, {true, Qt::Key_A, {}, 1}, {false, Qt::Key_G, {}, 1},
    };
    for (const press& p : presses) {
        SCOPED_TRACE(QKeySequence(p.key).toString().toStdString() + (p.instrip ? " in the strip" : " in main"));
        QWidget* w = p.instrip ? static_cast<QWidget*>(s.get()) : mainwin().get();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        QTest::keyClick(w, p.key, p.modifiers);
        EXPECT_EQ(s->selected, p.selected);
    }
    EXPECT_EQ(m->now, 200 * unitsperframe) << "\"G\" located the selected cue";
    s->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(s.get()));
    QTest::keyClick(s.get(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(s->cuearray[1].frms, 300) << "Ctrl+D deleted it";
}

// Deletions leave every slot in place: a movie opened after two of them
// still gets all 257 cues of its file.
TEST_F(Cues, AMovieOpenedAfterDeletionsGetsAllItsCues)
{
    writecues("clip.tc", {100, 200, 300});
    std::vector<int32_t> full(cueslots);
    for (size_t i = 0; i < full.size(); ++i)
        full[i] = static_cast<int32_t>(i);
    writecues("other.tc", full);
    start();
    openmovie("clip.mov");
    EXPECT_TRUE(choose("deletesc"));
    EXPECT_TRUE(choose("deletesc"));
    openmovie("other.mov");
    EXPECT_EQ(strip()->cuearray[0].frms, 0);
    EXPECT_EQ(strip()->cuearray[256].frms, 256);
}

// TC > Preset Value: the movie's frame becomes local zero shown as the
// typed timecode, stored, drawn on the marks and written to the cue file;
// with no movie open local zero is frame 0; an aborted entry changes
// nothing.
TEST_F(Cues, PresetValue)
{
    struct presetcase {
        const char* what;
        bool movie;          // a movie open at frame 250, its cue in slot 0
        const char* stored;  // "defaultstart" before; "" for none
        Qt::Key key;         // how the entry ends
        bool handled;
        int32_t tczero, frmoffset;
        const char* storedafter;
        const char* marktext;          // slot 0's timecode afterwards
        std::optional<std::string> firstline;  // of the cue file; nullopt: none written since
    };
    const presetcase cases[] = {
        {"a movie at frame 250", true, "", Qt::Key_Return, true, 90000, 250, "01:00:00:00", "01:00:00:00",
         "90000\t250"},
        {"no movie", false, "", Qt::Key_Return, true, 90000, 0, "01:00:00:00", "", std::nullopt},
        {"aborted", true, "02:00:00:00", Qt::Key_Escape, false, 0, 0, "02:00:00:00", "00:00:10:00", "0\t0"},
    };
    for (const presetcase& c : cases) {
        SCOPED_TRACE(c.what);
        dkutil::tczero = 0;
        dkutil::frmoffset = 0;
        if (*c.stored)
            config::putconfig("defaultstart", c.stored);
        std::filesystem::remove(movies.path() / "clip.tc");
        start();
        if (c.movie) {
            auto m = openmovie("clip.mov");
            stopat(*m, 250);
            clickmark(1);
        }
        bool handled = false;
        const std::string proposed =
            keypad([&] { handled = choose("TimecodePresetValue"); }, "01:00:00:00", c.key);
        EXPECT_EQ(handled, c.handled);
        if (*c.stored) {
            EXPECT_EQ(proposed, c.stored) << "the last confirmed preset proposed";
        }
        EXPECT_EQ(dkutil::tczero, c.tczero);
        EXPECT_EQ(dkutil::frmoffset, c.frmoffset);
        EXPECT_EQ(config::getstring("defaultstart"), c.storedafter);
        if (c.movie) {
            EXPECT_EQ(markno(1).tcval.caption, c.marktext);
            EXPECT_EQ(cuelines("clip.tc").at(0), c.firstline);
        } else {
            EXPECT_FALSE(std::filesystem::exists(movies.path() / "clip.tc"));
        }
        app.reset();
    }
}

}  // namespace
}  // namespace vidrex
