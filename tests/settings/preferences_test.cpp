// The preferences window: its form under the menu bar, its making without
// side effects, the filling of its controls from the settings, the Layout
// tab's choices and their saving by "Apply" and "Close", the Film Speed
// tab, and its place and life as a window.
#include "settings/preferences.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QMenuBar>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include "platform/screens.h"
#include "tests/settings/settingsrig.h"

namespace vidrex {
namespace {

// Returns the text of any button (radio, check box or push button) and otherwise the title of a
// group box. Any other widget gives an empty string, which is why the two combo boxes are listed
// with an empty caption. Buttons are tested first, so a widget matching neither cast falls through
// to the empty case.
std::string captionof(const QWidget* w)
{
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        return b->text().toStdString();
    if (auto* g = qobject_cast<const QGroupBox*>(w))
        return g->title().toStdString();
    return {};
}

// Where a control stands in the window's coordinates, below the menu bar.
QRect onwindow(preferences& p, const QWidget* w)
{
    // Maps the widget's top-left corner into the coordinates of controlarea() and keeps the
    // widget's own size. Every place in the tables is therefore measured from the top of the
    // control area, not from the widget's parent and not from the window's top edge above the menu
    // bar.
    return QRect(w->mapTo(p.controlarea(), QPoint(0, 0)), w->size());
}

// A click where a radio button or check box takes it: on its indicator.
void click(QAbstractButton* b)
{
    // Presses at x = 6 and half the button's height. For a radio button 20 high this is the point
    // (6, 10), on the indicator rather than on the caption. A push button such as "Apply" takes
    // the click anywhere, so the same helper serves it too.
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
}

// Which radio buttons of an array are on.
std::vector<bool> shown(const radioarray& a)
{
    // Reads isChecked for members 0 to count()-1 in order, so an array of three with only the
    // first on gives {true, false, false}. An empty array gives an empty vector.
    std::vector<bool> on;
    for (int i = 0; i < a.count(); ++i)
        on.push_back(a.member(i)->isChecked());
    return on;
}

// Gives each test a fresh settingsrig and a single screen of 1440 by 900 whose second rectangle
// starts 22 pixels lower. Tests that need more screens declare a fakescreens of their own, which
// governs while it lives.
class Preferences : public testing::Test {
protected:
    // The window shown on one of its tabs, as the menu command leaves it
    // (without the modal loop, so the test goes on).
    std::shared_ptr<preferences> showtab(int tab)
    {
        // touch() returns the shared window, and showpref() fills its controls from the settings.
        // show() then makes it visible without ShowModal's loop, and setvalue() brings the wanted
        // tab to the front. Filling comes first, so the controls already hold the stored values
        // when the test clicks them.
        auto p = preferences::touch();
        p->showpref();
        p->show();
        p->tabpan->setvalue(tab);
        return p;
    }

    // Writes the five keys behind the Layout groups: cuetrip_shape feeds qstrip, mainscreen feeds
    // scrn, moviesize feeds layoutsize, moviepoz feeds poz and Tportsize feeds tport. The
    // arguments follow that order, so putlayout(1, 0, 1, 2, 1) stores shape 1, screen 0, size 1,
    // position 2 and transport 1.
    void putlayout(int shape, int screen, int size, int position, int transport)
    {
        config::putconfig("cuetrip_shape", shape);
        config::putconfig("mainscreen", screen);
        config::putconfig("moviesize", size);
        config::putconfig("moviepoz", position);
        config::putconfig("Tportsize", transport);
    }

    // The tests call filewrites() once to set a baseline and again to read how many settings-file
    // writes happened since. They also read what the window handed to the player, the engine and
    // the shell through around.
    settingsrig rig;
    fakescreens screens{{{{0, 0, 1440, 900}, {0, 22, 1440, 878}}}};
};

// --- the form ------------------------------------------------------------------

TEST_F(Preferences, FormHasEveryControlAtItsPlaceUnderTheMenuBar)
{
    // The menus are handed to the rig before touch(), so the new window builds its menu bar from
    // them. The bar ends up holding one action per menu, which is the two checked below.
    QMenu file("&File"), view("view");
    file.addAction("open");
    view.addAction("Preferences");
    rig.around.menus = {&file, &view};
    auto p = preferences::touch();

    EXPECT_EQ(p->title(), "Preferences");
    EXPECT_FALSE(p->isVisible()) << "made hidden";
    EXPECT_EQ(rig.around.menubars, std::vector<window*>{p.get()});
    // This is asserted rather than expected, because the control area's expected geometry uses
    // this height as its top.
    ASSERT_GT(p->menubarheight(), 0);
    EXPECT_EQ(p->findChild<QMenuBar*>()->actions().size(), 2);
    // The control area keeps the full 456 by 371 and is pushed down by the menu bar's height. It
    // does not shrink to make room for the bar.
    EXPECT_EQ(p->width(), 456);
    EXPECT_EQ(p->height(), 371);
    EXPECT_EQ(p->controlarea()->geometry(), QRect(0, p->menubarheight(), 456, 371));
    const Qt::WindowFlags flags = p->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint) << "a global floating window";
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    // Equal minimum and maximum sizes fix the window at one size. Together with the missing
    // maximize hint, the user cannot resize it.
    EXPECT_EQ(p->minimumSize(), p->maximumSize()) << "not resizable";
    EXPECT_EQ(p->palette().color(QPalette::Window), QColor(Qt::white));

