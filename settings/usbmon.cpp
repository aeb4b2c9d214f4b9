#include "settings/usbmon.h"

#include "common/commandcodes.h"
#include "platform/fonts.h"
#include "settings/settingsneighbours.h"

namespace vidrex {

namespace {

constexpr int formwidth = 841;
constexpr int formheight = 227;

// The status boxes name bits of the Sony status bytes; nothing sets them.
constexpr std::array<const char*, 16> statuscaptions = {
    "nlockplayb", "Gotobit", "Slowbit", "Fastbit", "Stopbit",   "Playbit", "Recbit",   "Servolock",
    "Shuttlebit", "Jogbit",  "Varbit",  "Revbit",  "Stillbit", "Cuedbit", "Inbit",    "Outbit",
};
constexpr int statuspitch = 16;

QLabel* label(QWidget* parent, const char* text, const QRect& place)
{
    auto* l = new QLabel(text, parent);
    l->setGeometry(place);
    return l;
}

QSlider* slider(QWidget* parent, const QRect& place, int minimum, int maximum, int value, int pagestep, bool live)
{
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setGeometry(place);
    s->setRange(minimum, maximum);
    s->setValue(value);
    s->setSingleStep(1);
    s->setPageStep(pagestep);
    s->setTracking(live);
    s->setFocusPolicy(Qt::NoFocus);
    return s;
}

}  // namespace

usbmon::usbmon()
{
    settingswindows::neighbours().setmenubar(*this);
    setframe(windowframe::globalfloating, {.close = true, .minimise = true, .zoom = false});
    settitle("USB Monitor");
    setwidth(formwidth);
    setheight(formheight);
    setresizable(false);
    // Made hidden: its opening hides it anyway, and it never flashes up.
    setvisibleoncreate(false);
    setFont(uifont("System", systemtextsize));
    QWidget* area = controlarea();

    for (dkkey* k : {&xpoz, &xtally, &ksync})
        k->applylayoutvalues();
    Khide = new bevelbutton(area, "Hide", 10, 16, 40, 22);
    xpozplace = std::make_unique<canvas>(area, xpoz, 73, 14, 112, 30);
    xtallyplace = std::make_unique<canvas>(area, xtally, 207, 14, 41, 30);
    poz90 = label(area, "poz90", {260, 14, 270, 20});
    StaticText1 = label(area, "Cmd Out", {260, 36, 100, 20});
    StaticText2 = label(area, "Cmd In", {546, 36, 100, 20});
    outMon = new trafficlist(area, keptrows);
    outMon->setGeometry(260, 56, 274, 105);
    inMon = new trafficlist(area, keptrows);
    inMon->setGeometry(542, 56, 274, 105);
    GroupBox1 = new QGroupBox("S9Status", area);
    GroupBox1->setGeometry(20, 56, 111, 151);
    GroupBox2 = new QGroupBox("S9Stat2", area);
    GroupBox2->setGeometry(137, 57, 111, 151);
    for (size_t i = 0; i < status.size(); ++i) {
        QGroupBox* column = i < 8 ? GroupBox1 : GroupBox2;
        status[i] = new QCheckBox(statuscaptions[i], column);
        status[i]->setGeometry(10, 20 + statuspitch * static_cast<int>(i % 8), 89, 10);
    }
    GroupBox1->setEnabled(false);
    GroupBox2->setEnabled(false);
    ErrO = label(area, "ErrO", {260, 173, 87, 20});
    ErrD = label(area, "ErrD", {365, 173, 87, 20});
    nominal = new bevelbutton(area, "Nominal", 399, 173, 59, 22);
    kclear = new bevelbutton(area, "Clear", 470, 173, 60, 22);
    speed = label(area, "Untitled", {554, 183, 100, 20});
    ksyncplace = std::make_unique<canvas>(area, ksync, 671, 184, 58, 23);
    phase = label(area, "Untitled", {741, 184, 51, 20});
    Slider1 = slider(area, {272, 196, 100, 16}, 63000, 70000, nominalrate, 1, true);
    km1 = new bevelbutton(area, "-1%", 384, 196, 45, 22);
    kp1 = new bevelbutton(area, "+1%", 432, 196, 45, 22);
    Slider2 = slider(area, {526, 207, 100, 16}, 5, 20, 5, 20, false);

    // Bound after the sliders have their layout values: making the window
    // sets no rate and no mshut.
    Khide->Action = [this] { Khide_Action(); };
    xpoz.MouseDown = [this](int x, int y) { return xpoz_MouseDown(x, y); };
    ksync.MouseDown = [this](int x, int y) { return ksync_MouseDown(x, y); };
    nominal->Action = [this] { nominal_Action(); };
    kclear->Action = [this] { kclear_Action(); };
    km1->Action = [this] { km1_Action(); };
    kp1->Action = [this] { kp1_Action(); };
    connect(Slider1, &QSlider::valueChanged, this, [this] { Slider1_ValueChanged(); });
    connect(Slider2, &QSlider::valueChanged, this, [this] { Slider2_ValueChanged(); });
}

void usbmon::Event_Open()
{
    ksync.setcaption("Sync");
    setvisible(false);
}

void usbmon::setvisible(bool b)
{
    setVisible(b);
    fvisible = b;
}

void usbmon::insertrow(monitorlist list, const std::string& line)
{
    (list == monitorlist::cmdin ? inMon : outMon)->insertnewest(line);
}

// The rate goes to the movie directly, past the player's command entry:
// the player's state and what the engine reports stay as they were, and the
// player's next motion command sets the rate anew. Only a playing movie
// takes it: a stopped, winding or jogging one would be set moving at about
// normal speed behind the player's back.
void usbmon::Slider1_ValueChanged()
{
    settingsplayer& player = settingswindows::neighbours().dkplayer();
    if (!player.hasmovie())
        return;
    const int32_t rate = Slider1->value();
    if (player.qttally() == cmd::play)
        player.setmovierate(rate);
    speed->setText(QString::number(static_cast<double>(rate) / nominalrate));
}

void usbmon::trimto(int32_t rate)
{
    if (Slider1->value() == rate)
        Slider1_ValueChanged();
    else
        Slider1->setValue(rate);
}

void usbmon::nominal_Action()
{
    trimto(nominalrate);
}

void usbmon::km1_Action()
{
    trimto(minus1rate);
}

void usbmon::kp1_Action()
{
    trimto(plus1rate);
}

void usbmon::Slider2_ValueChanged()
{
    settingswindows::neighbours().dkplayer().setmshut(Slider2->value());
}

// The player ignores it while no movie is open.
bool usbmon::xpoz_MouseDown(int, int)
{
    settingswindows::neighbours().dkplayer().qtcmdtc(cmd::setout, 0);
    return false;
}

bool usbmon::ksync_MouseDown(int, int)
{
    ksync.setlit(!ksync.lit);
    return false;
}

void usbmon::kclear_Action()
{
    inMon->deleteallrows();
    outMon->deleteallrows();
}

void usbmon::Khide_Action()
{
    setvisible(false);
}

}  // namespace vidrex
