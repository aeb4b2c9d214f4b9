// The program's menu bar: its menus and items as the program names them,
// the lookup of items, the running of the registered handlers, one set of
// menus shown in two windows, and the shortcuts, whose bare keys never take
// a key from someone typing or from the modal keypad.
#include "app/menubar.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "controls/keybd.h"
#include "platform/screens.h"
#include "platform/window.h"
#include "tests/controls/settingsfolder.h"

namespace vidrex {
namespace {

// Items that stand alone, not in an array of items, carry this index; entry() then writes their
// name with no number.
constexpr int32_t none = MenuBar1::noindex;

// One item as the menu must hold it: the name and index itemname() and itemindex() report, the
// text shown, and its shortcut, which is empty when there is none.
struct expecteditem {
    std::string name;
    int32_t index;
    QString text;
    QKeySequence keys;
};

// One menu: its object name, its title and its items in the order the menu lists them.
struct expectedmenu {
    std::string name;
    QString text;
    std::vector<expecteditem> items;
};

// A one-key sequence with Ctrl held, e.g. ctrl(Qt::Key_Q) for Ctrl+Q; withshortcuts(true) picks
// out exactly these.
QKeySequence ctrl(Qt::Key k)
{
    return QKeySequence(Qt::CTRL | k);
}

// A one-key sequence with no modifier; these are the keys that must give way to text inputs and
// the keypad.
QKeySequence bare(Qt::Key k)
{
    return QKeySequence(k);
}

// The four menus in the order menus() must return them. The items count 8 + 8 + 2 + 12 = 30, the
// total that bar.items() is checked against.
const std::vector<expectedmenu> program = {
    {"FileMenu",
     "&File",
     {
         {"FileQuit", none, "&Quit", ctrl(Qt::Key_Q)},
         {"Fileopen", none, "open", ctrl(Qt::Key_O)},
         // No text: a style draws a separator's text beside its line.
         {"UntitledSeparator", none, "", {}},
         {"lastfile", 0, ".", {}},
         {"lastfile", 1, ".", {}},
         {"lastfile", 2, ".", {}},
         {"lastfile", 3, ".", {}},
         {"lastfile", 4, ".", {}},
     }},
    {"view",
     "view",
     {
         {"viewpreferences", none, "Preferences", ctrl(Qt::Key_F)},
         {"viewpicture", none, "picture", ctrl(Qt::Key_P)},
         {"viewTransportControl", none, "Transport Control", ctrl(Qt::Key_T)},
         {"viewTrackArm", none, "Track Arm", ctrl(Qt::Key_R)},
         {"viewfileinformation", none, "Movie information", {}},
         {"viewScreenInformation", none, "Screen Information", {}},
         {"viewUSBMonitor", none, "USB Monitor", {}},
         {"globalview", none, "globalview", {}},
     }},
    {"TimecodeMenu",
     "TC",
     {
         {"TimecodePresetValue", none, "Preset Value", {}},
         {"insfactory", none, "factory Preset", {}},
     }},
    {"Key1",
     "SC",
     {
         {"keysc", 0, "Play/Stop", bare(Qt::Key_Space)},
         {"keysc", 1, "Frame +", bare(Qt::Key_Right)},
         {"keysc", 2, "Frame -", bare(Qt::Key_Left)},
         {"keysc", 3, "Second +", bare(Qt::Key_Up)},
         {"keysc", 4, "Second -", bare(Qt::Key_Down)},
         {"keysc", 5, "10 Sec +", bare(Qt::Key_PageUp)},
         {"keysc", 6, "10 Sec -", bare(Qt::Key_PageDown)},
         {"GotoLocalZero", none, "Goto Local Zero", bare(Qt::Key_Z)},
         {"scprev", none, "Prev Cue", bare(Qt::Key_A)},
         {"scnext", none, "Next Cue", bare(Qt::Key_S)},
         {"GoQ", none, "Goto Cue", bare(Qt::Key_G)},
         {"deletesc", none, "Delete Cue", ctrl(Qt::Key_D)},
     }},
};

// The names the application registers, in its order.
const std::vector<std::string> registered = {
    "TimecodePresetValue", "Fileopen", "viewScreenInformation", "viewTransportControl", "viewfileinformation",
    "viewTrackArm", "viewpicture", "lastfile", "keysc", "scnext", "GoQ", "scprev", "GotoLocalZero", "deletesc",
    "viewUSBMonitor", "viewpreferences", "preferencesMenu", "globalview", "FileQuit",
};

// The journal label of a run: entry("keysc", 3) gives "keysc 3", and entry("GoQ", none) gives
// "GoQ".
std::string entry(const std::string& name, int32_t index)
{
    return index == none ? name : name + " " + std::to_string(index);
}

// Collects the items that have a shortcut, in menu order, keeping those whose first key holds Ctrl
// when chords is true and the others when it is false. The isEmpty() check comes first so that
// keys[0] is read only when a key exists. This gives 11 bare keys (the SC menu less deletesc) and
// 7 chords.
std::vector<expecteditem> withshortcuts(bool chords)
{
    std::vector<expecteditem> list;
    for (const auto& m : program)
        for (const auto& i : m.items)
            if (!i.keys.isEmpty() && bool(i.keys[0].keyboardModifiers() & Qt::ControlModifier) == chords)
                list.push_back(i);
    return list;
}

// Every handler notes its name and index, as the application registers them.
struct journalled {
    // Filled in the order of registered, so names() can be compared with that list.
    menuhandlers handlers;
    std::vector<std::string> journal;