    // The count is asserted first, so the tabText calls that follow never ask for a tab that does
    // not exist.
    ASSERT_EQ(p->tabpan->tabbar()->count(), 3);
    EXPECT_EQ(p->tabpan->tabbar()->tabText(0), "Layout");
    EXPECT_EQ(p->tabpan->tabbar()->tabText(1), "Film Speed");
    EXPECT_EQ(p->tabpan->tabbar()->tabText(2), "Setup");
    EXPECT_EQ(p->tabpan->value(), preferences::layouttab);
    // The tab control stands 3 pixels in from the left and 6 pixels down inside the control area.
    EXPECT_EQ(onwindow(*p, p->tabpan), QRect(3, 6, 429, 319));

    // none marks the controls that sit on the control area itself, outside every tab. The other
    // three values are the tab indices, in the same order as the tab texts above.
    constexpr int none = -1, lay = 0, film = 1, setup = 2;
    QWidget* layout = p->tabpan->page(lay);
    QWidget* filmspeed = p->tabpan->page(film);
    QWidget* setuppage = p->tabpan->page(setup);
    // One row of expectations: a name for the trace, the caption read by captionof, the tab page
    // that must contain the widget, its direct parent and its place in control-area coordinates.
    struct control {
        const char* name;
        QWidget* widget;
        const char* caption;
        int tab;
        QWidget* container;
        QRect place;
    };
    // Places are all in the same control-area frame, even for members whose parent is a group box.
    // For example, tport(0) at (138, 175) lies inside GroupBox14 at (130, 146). The qstrip members
    // have the Layout page as their parent, even though their places fall inside GroupBox13.
    const control controls[] = {
        {"kclose", p->kclose, "Close", none, p->controlarea(), {361, 337, 60, 22}},
        {"Kapply", p->Kapply, "Apply", none, p->controlarea(), {276, 337, 60, 22}},
        {"scrnb", p->scrnb, "Screen", lay, layout, {16, 45, 103, 93}},
        {"scrn(0)", p->scrn.member(0), "Main", lay, layout, {24, 68, 86, 13}},
        {"scrn(1)", p->scrn.member(1), "Screen 1", lay, layout, {24, 91, 86, 13}},
        {"scrn(2)", p->scrn.member(2), "Screen 2", lay, layout, {24, 114, 86, 13}},
        {"sizebox", p->sizebox, "size", lay, layout, {131, 45, 112, 100}},
        {"layoutsize(0)", p->layoutsize.member(0), "Recorded", lay, layout, {140, 69, 80, 20}},
        {"layoutsize(1)", p->layoutsize.member(1), "Retain Ratio", lay, layout, {140, 91, 100, 20}},
        {"layoutsize(2)", p->layoutsize.member(2), "Fill Screen", lay, layout, {140, 114, 92, 20}},
        {"pozbox", p->pozbox, "Position", lay, layout, {255, 45, 101, 100}},
        {"poz(0)", p->poz.member(0), "Middle", lay, layout, {264, 68, 84, 20}},
        {"poz(1)", p->poz.member(1), "Top", lay, layout, {264, 90, 84, 20}},
        {"poz(2)", p->poz.member(2), "Bottom", lay, layout, {264, 114, 84, 20}},
        {"GroupBox13", p->GroupBox13, "Cuestrip", lay, layout, {16, 146, 103, 112}},
        {"qstrip(0)", p->qstrip.member(0), "None", lay, layout, {25, 170, 79, 20}},
        {"qstrip(1)", p->qstrip.member(1), "Bottom", lay, layout, {25, 191, 79, 20}},
        {"qstrip(2)", p->qstrip.member(2), "Bottom*2", lay, layout, {25, 215, 88, 20}},
        {"qstrip(3)", p->qstrip.member(3), "Right", lay, layout, {25, 237, 79, 20}},
        {"GroupBox14", p->GroupBox14, "Transport ", lay, layout, {130, 146, 112, 111}},
        {"tport(0)", p->tport.member(0), "None", lay, p->GroupBox14, {138, 175, 79, 20}},
        {"tport(1)", p->tport.member(1), "Motion", lay, p->GroupBox14, {138, 201, 79, 20}},
        {"tport(2)", p->tport.member(2), "Loop", lay, p->GroupBox14, {138, 225, 79, 20}},
        {"kdefalt", p->kdefalt, "Default", lay, layout, {350, 290, 60, 22}},
        {"GroupBox1", p->GroupBox1, "4% Pull ", film, filmspeed, {21, 47, 121, 91}},
        {"pull4(0)", p->pull4.member(0), "Off", film, p->GroupBox1, {42, 69, 83, 20}},
        {"pull4(1)", p->pull4.member(1), "-4.1667%", film, p->GroupBox1, {42, 89, 83, 20}},
        {"pull4(2)", p->pull4.member(2), "+4%", film, p->GroupBox1, {42, 109, 83, 20}},
        {"GroupBox2", p->GroupBox2, "0.1% Pull ", film, filmspeed, {161, 47, 121, 91}},
        {"pull1(0)", p->pull1.member(0), "Off", film, p->GroupBox2, {182, 69, 69, 20}},
        {"pull1(1)", p->pull1.member(1), "-0.1%", film, p->GroupBox2, {182, 89, 69, 20}},
        {"pull1(2)", p->pull1.member(2), "+0.1%", film, p->GroupBox2, {182, 109, 69, 20}},
        {"windspeed", p->windspeed, "Windspeed", film, filmspeed, {291, 47, 114, 148}},
        {"wind(0)", p->wind.member(0), "2x", film, p->windspeed, {303, 72, 84, 20}},
        {"wind(1)", p->wind.member(1), "4x", film, p->windspeed, {303, 96, 84, 20}},
        {"wind(2)", p->wind.member(2), "6x", film, p->windspeed, {303, 118, 84, 20}},
        {"wind(3)", p->wind.member(3), "8x", film, p->windspeed, {303, 141, 84, 20}},
        {"wind(4)", p->wind.member(4), "10x", film, p->windspeed, {303, 165, 84, 20}},
        {"GroupBox15", p->GroupBox15, "Video Offset", film, filmspeed, {21, 145, 121, 81}},
        {"pvoffset", p->pvoffset, "", film, p->GroupBox15, {31, 170, 101, 20}},
        {"pozrq", p->pozrq, "PozRq", film, p->GroupBox15, {31, 199, 100, 20}},
        {"portbox", p->portbox, "Port", setup, setuppage, {19, 49, 177, 122}},
        {"serialpopup", p->serialpopup, "", setup, p->portbox, {26, 73, 160, 20}},
        {"portrefresh", p->portrefresh, "refresh", setup, p->portbox, {26, 105, 60, 22}},
        {"portok", p->portok, "OK", setup, p->portbox, {26, 131, 60, 22}},
        {"serialprotocol(0)", p->serialprotocol.member(0), "Sony P2", setup, p->portbox, {96, 105, 90, 20}},
        {"serialprotocol(1)", p->serialprotocol.member(1), "VDCP", setup, p->portbox, {96, 131, 90, 20}},
        {"BevelButton1", p->BevelButton1, "Close", setup, setuppage, {16, 195, 60, 22}},
        {"BevelButton2", p->BevelButton2, "Flush", setup, setuppage, {106, 193, 60, 22}},
        {"BevelButton3", p->BevelButton3, "open", setup, setuppage, {16, 229, 60, 22}},
        {"Check", p->Check, "check\\", setup, setuppage, {106, 226, 90, 20}},
    };
    // Each control is checked for existence, caption, direct parent, place and tab. SCOPED_TRACE
    // names the row in any failure, so one wrong entry does not hide behind the others.
    for (const control& c : controls) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.widget, nullptr);
        EXPECT_EQ(captionof(c.widget), c.caption);
        EXPECT_EQ(c.widget->parentWidget(), c.container);
        EXPECT_EQ(onwindow(*p, c.widget), c.place);
        // Only the page whose index equals c.tab may contain the widget. For Close and Apply, tab
        // is -1, so none of the three pages may hold them.
        for (int tab = 0; tab < 3; ++tab)
            EXPECT_EQ(p->tabpan->page(tab)->isAncestorOf(c.widget), tab == c.tab);
    }

    // The array sizes fix how many stored values have a radio button. For example, qstrip's four
    // members cover only the values 0 to 3.
    EXPECT_EQ(p->scrn.count(), 3);
    EXPECT_EQ(p->qstrip.count(), 4);
    EXPECT_EQ(p->wind.count(), 5);
    EXPECT_EQ(p->serialprotocol.count(), 2);
    EXPECT_EQ(shown(p->pull4), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(shown(p->pull1), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(shown(p->wind), (std::vector<bool>{false, false, false, false, true})) << "\"10x\" turned \"6x\" off";
    // The Layout arrays and the protocol array start with no member on, so value() reads -1 until
    // showpref() fills them.
    for (radioarray* a : {&p->scrn, &p->layoutsize, &p->poz, &p->qstrip, &p->tport, &p->serialprotocol})
        EXPECT_EQ(a->value(), -1) << "laid out off";
    EXPECT_FALSE(p->pozrq->isChecked());
    EXPECT_FALSE(p->Check->isChecked());
    // The port list starts empty and editable. Because it is editable, its text can show something
    // even when it holds no rows.
    EXPECT_EQ(p->serialpopup->count(), 0) << "no rows until the list is built";
    EXPECT_TRUE(p->serialpopup->isEditable());

    // The offset rows run from +9 at index 0 down to -9 at index 18, so the row of an offset n is
    // 9 - n. An offset of -3 is row 12. The freshly made window points at row 9, "0".
    ASSERT_EQ(p->pvoffset->count(), 19);
    EXPECT_EQ(p->pvoffset->itemText(0), "+9 frms");
    EXPECT_EQ(p->pvoffset->itemText(8), "+1 frms");
    EXPECT_EQ(p->pvoffset->itemText(9), "0");
    EXPECT_EQ(p->pvoffset->itemText(10), "-1 frms");
    EXPECT_EQ(p->pvoffset->itemText(18), "-9 frms");
    EXPECT_EQ(p->pvoffset->currentIndex(), 9);
}

// Each array is a group of its own: the Layout arrays share the page,
// the others lie in group boxes, and none reaches into another.
TEST_F(Preferences, EachRadioArrayIsAnExclusiveGroupOfItsOwn)
{
    // Three screens enable all three scrn radios. With fewer screens, scrn(1) or scrn(2) could be
    // disabled and the click would not reach it.
    fakescreens three{{{{0, 0, 1440, 900}, {0, 22, 1440, 878}}, {{1440, 0, 800, 600}, {1440, 0, 800, 600}},
                       {{2240, 0, 800, 600}, {2240, 0, 800, 600}}}};
    auto p = showtab(preferences::layouttab);
    // The first five arrays lie on the Layout tab, the next three on Film Speed and the last on
    // Setup. The tab choice in the loop relies on that order.
    std::vector<radioarray*> arrays{&p->scrn,  &p->layoutsize, &p->poz,  &p->qstrip,
                                    &p->tport, &p->pull4,      &p->pull1, &p->wind, &p->serialprotocol};
    // Every array starts at member 0, so the move to member 1 shows up in each one.
    for (radioarray* a : arrays)
        a->turnon(0);
    for (size_t chosen = 0; chosen < arrays.size(); ++chosen) {
        SCOPED_TRACE("array " + std::to_string(chosen));
        // The clicked array's tab is brought to the front first, so its member is visible and can
        // take the mouse. Array 6, pull1, for example, selects the Film Speed tab.
        p->tabpan->setvalue(chosen < 5 ? preferences::layouttab : chosen < 8 ? preferences::filmspeedtab : preferences::setuptab);
        click(arrays[chosen]->member(1));
        // After round k, arrays 0 to k read 1 because each was clicked in its own round, and later
        // arrays still read 0. A click that also changed a neighbouring array would break this
        // split.
        for (size_t other = 0; other < arrays.size(); ++other)
            EXPECT_EQ(arrays[other]->value(), other <= chosen ? 1 : 0);
        // Only member 1 of the clicked array is on. For wind this is {false, true, false, false,
        // false}, so the group is exclusive within itself.
        std::vector<bool> expected(static_cast<size_t>(arrays[chosen]->count()), false);
        expected[1] = true;
        EXPECT_EQ(shown(*arrays[chosen]), expected);
    }
}

// --- making the window ---------------------------------------------------------

// Nothing is handed to the player or the engine, and nothing is stored,
// when the window is made: not the "10x" that the form turns on, not the
// pull-down "Off", not the protocol.
TEST_F(Preferences, MakingTheWindowRaisesNoHandler)
{
    // State is set up before the window exists: a stored wind speed, the Pozrq option, a port
    // name, and pull-down and protocol values held by the player and engine. The checks below then
    // show that making the window touches none of it.
    config::putconfig("windspeed", 3);
    config::putconfig("Pozrq", "true");
    config::putconfig("port02name", "/dev/nothing-here");
    rig.around.player.Event_Open();
    rig.around.player.setpull04(2);
    rig.around.player.setpull01(1);
    rig.around.engine.setprotocol(tckey::vdcp);
    // The baseline is taken after the setup's own writes, so only writes caused by making the
    // window are counted.
    rig.filewrites();

    auto p = rig.startup();
    EXPECT_EQ(shown(p->wind), (std::vector<bool>{false, false, false, false, true}));
    EXPECT_EQ(rig.filewrites(), 0);
    EXPECT_EQ(config::getint("windspeed"), 3);
    EXPECT_EQ(rig.around.player.windspeed(), 3);
    EXPECT_EQ(rig.around.player.pull04(), 2);
    EXPECT_EQ(rig.around.player.pull01(), 1);
    EXPECT_EQ(rig.around.engine.protocol, tckey::vdcp);
    EXPECT_FALSE(rig.around.engine.pozrqf) << "the stored option waits for the window to be shown";
    // All five pending Layout choices stay unset until showpref() fills them.
    for (int32_t pending : {p->pozindex, p->qstripindex, p->scrnindex, p->sizeindex, p->tportindex})
        EXPECT_EQ(pending, -1);
    EXPECT_TRUE(rig.messages.shown.empty());
    EXPECT_EQ(rig.around.updlayouts, 0);
}

// --- filling the controls ------------------------------------------------------

TEST_F(Preferences, ShowprefFillsEveryTabFromTheSettings)
{
    // The stored layout is shape 2, screen 0, size 2, position 1 and transport 2, which the checks
    // below read back from the radios and the pending choices.
    putlayout(2, 0, 2, 1, 2);
    config::putconfig("windspeed", 6);
    config::putconfig("voffset", -3);
    config::putconfig("Pozrq", "true");
    rig.around.player.Event_Open();
    auto p = preferences::touch();
    // The baseline is taken after touch(), so the final count covers only what showpref() writes.
    rig.filewrites();

    p->showpref();
    EXPECT_EQ(p->qstrip.value(), 2);
    EXPECT_EQ(p->scrn.value(), 0);
    EXPECT_EQ(p->layoutsize.value(), 2);
    EXPECT_EQ(p->poz.value(), 1);
    EXPECT_EQ(p->tport.value(), 2);
    EXPECT_EQ(p->qstripindex, 2) << "the pending choices are the ones shown";
    EXPECT_EQ(p->scrnindex, 0);
    EXPECT_EQ(p->sizeindex, 2);
    EXPECT_EQ(p->pozindex, 1);
    EXPECT_EQ(p->tportindex, 2);
    // The wind radio's index is the stored speed minus 2, so speed 6 turns on index 4.
    EXPECT_EQ(p->wind.value(), 4) << "\"windspeed\" 6 is \"10x\"";
    // The stored offset -3 selects row 9 - (-3) = 12.
    EXPECT_EQ(p->pvoffset->currentText(), "-3 frms");
    EXPECT_TRUE(p->pozrq->isChecked());
    EXPECT_TRUE(rig.around.engine.pozrqf) << "the stored option reaches the engine";
    // The protocol radio follows the engine's setting, not a stored key.
    EXPECT_EQ(p->serialprotocol.value(), 0) << "the engine's Sony 9-pin";
    EXPECT_EQ(p->serialpopup->currentText(), "none");
    EXPECT_EQ(rig.filewrites(), 0) << "filling stores nothing";
}

// A scrn radio is enabled only when the machine has at least that many screens. A fourth screen
// changes nothing, since there are only three radios.
TEST_F(Preferences, ScreenRadiosAreEnabledByTheNumberOfScreens)
{
    const screeninfo one{{0, 0, 1440, 900}, {0, 22, 1440, 878}};
    const screeninfo two{{1440, 0, 1280, 1024}, {1440, 0, 1280, 1024}};
    const screeninfo three{{2720, 0, 1920, 1080}, {2720, 0, 1920, 1080}};
    struct row {
        std::vector<screeninfo> machine;
        std::vector<bool> enabled;
    };
    const row rows[] = {
        {{one}, {true, false, false}},
        {{one, two}, {true, true, false}},
        {{one, two, three}, {true, true, true}},
        {{one, two, three, three}, {true, true, true}},
    };
    // Screen 2 is stored before the window exists. Every row therefore also checks that a disabled
    // radio still shows as on.
    config::putconfig("mainscreen", 2);
    auto p = preferences::touch();
    for (const row& r : rows) {
        SCOPED_TRACE(std::to_string(r.machine.size()) + " screens");
        fakescreens machine(r.machine);
        // The same window is filled again for each row, so the enabled state is worked out anew on
        // each showpref() from the screens present at that moment.
        p->showpref();
        std::vector<bool> enabled;
        for (int i = 0; i < 3; ++i)
            enabled.push_back(p->scrn.member(i)->isEnabled());
        EXPECT_EQ(enabled, r.enabled);
        EXPECT_EQ(p->scrn.value(), 2) << "a stored screen that is gone still shows";
    }
}

// The row of a stored "voffset": "+n frms" for an offset of n frames, the
// player adding it to the frame it reports; none beyond nine frames.
TEST(PreferencesFilled, VideoOffsetShowsTheStoredOffset)
{
    struct row {
        // nullopt means the key is left absent for that row.
        std::optional<int> stored;
        int index;
        const char* text;
    };
    // The stored offsets 10 and -250 lie beyond ±9, so no row is chosen: the index is -1 and the
    // text is empty.
    const row rows[] = {
        {9, 0, "+9 frms"},  {1, 8, "+1 frms"},   {0, 9, "0"},   {-1, 10, "-1 frms"},
        {-9, 18, "-9 frms"}, {std::nullopt, 10, "-1 frms"},    {10, -1, ""}, {-250, -1, ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.stored ? std::to_string(*r.stored) : "absent");
        // Each row makes its own rig, so a value stored for one row cannot carry into the next.
        settingsrig rig;
        if (r.stored)
            config::putconfig("voffset", *r.stored);
        rig.around.player.Event_Open();  // an absent offset is stored as -1
        auto p = preferences::touch();
        p->showpref();
        EXPECT_EQ(p->pvoffset->currentIndex(), r.index);
        EXPECT_EQ(p->pvoffset->currentText(), r.text);
    }
}

// --- the Layout tab --------------------------------------------------------------

// With every key present and in range, "Apply" writes back what it showed:
// the settings file is not rewritten, and the windows are laid out anew.
TEST_F(Preferences, ApplyWithoutTouchingAnythingRewritesNothing)
{
    // Every key is stored in range, so each group shows a radio and Apply writes back the very
    // values read. The file count stays at 0, while one layout pass still happens.
    putlayout(1, 0, 1, 2, 1);
    auto p = showtab(preferences::layouttab);
    rig.filewrites();
    click(p->Kapply);
    EXPECT_EQ(rig.filewrites(), 0);
    EXPECT_EQ(rig.around.updlayouts, 1);
    EXPECT_TRUE(p->isVisible()) << "\"Apply\" leaves the window shown";
}

// A click only changes the pending choice; "Close" on the Layout tab saves
// every group, lays the windows out and hides the window.
TEST_F(Preferences, CloseOnTheLayoutTabSavesAndAppliesTheChoices)
{
    // Three screens are needed so that scrn(2) is enabled and takes the click below.
    fakescreens three{{{{0, 0, 1440, 900}, {0, 22, 1440, 878}}, {{1440, 0, 800, 600}, {1440, 0, 800, 600}},
                       {{2240, 0, 800, 600}, {2240, 0, 800, 600}}}};
    putlayout(1, 0, 1, 2, 1);
    auto p = showtab(preferences::layouttab);
    rig.filewrites();
    click(p->qstrip.member(3));
    click(p->scrn.member(2));
    click(p->layoutsize.member(0));
    click(p->tport.member(0));
    click(p->poz.member(1));
    EXPECT_EQ(rig.filewrites(), 0) << "pending until applied";
    EXPECT_EQ(rig.around.updlayouts, 0);

    // Close saves the five pending choices, one key per group. For example, clicking qstrip(3)
    // stores cuetrip_shape 3, and clicking layoutsize(0) stores moviesize 0.
    click(p->kclose);
    EXPECT_EQ(config::getint("cuetrip_shape"), 3);
    EXPECT_EQ(config::getint("mainscreen"), 2);
    EXPECT_EQ(config::getint("moviesize"), 0);
    EXPECT_EQ(config::getint("Tportsize"), 0);
    EXPECT_EQ(config::getint("moviepoz"), 1);
    EXPECT_EQ(rig.around.updlayouts, 1);
    EXPECT_FALSE(p->isVisible());
    EXPECT_TRUE(preferences::exists()) << "hidden, not closed";
    EXPECT_EQ(p->qstrip.value(), 3) << "it keeps its controls";
}

// "Default" saves the pending choices first, whichever tab is in front
// afterwards, and leaves the placing to the shell.
TEST_F(Preferences, DefaultSavesTheChoicesThenPlacesTheWindows)
{
    // In range, so every group has a radio on and a pending choice to save.
    putlayout(1, 0, 1, 2, 1);
    auto p = showtab(preferences::layouttab);
    click(p->qstrip.member(2));
    click(p->kdefalt);
    // The shell receives one default-layout call, carrying 2, the qstrip choice clicked just
    // before. No layout update follows.
    EXPECT_EQ(rig.around.defaultlayouts, (std::vector<int32_t>{2})) << "saved before the windows are placed";
    EXPECT_EQ(rig.around.updlayouts, 0);
    EXPECT_EQ(p->qstrip.value(), 2) << "the choices are not reset";
    EXPECT_TRUE(p->isVisible());
}

// On the Film Speed and Setup tabs, Apply and Close leave the Layout settings alone. A qstrip
// choice made there stays pending and reaches no key.
TEST_F(Preferences, ApplyAndCloseOnTheOtherTabsSaveNothing)
{
    for (int tab : {preferences::filmspeedtab, preferences::setuptab}) {
        SCOPED_TRACE("tab " + std::to_string(tab));
        putlayout(1, 0, 1, 2, 1);
        // Close only hid the window in the previous round, so touch() in showtab hands back the
        // same window, and its tab is changed again.
        auto p = showtab(tab);
        p->qstrip.turnon(2);  // pending, and applied by nothing here
        rig.filewrites();
        click(p->Kapply);
        EXPECT_TRUE(p->isVisible());
        click(p->kclose);
        EXPECT_FALSE(p->isVisible());
        EXPECT_EQ(rig.filewrites(), 0);
        EXPECT_EQ(config::getint("cuetrip_shape"), 1);
        EXPECT_EQ(rig.around.updlayouts, 0);
    }
}

// A stored value without a radio button selects nothing, and a group that
// shows nothing keeps its stored value through "Apply"; the other groups
// are saved as shown.
TEST(PreferencesFilled, ValuesWithoutARadioButtonAreKeptThroughApply)
{
    // Each row gives a key, a value with no matching radio, and a member pointer to the group that
    // should then show nothing.
    struct row {
        const char* key;
        int stored;
        radioarray preferences::*group;
    };
    // Each value falls outside its group: shape 4 with radios 0 to 3, a negative transport, screen
    // 7 with three radios, and values far above any index.
    const row rows[] = {
        {"cuetrip_shape", 4, &preferences::qstrip}, {"Tportsize", 3, &preferences::tport},
        {"Tportsize", -5, &preferences::tport},     {"mainscreen", 7, &preferences::scrn},
        {"moviesize", 3, &preferences::layoutsize}, {"moviepoz", 1000000, &preferences::poz},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.key) + " " + std::to_string(r.stored));
        settingsrig rig;
        // In-range values for all five keys. The row's key is then overwritten with its
        // out-of-range value, while the other four keep a radio to save.
        const std::pair<const char*, int> others[] = {
            {"cuetrip_shape", 1}, {"mainscreen", 0}, {"moviesize", 1}, {"moviepoz", 2}, {"Tportsize", 1}};
        for (const auto& [key, value] : others)
            config::putconfig(key, value);
        config::putconfig(r.key, r.stored);
        auto p = preferences::touch();
        p->showpref();
        p->show();
        // The member pointer picks the group under test, so one loop checks all five groups.
        EXPECT_EQ(((*p).*(r.group)).value(), -1) << "nothing selected";
        click(p->Kapply);
        EXPECT_EQ(rig.around.updlayouts, 1);
        // Apply skips a group that shows nothing, so the out-of-range value stays stored instead
        // of becoming -1.
        EXPECT_EQ(config::getint(r.key), r.stored) << "the stored value stays";
        // The other four groups are saved as shown, which equals what was stored, so their keys
        // keep those values.
        for (const auto& [key, value] : others)
            if (std::string(key) != r.key) {
                EXPECT_EQ(config::getint(key), value) << key;
            }
    }
}

