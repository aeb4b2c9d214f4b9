// The window itself: its form, its opening and place, the filling of its
// controls from the settings, and "Apply" and "Close".
#include "settings/preferences.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>

#include "common/config.h"
#include "platform/fonts.h"
#include "platform/screens.h"
#include "settings/settingsneighbours.h"

namespace vidrex {

namespace {

constexpr const char* placekey = "pref";  // base name of the stored place
constexpr int formwidth = 456;
constexpr int formheight = 371;

}  // namespace

preferences::preferences()
{
    // The menu bar is attached before the frame and size are set.
    settingswindows::neighbours().setmenubar(*this);
    setframe(windowframe::globalfloating, {.close = true, .minimise = true, .zoom = false});
    settitle("Preferences");
    setwidth(formwidth);
    setheight(formheight);
    setresizable(false);
    setvisibleoncreate(false);
    setFont(uifont("System", systemtextsize));
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    // The page order here is what layouttab, filmspeedtab and setuptab index.
    tabpan = new tabpanel(controlarea(), {3, 6, 429, 319}, {"Layout", "Film Speed", "Setup"});
    kclose = new bevelbutton(controlarea(), "Close", 361, 337, 60, 22);
    Kapply = new bevelbutton(controlarea(), "Apply", 276, 337, 60, 22);
    makelayouttab(tabpan->page(layouttab));
    makefilmspeedtab(tabpan->page(filmspeedtab));
    makesetuptab(tabpan->page(setuptab));
    // Only now: the layout values set above raise nothing.
    bindhandlers();
}

QRect preferences::at(QWidget* container, const QRect& onwindow)
{
    // Moves a window-coordinate rectangle into the container's own coordinates: with the container
    // at (20, 40) in the control area, {24, 68} becomes {4, 28}. The container must lie inside
    // controlarea for mapTo to work.
    return onwindow.translated(-container->mapTo(controlarea(), QPoint(0, 0)));
}

QGroupBox* preferences::groupbox(QWidget* container, const char* caption, const QRect& onwindow)
{
    auto* g = new QGroupBox(caption, container);
    g->setGeometry(at(container, onwindow));
    return g;
}

QCheckBox* preferences::checkbox(QWidget* container, const char* caption, const QRect& onwindow)
{
    auto* c = new QCheckBox(caption, container);
    c->setGeometry(at(container, onwindow));
    return c;
}

bevelbutton* preferences::button(QWidget* container, const char* caption, const QRect& onwindow)
{
    const QRect r = at(container, onwindow);
    return new bevelbutton(container, caption, r.x(), r.y(), r.width(), r.height());
}

// Members are made in index order, each with its layout value.
void preferences::radios(radioarray& a, QWidget* container, std::initializer_list<radioplace> members)
{
    // Buttons are added in list order, so each one's index is its place in the list, and `on`
    // gives its starting state.
    for (const radioplace& m : members)
        a.add(container, m.caption, at(container, m.onwindow), m.on);
}

// The radio buttons of these groups lie on the page itself, over their
// group boxes; the Transport radios lie inside theirs.
void preferences::makelayouttab(QWidget* page)
{
    scrnb = groupbox(page, "Screen", {16, 45, 103, 93});
    radios(scrn, page, {{"Main", {24, 68, 86, 13}}, {"Screen 1", {24, 91, 86, 13}}, {"Screen 2", {24, 114, 86, 13}}});
    sizebox = groupbox(page, "size", {131, 45, 112, 100});
    radios(layoutsize, page,
           {{"Recorded", {140, 69, 80, 20}}, {"Retain Ratio", {140, 91, 100, 20}}, {"Fill Screen", {140, 114, 92, 20}}});
    pozbox = groupbox(page, "Position", {255, 45, 101, 100});
    radios(poz, page, {{"Middle", {264, 68, 84, 20}}, {"Top", {264, 90, 84, 20}}, {"Bottom", {264, 114, 84, 20}}});
    GroupBox13 = groupbox(page, "Cuestrip", {16, 146, 103, 112});
    radios(qstrip, page,
           {{"None", {25, 170, 79, 20}}, {"Bottom", {25, 191, 79, 20}}, {"Bottom*2", {25, 215, 88, 20}},
            {"Right", {25, 237, 79, 20}}});
    GroupBox14 = groupbox(page, "Transport ", {130, 146, 112, 111});
    // Unlike the other Layout groups, these buttons are children of their group box, so at
    // subtracts the box's offset.
    radios(tport, GroupBox14,
           {{"None", {138, 175, 79, 20}}, {"Motion", {138, 201, 79, 20}}, {"Loop", {138, 225, 79, 20}}});
    kdefalt = button(page, "Default", {350, 290, 60, 22});
}

void preferences::makefilmspeedtab(QWidget* page)
{
    GroupBox1 = groupbox(page, "4% Pull ", {21, 47, 121, 91});
    // "Off" starts on in both pull groups.
    radios(pull4, GroupBox1,
           {{"Off", {42, 69, 83, 20}, true}, {"-4.1667%", {42, 89, 83, 20}}, {"+4%", {42, 109, 83, 20}}});
    GroupBox2 = groupbox(page, "0.1% Pull ", {161, 47, 121, 91});
    radios(pull1, GroupBox2,
           {{"Off", {182, 69, 69, 20}, true}, {"-0.1%", {182, 89, 69, 20}}, {"+0.1%", {182, 109, 69, 20}}});
    // "6x" and "10x" are both laid out on; set in index order, "10x" stays.
    windspeed = groupbox(page, "Windspeed", {291, 47, 114, 148});
    radios(wind, windspeed,
           {{"2x", {303, 72, 84, 20}}, {"4x", {303, 96, 84, 20}}, {"6x", {303, 118, 84, 20}, true},
            {"8x", {303, 141, 84, 20}}, {"10x", {303, 165, 84, 20}, true}});
    GroupBox15 = groupbox(page, "Video Offset", {21, 145, 121, 81});
    pvoffset = new QComboBox(GroupBox15);
    pvoffset->setGeometry(at(GroupBox15, {31, 170, 101, 20}));
    // Counting from +9 down to -9 gives 19 rows, with "%+d" putting an explicit sign on each
    // nonzero count, as in "+3 frms".
    for (int32_t frames = maxoffset; frames >= -maxoffset; --frames)
        pvoffset->addItem(frames == 0 ? QString("0") : QString::asprintf("%+d frms", frames));
    // Starts on the row offsetrow gives for an offset of 0.
    pvoffset->setCurrentIndex(offsetrow(0));
    pozrq = checkbox(GroupBox15, "PozRq", {31, 199, 100, 20});
}

void preferences::makesetuptab(QWidget* page)
{
    portbox = groupbox(page, "Port", {19, 49, 177, 122});
    serialpopup = new QComboBox(portbox);
    serialpopup->setEditable(true);
    // A typed text chooses no row and never becomes one.
    serialpopup->setInsertPolicy(QComboBox::NoInsert);
    serialpopup->setGeometry(at(portbox, {26, 73, 160, 20}));
    portrefresh = button(portbox, "refresh", {26, 105, 60, 22});
    portok = button(portbox, "OK", {26, 131, 60, 22});
    radios(serialprotocol, portbox, {{"Sony P2", {96, 105, 90, 20}}, {"VDCP", {96, 131, 90, 20}}});
    BevelButton1 = button(page, "Close", {16, 195, 60, 22});
    BevelButton2 = button(page, "Flush", {106, 193, 60, 22});
    BevelButton3 = button(page, "open", {16, 229, 60, 22});
    Check = checkbox(page, "check\\", {106, 226, 90, 20});
}

void preferences::bindhandlers()
{
    // Each handler calls the matching _Action member. Because binding happens after all three tabs
    // are built, none of the starting values set above ran one.
    kclose->Action = [this] { kclose_Action(); };
    Kapply->Action = [this] { Kapply_Action(); };
    scrn.Action = [this](int i) { scrn_Action(i); };
    layoutsize.Action = [this](int i) { layoutsize_Action(i); };
    poz.Action = [this](int i) { poz_Action(i); };
    qstrip.Action = [this](int i) { qstrip_Action(i); };
    tport.Action = [this](int i) { tport_Action(i); };
    kdefalt->Action = [this] { kdefalt_Action(); };
    pull4.Action = [this](int i) { pull4_Action(i); };
    pull1.Action = [this](int i) { pull1_Action(i); };
    wind.Action = [this](int i) { wind_Action(i); };
    // The toggled signal fires for setChecked from code as well as for a click, so getlayout
    // reaches the engine through this too.
    connect(pozrq, &QCheckBox::toggled, this, [this] { pozrq_Action(); });
    portrefresh->Action = [this] { portrefresh_Action(); };
    portok->Action = [this] { portok_Action(); };
    serialprotocol.Action = [this](int i) { serialprotocol_Action(i); };
    BevelButton1->Action = [this] { BevelButton1_Action(); };
    BevelButton2->Action = [this] { BevelButton2_Action(); };
    BevelButton3->Action = [this] { BevelButton3_Action(); };
}

void preferences::Event_Open()
{
    // The stored place is restored before the configured port is opened.
    config::getwindowpoz(*this, placekey);
    enableport();
}

void preferences::Event_Moved()
{
    // Every move stores the place again, so the next window opens where this one was left.
    config::putwindowpoz(*this, placekey);
}

void preferences::showpref()
{
    // The port list is rebuilt before serialname2num looks up the configured name in it, and the
    // Layout controls are set last.
    refreshportlist();
    serialname2num();
    getlayout();
}

// Each control set here raises its handler when its value changes: the
// Layout radios take the shown choices as pending, "PozRq" reaches the
// engine, a wind radio hands the player what it holds. A stored value
// without a control leaves its group as it was.
void preferences::getlayout()
{
    qstrip.turnon(config::getint0("cuetrip_shape"));
    pvoffset->setCurrentIndex(offsetrow(config::getint("voffset")));
    pozrq->setChecked(config::getbool("pozrq"));
    const size_t screencount = screens().size();
    // The second and third screen buttons are enabled only when that many screens exist; this
    // happens before scrn.turnon picks a button.
    scrn.member(1)->setEnabled(screencount >= 2);
    scrn.member(2)->setEnabled(screencount >= 3);
    const int32_t w = config::getint("windspeed");
    // A stored speed s turns on button s-2, so 3 picks "4x". A value of 1 or less, a missing one
    // included, leaves the group as it is.
    if (w > 1)
        wind.turnon(w - 2);
    scrn.turnon(config::getint0("mainscreen"));
    layoutsize.turnon(config::getint0("moviesize"));
    poz.turnon(config::getint0("moviepoz"));
    tport.turnon(config::getint0("Tportsize"));
    // Setting the protocol buttons hands the protocol to the engine as well.
    displayprotocol(settingswindows::neighbours().protocol());
}

void preferences::apply1()
{
    // Only the Layout tab's choices wait for Apply; the other tabs act as soon as a control
    // changes.
    if (tabpan->value() != layouttab)
        return;
    savelayout();
    // The layout is applied after saving, so it works from the settings just written.
    settingswindows::neighbours().updlayout();
}

void preferences::Kapply_Action()
{
    apply1();
}

// Hiding ends the modal showing; the window stays, as it is.
void preferences::kclose_Action()
{
    // Close applies exactly as Apply does before it hides the window.
    apply1();
    hide();
}

}  // namespace vidrex