    journalled()
    {
        for (const std::string& name : registered)
            handlers.add(name, [this, name](int32_t index) {
                journal.push_back(entry(name, index));
                // Answering true tells run() that the handler took the command.
                return true;
            });
    }
};

// The window constructors take no arguments, so they read the bar from here. The fixture sets it
// before any window is touched and clears it once they are closed.
MenuBar1* shown = nullptr;  // the bar the test windows show

// A window that shows the bar and has nothing to type into; N tells two
// such windows apart.
template <int N>
class barwindow : public singlewindow<barwindow<N>> {
private:
    friend class singlewindow<barwindow<N>>;
    // Needs shown to be set. The window starts hidden so that a test shows it through infront();
    // the button is its only control and takes no text.
    barwindow()
    {
        this->setmenubar(shown->menus());
        this->setwidth(300);
        this->setheight(120);
        this->setvisibleoncreate(false);
        new bevelbutton(this->controlarea(), "Go", 10, 10, 60, 22);
    }
};
using mainlike = barwindow<1>;
using transportlike = barwindow<2>;

// A window with the bar and text inputs.
class typingwindow : public singlewindow<typingwindow> {
public:
    QLineEdit* field;
    QComboBox* combo;

private:
    friend class singlewindow<typingwindow>;
    typingwindow()
    {
        setmenubar(shown->menus());
        setwidth(300);
        setheight(120);
        setvisibleoncreate(false);
        // Both inputs sit in the control area so that keys pressed at the window reach whichever
        // has focus.
        field = new QLineEdit(controlarea());
        field->setGeometry(10, 10, 200, 24);
        combo = new QComboBox(controlarea());
        combo->setEditable(true);
        combo->setGeometry(10, 50, 200, 24);
    }
};

// Checks exists() first, so that touch() is called only on a window that is already there.
template <class W>
void closeif()
{
    if (W::exists())
        W::touch()->close();
}

class MenuBar : public testing::Test {
protected:
    // The members app and bar are built before this body runs, so shown points at a finished bar.
    MenuBar() { shown = &bar; }
    // The windows show bar's menus, so they are closed here, before bar is destroyed along with
    // the members. Events the closes posted are delivered while the bar still exists.
    ~MenuBar() override
    {
        closeif<mainlike>();
        closeif<transportlike>();
        closeif<typingwindow>();
        closeif<keybd>();
        QCoreApplication::sendPostedEvents();
        shown = nullptr;
    }