// A later showing with a value out of range leaves the group as it showed.
TEST_F(Preferences, AnOutOfRangeValueLeavesTheGroupAsItWas)
{
    // The window first shows shape 2. Storing 9 and filling again leaves both the radio and the
    // pending choice at 2, since 9 has no radio to turn on.
    putlayout(2, 0, 1, 2, 1);
    auto p = showtab(preferences::layouttab);
    config::putconfig("cuetrip_shape", 9);
    p->showpref();
    EXPECT_EQ(p->qstrip.value(), 2);
    EXPECT_EQ(p->qstripindex, 2);
}

// --- the Film Speed tab ---------------------------------------------------------

TEST_F(Preferences, WindRadiosHandThePlayerIndexPlusTwo)
{
    // Speed 6 is stored and taken up by the player, so "10x" starts on before the clicks.
    config::putconfig("windspeed", 6);
    rig.around.player.Event_Open();
    auto p = showtab(preferences::filmspeedtab);
    // Index plus two: "2x" at index 0 hands 2, and "10x" at index 4 hands 6. The player and the
    // stored key both receive that value.
    const std::pair<int, int> rows[] = {{0, 2}, {1, 3}, {2, 4}, {3, 5}, {4, 6}};
    for (const auto& [index, value] : rows) {
        SCOPED_TRACE(captionof(p->wind.member(index)));
        click(p->wind.member(index));
        EXPECT_EQ(p->wind.value(), index);
        EXPECT_EQ(rig.around.player.windspeed(), value);
        EXPECT_EQ(config::getint("windspeed"), value);
    }
    // The loop ended on index 4, so clicking "10x" again changes nothing and writes nothing.
    rig.filewrites();
    click(p->wind.member(4));
    EXPECT_EQ(rig.filewrites(), 0) << "the radio that is on already writes nothing";
}

// A stored speed of 1 or less, absent, or above 6 turns no radio on and
// hands the player nothing.
TEST(PreferencesFilled, StoredWindSpeedsWithoutARadioChangeNothing)
{
    // The values 1, 0 and -7 lie at or below 1, and 7 and 99 lie above 6. Together with an absent
    // key, none maps to a radio index between 0 and 4.
    for (std::optional<int> stored : std::initializer_list<std::optional<int>>{1, 0, -7, 7, 99, std::nullopt}) {
        SCOPED_TRACE(stored ? std::to_string(*stored) : "absent");
        settingsrig rig;
        if (stored)
            config::putconfig("windspeed", *stored);
        rig.around.player.Event_Open();
        const int32_t before = rig.around.player.windspeed();
        auto p = preferences::touch();
        p->showpref();
        EXPECT_EQ(p->wind.value(), 4) << "\"10x\" as made";
        EXPECT_EQ(rig.around.player.windspeed(), before);
        // After Event_Open, an absent key reads -1, and a present one is left as stored.
        EXPECT_EQ(config::getint("windspeed"), stored.value_or(-1));
    }
}

// The pull-down choices go to the player at once and are not stored; the
// window keeps showing them until it is closed by its close box.
TEST_F(Preferences, PullDownRadiosGoToThePlayerAndAreNotStored)
{
    // Each pull-down radio hands its own index to the player: pull4(1) gives pull04 1, and
    // pull1(2) gives pull01 2.
    auto p = showtab(preferences::filmspeedtab);
    rig.filewrites();
    click(p->pull4.member(1));
    click(p->pull1.member(2));
    EXPECT_EQ(rig.around.player.pull04(), 1);
    EXPECT_EQ(rig.around.player.pull01(), 2);
    click(p->pull4.member(2));
    EXPECT_EQ(rig.around.player.pull04(), 2);
    click(p->pull4.member(1));
    EXPECT_EQ(rig.filewrites(), 0);

    // Close only hides the window, so the next showtab returns the same window with the same
    // radios on.
    click(p->kclose);
    p = showtab(preferences::filmspeedtab);
    EXPECT_EQ(p->pull4.value(), 1) << "\"-4.1667%\" still shows";
    EXPECT_EQ(p->pull1.value(), 2);

    // close() ends the window. Posted events are then handled before touch() runs again, so that
    // touch() makes a new window.
    p->close();
    QCoreApplication::sendPostedEvents();
    p = showtab(preferences::filmspeedtab);
    EXPECT_EQ(p->pull4.value(), 0) << "a new window shows \"Off\"";
    EXPECT_EQ(p->pull1.value(), 0);
    EXPECT_EQ(rig.around.player.pull04(), 1) << "while the player keeps its choice";
    EXPECT_EQ(rig.around.player.pull01(), 2);
}