    // Shows the window in front, as the user has it before pressing keys.
    static void infront(QWidget* w)
    {
        w->show();
        w->activateWindow();
        // A failure here returns only from this helper; the test goes on and reports it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }

    static void press(QWidget* w, const QKeySequence& keys)
    {
        // Sends only the first key of the sequence, with its modifiers, to the window's handle, as
        // the window system would deliver it.
        QTest::keyClick(w->windowHandle(), keys[0].key(), keys[0].keyboardModifiers());
    }

    journalled app;
    // Declared after app, so the handler table exists when the bar is built from it, and the bar
    // is destroyed first.
    MenuBar1 bar{app.handlers};
};

TEST_F(MenuBar, FourMenusInOrderWithTheirItems)
{
    const std::vector<QMenu*> menus = bar.menus();
    ASSERT_EQ(menus.size(), program.size());
    for (size_t m = 0; m < program.size(); ++m) {
        SCOPED_TRACE(program[m].name);
        EXPECT_EQ(menus[m]->objectName().toStdString(), program[m].name);
        EXPECT_EQ(menus[m]->title(), program[m].text);
        // The menu titles themselves carry no shortcut; the File menu opens through its mnemonic
        // only.
        EXPECT_TRUE(menus[m]->menuAction()->shortcut().isEmpty());
        const QList<QAction*> items = menus[m]->actions();
        ASSERT_EQ(items.size(), qsizetype(program[m].items.size()));
        for (size_t i = 0; i < program[m].items.size(); ++i) {
            const expecteditem& want = program[m].items[i];
            QAction* got = items[qsizetype(i)];
            SCOPED_TRACE(entry(want.name, want.index));
            EXPECT_EQ(itemname(got), want.name);
            EXPECT_EQ(itemindex(got), want.index);
            EXPECT_EQ(got->text(), want.text);
            EXPECT_EQ(got->shortcut(), want.keys) << got->shortcut().toString().toStdString();
            EXPECT_EQ(got->isSeparator(), want.name == "UntitledSeparator");
            EXPECT_TRUE(got->isEnabled());
            EXPECT_EQ(got->isCheckable(), want.name == "viewTrackArm");
            EXPECT_FALSE(got->isChecked());
            // Only FileQuit has the quit role, the role a platform may use to move an item into
            // its application menu.
            EXPECT_EQ(got->menuRole() == QAction::QuitRole, want.name == "FileQuit");
        }
    }
    // Every item of the four menus, separator included: 8 + 8 + 2 + 12.
    EXPECT_EQ(bar.items().size(), 30);
}

TEST_F(MenuBar, ItemsAreFoundByNameAndIndex)
{
    ASSERT_NE(bar.viewTrackArm(), nullptr);
    EXPECT_EQ(bar.viewTrackArm()->text(), "Track Arm");
    for (int32_t i = 0; i < 5; ++i) {
        ASSERT_NE(bar.lastfile(i), nullptr);
        EXPECT_EQ(itemindex(bar.lastfile(i)), i);
        EXPECT_EQ(bar.lastfile(i), bar.item("lastfile", i));
    }
    EXPECT_EQ(bar.item("keysc", 6)->text(), "10 Sec -");
    EXPECT_EQ(bar.item("GoQ")->text(), "Goto Cue");
    EXPECT_TRUE(bar.item("UntitledSeparator")->isSeparator());

    // The recent-file array runs from 0 to 4 only.
    EXPECT_EQ(bar.lastfile(5), nullptr);
    EXPECT_EQ(bar.item("keysc", 7), nullptr) << "a registered command without an item";
    EXPECT_EQ(bar.item("keysc"), nullptr) << "an array's item needs its index";
    // A name that is not an array does not match when it is given an index.
    EXPECT_EQ(bar.item("GoQ", 0), nullptr);
    EXPECT_EQ(bar.item("preferencesMenu"), nullptr);
    EXPECT_EQ(bar.item("goq"), nullptr) << "names are exact";
}

TEST_F(MenuBar, ChoosingAnItemRunsTheHandlerOfItsNameWithItsIndex)
{
    std::vector<std::string> chosen;
    for (QAction* a : bar.items()) {
        if (a->isSeparator())
            continue;
        a->trigger();
        // insfactory has no registered handler, so triggering it adds nothing to the journal. The
        // separator is skipped above.
        if (itemname(a) != "insfactory")
            chosen.push_back(entry(itemname(a), itemindex(a)));
    }
    EXPECT_EQ(app.journal, chosen) << "one run each; \"factory Preset\" has no handler and does nothing";
    // Running handlers leaves the table's names and their order as registered.
    EXPECT_EQ(app.handlers.names(), registered);
    EXPECT_FALSE(bar.viewTrackArm()->isChecked()) << "choosing an item sets no mark by itself";

    app.journal.clear();
    // run() reaches handlers directly, including "keysc" 7 and "preferencesMenu", which have no
    // menu item.
    EXPECT_TRUE(app.handlers.run("keysc", 7));
    EXPECT_TRUE(app.handlers.run("preferencesMenu", none));
    // A name with no handler gives false and runs nothing.
    EXPECT_FALSE(app.handlers.run("insfactory", none));
    EXPECT_EQ(app.journal, (std::vector<std::string>{"keysc 7", "preferencesMenu"}));
}

TEST_F(MenuBar, ItemsWithoutHandlersDoNothing)
{
    menuhandlers nothing;
    // A bar built on an empty table; its items fire into nothing, and app's journal stays empty
    // because this bar never sees app's handlers.
    MenuBar1 idle(nothing);
    for (QAction* a : idle.items())
        a->trigger();
    EXPECT_FALSE(idle.viewTrackArm()->isChecked());
    for (QAction* a : idle.items())
        EXPECT_TRUE(a->isEnabled());
    EXPECT_TRUE(app.journal.empty());
}

// The handler table takes a later entry under a name in place of the first,
// and a handler's answer comes back from the run.
TEST_F(MenuBar, HandlerTableAnswersForItsHandlers)
{
    menuhandlers table;
    std::vector<std::string> ran;
    // Handlers come in two forms, with no argument or with the index; both answer a bool.
    table.add("viewpicture", [&] { ran.push_back("first"); return true; });
    table.add("keysc", [&](int32_t index) { ran.push_back("keysc " + std::to_string(index)); return index < 8; });
    // Replaces the first "viewpicture" handler; names() still lists the name once, in its first
    // place.
    table.add("viewpicture", [&] { ran.push_back("second"); return false; });
    EXPECT_FALSE(table.run("viewpicture", none));
    EXPECT_TRUE(table.run("keysc", 7));
    // The handler answers index < 8, so run() returns false for 8 even though the handler ran.
    EXPECT_FALSE(table.run("keysc", 8));
    EXPECT_EQ(ran, (std::vector<std::string>{"second", "keysc 7", "keysc 8"}));
    EXPECT_EQ(table.names(), (std::vector<std::string>{"viewpicture", "keysc"}));
}

// The Track Arm handler toggles the mark as the application's does; each
// choice then toggles it once.
TEST_F(MenuBar, TrackArmToggledByItsHandler)
{
    // Replaces the journalling handler for this name, so the mark is the only trace of each run.
    app.handlers.add("viewTrackArm", [this] {
        bar.viewTrackArm()->setChecked(!bar.viewTrackArm()->isChecked());
        return true;
    });
    auto w = mainlike::touch();
    infront(w.get());
    std::vector<bool> marks;
    for (int i = 0; i < 3; ++i) {
        // Three Ctrl+R presses give true, false, true, so each press runs the handler exactly
        // once; the trigger below then gives false.
        press(w.get(), ctrl(Qt::Key_R));
        marks.push_back(bar.viewTrackArm()->isChecked());
    }
    bar.viewTrackArm()->trigger();
    marks.push_back(bar.viewTrackArm()->isChecked());
    EXPECT_EQ(marks, (std::vector<bool>{true, false, true, false}));
}

TEST_F(MenuBar, AChangeShowsInTheMenusOfBothWindows)
{
    auto a = mainlike::touch();
    auto b = transportlike::touch();
    // plainmenutext() is expected to escape the "&" so that it is shown and not taken as a
    // mnemonic. Copying the stored text to item 3 keeps that escape.
    bar.lastfile(2)->setText(plainmenutext("Tom & Jerry.mov"));
    bar.lastfile(3)->setText(bar.lastfile(2)->text());  // texts move down as they are
    bar.viewTrackArm()->setChecked(true);

    // The same changes must appear in each window's own QMenuBar.
    for (window* w : std::initializer_list<window*>{a.get(), b.get()}) {
        auto* shownbar = w->findChild<QMenuBar*>();
        ASSERT_NE(shownbar, nullptr);
        std::vector<QString> titles;
        for (QAction* title : shownbar->actions())
            titles.push_back(title->text());
        EXPECT_EQ(titles, (std::vector<QString>{"&File", "view", "TC", "SC"}));
        QMenu* file = shownbar->actions().at(0)->menu();
        QMenu* view = shownbar->actions().at(1)->menu();
        ASSERT_TRUE(file && view);
        // Index 5 is lastfile 2: Quit, open, the separator, then lastfile 0 to 4 from index 3.
        EXPECT_EQ(file->actions().at(5)->iconText(), "Tom & Jerry.mov") << "an \"&\" in a name is shown";
        EXPECT_EQ(file->actions().at(6)->iconText(), "Tom & Jerry.mov");
        // iconText() drops the mnemonic marker, so "&Quit" reads "Quit".
        EXPECT_EQ(file->actions().at(0)->iconText(), "Quit") << "\"&Quit\" keeps its mnemonic";
        // Index 3 of view is Track Arm.
        EXPECT_TRUE(view->actions().at(3)->isChecked());
    }
}

// "&File" and "&Quit" are mnemonics: Alt+F opens the File menu, Q in it
// quits.
TEST_F(MenuBar, MnemonicsOpenTheFileMenuAndChooseQuit)
{
    auto w = mainlike::touch();
    infront(w.get());
    press(w.get(), QKeySequence(Qt::ALT | Qt::Key_F));
    // The menu pops up after the key has been handled, so the test waits for it.
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
    auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->title(), "&File");
    // Q goes to the open menu, not the window, so that the mnemonic chooses the item.
    QTest::keyClick(open, Qt::Key_Q);
    EXPECT_EQ(app.journal, (std::vector<std::string>{"FileQuit"}));
}

TEST_F(MenuBar, ShortcutsRunTheirItemsFromAWindowWithoutTextEntry)
{
    auto w = mainlike::touch();
    infront(w.get());
    for (bool chords : {false, true})
        for (const expecteditem& item : withshortcuts(chords)) {
            // Cleared before each key, so each key must give exactly its own single run.
            app.journal.clear();
            press(w.get(), item.keys);
            EXPECT_EQ(app.journal, std::vector<std::string>{entry(item.name, item.index)})
                << item.keys.toString().toStdString();
        }
}

// A stored letter is its key whatever the case the menu stores it in, and
// the same letter pressed with Shift, Ctrl or Alt is another key.
TEST_F(MenuBar, LettersAreTheirKeysAlone)
{
    auto w = mainlike::touch();
    infront(w.get());
    press(w.get(), bare(Qt::Key_A));
    press(w.get(), bare(Qt::Key_G));
    press(w.get(), bare(Qt::Key_S));
    press(w.get(), bare(Qt::Key_Z));
    // Shift+S, Ctrl+S and Alt+S match no shortcut, so the journal stays at the four bare letters,
    // in the order they were pressed.
    for (auto modifier : {Qt::SHIFT, Qt::CTRL, Qt::ALT})
        press(w.get(), QKeySequence(modifier | Qt::Key_S));
    // Delivers any events still queued before the journal is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(app.journal, (std::vector<std::string>{"scprev", "GoQ", "scnext", "GotoLocalZero"}));
}

TEST_F(MenuBar, BareKeysAreTypedIntoTextFieldsAndComboBoxes)
{
    auto w = typingwindow::touch();
    infront(w.get());
    for (QWidget* input : std::initializer_list<QWidget*>{w->field, w->combo}) {
        SCOPED_TRACE(input->metaObject()->className());
        input->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return input->hasFocus(); }));
        app.journal.clear();
        // In the input, Space types a space, Left moves the cursor before it, and Z, A, S and G
        // are typed there, which gives "zasg "; none of the 11 keys runs a handler.
        for (const expecteditem& item : withshortcuts(false))
            press(w.get(), item.keys);
        // The message is built only on failure, when the journal has an entry to show.
        EXPECT_TRUE(app.journal.empty()) << app.journal.front();
        press(w.get(), ctrl(Qt::Key_O));
        press(w.get(), ctrl(Qt::Key_Q));
        EXPECT_EQ(app.journal, (std::vector<std::string>{"Fileopen", "FileQuit"})) << "chords still reach the menu";
    }
    // Left put the cursor before the space.
    EXPECT_EQ(w->field->text(), "zasg ");
    EXPECT_EQ(w->combo->currentText(), "zasg ");
}