TEST_F(Preferences, PozRqGoesToTheEngineWhichStoresIt)
{
    // Each click toggles the engine's flag. The engine then stores "true" or "false" under Pozrq,
    // as the reads after each click show.
    auto p = showtab(preferences::filmspeedtab);
    EXPECT_FALSE(rig.around.engine.pozrqf);
    click(p->pozrq);
    EXPECT_TRUE(rig.around.engine.pozrqf);
    EXPECT_EQ(config::getstring("Pozrq"), "true");
    click(p->pozrq);
    EXPECT_FALSE(rig.around.engine.pozrqf);
    EXPECT_EQ(config::getstring("Pozrq"), "false");
}

TEST_F(Preferences, ChoosingAVideoOffsetRowChangesNothing)
{
    // Offset 2 is stored and loaded by the player, so its row is 7 before the change.
    config::putconfig("voffset", 2);
    rig.around.player.Event_Open();
    auto p = showtab(preferences::filmspeedtab);
    rig.filewrites();
    // setCurrentIndex does not emit activated, since Qt emits that signal only for a user's
    // choice. The test therefore emits it by hand, and neither the file nor the player changes.
    p->pvoffset->setCurrentIndex(0);
    p->pvoffset->activated(0);
    EXPECT_EQ(rig.filewrites(), 0);
    EXPECT_EQ(rig.around.player.voffset(), 2);
}