TEST_F(MenuBar, TheModalKeypadKeepsEveryKey)
{
    settingsfolder settings;
    // One screen of 1280 by 800 whose available area starts 25 lower, for the keypad to be placed
    // on.
    fakescreens screen{{{{0, 0, 1280, 800}, {0, 25, 1280, 775}}}};
    auto w = mainlike::touch();
    infront(w.get());
    auto pad = keybd::touch();
    bool pressed = false;
    // ShowModal() blocks in its own loop, so the keys are sent from a zero timer that fires inside
    // that loop; Escape then ends it.
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(QTest::qWaitForWindowActive(pad.get()));
        for (bool chords : {false, true})
            for (const expecteditem& item : withshortcuts(chords))
                press(pad.get(), item.keys);
        pressed = true;
        press(pad.get(), bare(Qt::Key_Escape));
    });
    // If Escape does not end the modal loop within 10 seconds, the test fails and hides the
    // keypad, so that ShowModal() returns and the run does not hang.
    QTimer stuck;
    stuck.setSingleShot(true);
    QObject::connect(&stuck, &QTimer::timeout, [&] {
        ADD_FAILURE() << "the keypad did not take Escape";
        pad->hide();
    });
    stuck.start(10000);
    pad->ShowModal();
    // Shows that every key was sent before the modal loop ended.
    EXPECT_TRUE(pressed);
    // None of the 18 shortcuts, bare or chorded, got past the keypad to the menu.
    EXPECT_TRUE(app.journal.empty()) << app.journal.front();
}

}  // namespace
}  // namespace vidrex