// --- the window ------------------------------------------------------------------

TEST_F(Preferences, CloseButtonEndsTheModalShowing)
{
    auto p = preferences::touch();
    p->showpref();
    // The modal loop is entered on the Setup tab, which shows that Close ends it on a tab other
    // than Layout.
    p->tabpan->setvalue(preferences::setuptab);
    // The zero-delay timer fires only once ShowModal's loop processes events, so the click happens
    // inside the modal showing. The lambda holds its own shared pointer to the window.
    QTimer::singleShot(0, p.get(), [p] { click(p->kclose); });
    p->ShowModal();  // returns once "Close" hid it
    EXPECT_FALSE(p->isVisible());
    EXPECT_TRUE(preferences::exists());
}

// Every move stores left and top under "pref"; a new window, also in a new
// run, opens there, and opening there stores nothing.
TEST_F(Preferences, PlaceIsKeptUnderPref)
{
    auto p = preferences::touch();
    // setleft and settop each store their coordinate at once under pref_left and pref_top.
    p->setleft(140);
    p->settop(120);
    EXPECT_EQ(config::getint("pref_left"), 140);
    EXPECT_EQ(config::getint("pref_top"), 120);
    p->close();
    QCoreApplication::sendPostedEvents();
    // The settings are restarted and the write count is reset, so the new window must find its
    // place in the stored keys, and any write made while opening it would be counted.
    rig.settings.restart();
    rig.filewrites();
    auto again = preferences::touch();
    EXPECT_NE(again, p);
    EXPECT_EQ(again->left(), 140);
    EXPECT_EQ(again->top(), 120);
    EXPECT_EQ(rig.filewrites(), 0);
}

// The close box ends the window: the next touch makes a new one, with its
// pending choices unset until it is filled again.
TEST_F(Preferences, CloseBoxEndsTheWindowAndTheNextTouchMakesANewOne)
{
    putlayout(1, 0, 1, 2, 1);
    // The window shows the stored shape 1, and the click on qstrip(3) stays pending, never saved.
    auto old = showtab(preferences::layouttab);
    click(old->qstrip.member(3));
    // close() ends the window outright, unlike Close, which only hides it, so exists() turns
    // false.
    old->close();
    EXPECT_FALSE(preferences::exists());
    auto fresh = preferences::touch();
    EXPECT_NE(fresh, old);
    EXPECT_FALSE(fresh->isVisible());
    // The new window's pending choice and radios are unset until it is filled.
    EXPECT_EQ(fresh->qstripindex, -1);
    EXPECT_EQ(fresh->qstrip.value(), -1);
    fresh->showpref();
    // Filling shows the stored 1, not the 3 clicked in the old window, because that choice was
    // never saved.
    EXPECT_EQ(fresh->qstrip.value(), 1);
}

}  // namespace
}  // namespace vidrex
