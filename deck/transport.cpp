#include "deck/transport.h"

#include <QPalette>
#include <QPoint>

#include "common/commandcodes.h"
#include "common/config.h"
#include "common/dkutil.h"
#include "controls/keybd.h"
#include "platform/color.h"

namespace vidrex {

namespace {

constexpr color background = 0x00FFFF;
constexpr const char* unsetpoint = "--:--:--:--";
constexpr const char* placekey = "transport";  // base name of the stored position

// The transport keys as the layout creates them: the command code each
// stands for, and its place. The opening places keys 0 to 13, 16 and 17
// anew from where the displays stand.
struct keylayout {
    int32_t code;
    int left, top, width, height;
};
constexpr std::array<keylayout, Transport::keycount> keys = {{
    {cmd::start, 4, 45, 32, 24},             // 0 "||<"
    {cmd::tensecondsback, 41, 45, 32, 24},   // 1 "<10"
    {cmd::gotokeypad, 78, 45, 32, 24},       // 2 "Goto"
    {cmd::tensecondson, 115, 45, 32, 24},    // 3 "10>"
    {cmd::end, 152, 45, 32, 24},             // 4 ">||"
    {cmd::rewind, 4, 74, 32, 24},            // 5 "<<"
    {cmd::reverseplay, 41, 74, 32, 24},      // 6 "<"
    {cmd::stop, 78, 74, 32, 24},             // 7 "[]"
    {cmd::play, 115, 74, 32, 24},            // 8 ">"
    {cmd::fastforward, 152, 74, 32, 24},     // 9 ">>"
    {cmd::rehearse, 208, 75, 32, 24},        // 10 "Rhs"
    {cmd::autoedit, 250, 75, 32, 24},        // 11 "Auto"
    {cmd::up, 288, 75, 32, 24},              // 12 "^"
    {cmd::down, 325, 75, 32, 24},            // 13 "v"
    {cmd::none, 369, 15, 32, 24},            // 14 "???"
    {cmd::none, 381, 46, 32, 24},            // 15 "???"
    {cmd::locateout, 208, 40, 32, 24},       // 16 ">|", beside the out point
    {cmd::locatein, 208, 5, 32, 24},         // 17 "|<", beside the in point
    {cmd::framebackward, 4, 4, 20, 35},      // 18 "-", left of the position
    {cmd::frameforward, 162, 4, 20, 35},     // 19 "+", right of the position
}};

// The motion keys, two rows of five.
constexpr int rowlength = 5;
constexpr int keywidth = 32;
constexpr int keyheight = 24;
constexpr int keygap = 5;
constexpr int keypitch = keywidth + keygap;
constexpr int firstcolumn = 4;
// Below the position display: the first row after a gap of 6, the second
// 11 below the first.
constexpr int firstrowgap = 6;
constexpr int secondrowgap = firstrowgap + keyheight + 5;
// "Auto" stands 10 right of "Rhs".
constexpr int rhstoauto = keywidth + 10;
// The window ends 10 + a key height below the out point.
constexpr int windowfoot = 10 + keyheight;
// The keys that follow the player's state; 15 to 19 are never relit.
constexpr int lastlitkey = 14;
// Where the in-point keypad opens, from the mouse.
constexpr int keypadoffset = 20;

// Edit preset sense: no edit preset bit is ever set.
constexpr uint8_t presetreply = 0x70;
constexpr uint8_t presetsense = 0x30;

// A handler that waits in the keypad lets the event loop run, and the window
// may close meanwhile. Held by this, the call still returns through the
// window, and a window closed meanwhile goes at the event loop's next turn,
// never inside its own handler.
class heldwindow {
public:
    explicit heldwindow(window& w) : held(w.shared_from_this()) {}
    ~heldwindow()
    {
        if (held->isclosed())
            releaselater(std::move(held));
    }
    heldwindow(const heldwindow&) = delete;
    heldwindow& operator=(const heldwindow&) = delete;

private:
    std::shared_ptr<window> held;
};

class noneighbours : public transportneighbours {
public:
    transportplayer* player() override { return nullptr; }
    void xpoll() override {}
    void savetcfile() override {}
    bool monitorshown() override { return false; }
    void insertmonitorrow(monitorlist, const std::string&) override {}
    void setmenubar(window&) override {}
    void quit() override {}
};

transportneighbours* installed = nullptr;

}  // namespace

void Transport::setneighbours(transportneighbours* n)
{
    installed = n;
}

transportneighbours& Transport::neighbours()
{
    static noneighbours none;
    return installed ? *installed : none;
}

transportplayer* Transport::player()
{
    return neighbours().player();
}

// The layout: the menu bar first, then the window, then the controls in
// their order of creation (later ones lie on top).
Transport::Transport()
{
    neighbours().setmenubar(*this);
    setframe(windowframe::floating, {.close = true, .minimise = true, .zoom = false});
    settitle("Transport");
    resize(488, 122);
    setresizable(false);
    QPalette p = palette();
    p.setColor(QPalette::Window, qcolor(background));
    setPalette(p);
    setAutoFillBackground(true);
    // The opening shows or hides the window by "Tportsize".
    setvisibleoncreate(false);

    for (dkkey* k : displays())
        k->applylayoutvalues();
    for (dkkey& k : key1)
        k.applylayoutvalues();

    auto makekey = [this](int i) {
        const keylayout& l = keys[static_cast<size_t>(i)];
        key1place[static_cast<size_t>(i)] = std::make_unique<canvas>(
            controlarea(), key1[static_cast<size_t>(i)], l.left, l.top, l.width, l.height);
        key1[static_cast<size_t>(i)].MouseDown = [this, i](int x, int y) { return key1_MouseDown(i, x, y); };
    };
    tinplace = std::make_unique<canvas>(controlarea(), tin, 245, 5, 112, 30);
    toutplace = std::make_unique<canvas>(controlarea(), tout, 245, 40, 112, 30);
    for (int i = 0; i <= 13; ++i)
        makekey(i);
    for (int i = 16; i <= 19; ++i)
        makekey(i);
    tpozplace = std::make_unique<canvas>(controlarea(), tpoz, 33, 6, 126, 33);
    makekey(14);
    makekey(15);

    tin.MouseDown = [this](int x, int y) { return tin_MouseDown(x, y); };
    tout.MouseDown = [this](int x, int y) { return tout_MouseDown(x, y); };
    tpoz.cmdin = [this](int32_t code) { tpoz_cmdin(code); };
    tpoz.txout = [this](const std::string& bytes) { tpoz_txout(bytes); };
    tpoz.MouseDown = [this](int x, int y) { return tpoz_MouseDown(x, y); };
    tpoz.viewin = [this](const std::string& line) { tpoz_viewin(line); };
    tpoz.viewout = [this](const std::string& line) { tpoz_viewout(line); };
    tpoz.goframes = [this](uint32_t frame) { tpoz_goframes(frame); };
    tpoz.cmdspd = [this](int32_t code, int32_t speed) { tpoz_cmdspd(code, speed); };
    tpoz.getrectally = [this](uint8_t databyte) { return tpoz_getrectally(databyte); };
    tpoz.xpoll = [this] { tpoz_xpoll(); };
}

// However the window goes, no byte reaches the engine once the port is
// closed.
Transport::~Transport()
{
    closeserial();
}

// Runs after each drawn key's own opening has sized its text.
void Transport::Event_Open()
{
    config::getwindowpoz(*this, placekey);
    initport();
    serialthread1.Run();
    for (size_t i = 0; i < key1.size(); ++i)
        key1[i].Tag = keys[i].code;
    // Captions; this also lights "[]" and gives "Auto" its red.
    for (dkkey& k : key1)
        k.tag2caption();
    placekeys();
    setheight(toutplace->y() + toutplace->height() + windowfoot);
    // Set without a redraw; lighting them draws them.
    for (dkkey* k : displays())
        k->caption = unsetpoint;
    for (dkkey* k : displays())
        k->setlit(true);
    updtportsize();
}

void Transport::placekeys()
{
    for (int i = 0; i <= 17; ++i) {
        canvas& c = key1canvas(i);
        c.resize(keywidth, c.height());
        key1[static_cast<size_t>(i)].setheight(keyheight);
    }
    const int belowposition = tpozplace->y() + tpozplace->height();
    for (int i = 0; i < rowlength; ++i) {
        key1canvas(i).move(firstcolumn + keypitch * i, belowposition + firstrowgap);
        key1canvas(i + rowlength).move(firstcolumn + keypitch * i, belowposition + secondrowgap);
    }
    const int belowout = toutplace->y() + toutplace->height() + keygap;
    for (int i = 10; i <= 13; ++i)
        key1canvas(i).move(key1canvas(i).x(), belowout);

    canvas& up = key1canvas(12);
    canvas& down = key1canvas(13);
    canvas& rhs = key1canvas(10);
    canvas& autokey = key1canvas(11);
    canvas& toin = key1canvas(17);
    canvas& toout = key1canvas(16);
    down.move(tinplace->x() + tinplace->width() - keywidth, down.y());
    up.move(down.x() - keypitch, up.y());
    toout.move(tinplace->x() - toout.width() - keygap, toutplace->y());
    toin.move(toutplace->x() - toin.width() - keygap, tinplace->y());
    rhs.move(toout.x(), rhs.y());
    autokey.move(rhs.x() + rhstoauto, autokey.y());
}

void Transport::Event_Moved()
{
    config::putwindowpoz(*this, placekey);
}

void Transport::Event_Close()
{
    neighbours().quit();
}

// --- the player's state ------------------------------------------------------

void Transport::settally(int32_t state)
{
    tpoz.settally(state);
    if (state == tally)
        return;
    tally = state;
    updtally();
}

void Transport::updtally()
{
    transportplayer* p = player();
    const int32_t automode = p ? p->automode() : 0;
    for (int i = 0; i <= lastlitkey; ++i) {
        dkkey& k = key1[static_cast<size_t>(i)];
        switch (k.Tag) {
        case cmd::play:
            k.setlit(tally == cmd::play || tally == cmd::varispeed);
            break;
        case cmd::reverseplay:  // reported as variable speed
            k.setlit(tally == cmd::varispeed);
            break;
        case cmd::rehearse:
            k.setlit(automode == 1);
            break;
        case cmd::autoedit:
            k.setlit(automode == 2);
            break;
        default:
            // The motion keys light for the state of their own code.
            if (k.Tag <= cmd::varispeed)
                k.setlit(tally == k.Tag);
            break;
        }
    }
    if (p) {
        tin.setcaption(p->getin());
        tout.setcaption(p->getout());
    }
}

void Transport::updtportsize()
{
    switch (config::getint("Tportsize")) {
    case 0:
        hide();
        return;
    case 2:
        setwidth(364);  // the loop block too
        break;
    case 3:
        setwidth(648);  // and the two spare keys
        break;
    default:
        setwidth(190);  // the motion block
        break;
    }
    show();
}

// --- the serial side ---------------------------------------------------------

void Transport::initport() {}

void Transport::closeserial()
{
    serialthread1.Kill();
    Seriala.close();
}

// --- clicks ------------------------------------------------------------------

// The keypad opens at the mouse's place in this window, taken as a place on
// the screen.
bool Transport::tin_MouseDown(int x, int y)
{
    const QPoint mouse = tinplace->pos() + QPoint(x, y);
    const heldwindow held(*this);
    if (auto typed = keybd::ask(tpoz.caption, mouse + QPoint(keypadoffset, keypadoffset)))
        enterpoint(cmd::setin, *typed);
    return false;
}

// The keypad opens where it last stood.
bool Transport::tout_MouseDown(int, int)
{
    const heldwindow held(*this);
    if (auto typed = keybd::ask(tpoz.caption))
        enterpoint(cmd::setout, *typed);
    return false;
}

// The displays show the new point at the next change of the player's state.
void Transport::enterpoint(int32_t code, const std::string& timecode)
{
    transportplayer* p = player();
    if (!p)
        return;
    p->qtcmdtc(code, dkutil::str2frmo(timecode));
    if (p->hasmovie())
        neighbours().savetcfile();
}

// The key lights when the player's state comes back. "Goto" waits in the
// keypad inside the command.
bool Transport::key1_MouseDown(int index, int, int)
{
    const heldwindow held(*this);
    if (transportplayer* p = player())
        p->qtcmdtc(key1[static_cast<size_t>(index)].Tag, 0);
    return false;
}

bool Transport::tpoz_MouseDown(int, int)
{
    return false;
}

// --- the engine's events -------------------------------------------------------

void Transport::tpoz_cmdin(int32_t code)
{
    if (transportplayer* p = player())
        p->qtcmdtc(code, 0);
}

void Transport::tpoz_cmdspd(int32_t code, int32_t speed)
{
    if (transportplayer* p = player())
        p->qtcmdtc(code, speed);
}

void Transport::tpoz_goframes(uint32_t frame)
{
    if (transportplayer* p = player())
        p->gofrms(static_cast<int32_t>(frame));
}

void Transport::tpoz_xpoll()
{
    neighbours().xpoll();
}

void Transport::tpoz_txout(const std::string& bytes)
{
    Seriala.write(bytes);
}

void Transport::tpoz_viewin(const std::string& line)
{
    addtrafficline(monitorlist::cmdin, line);
}

void Transport::tpoz_viewout(const std::string& line)
{
    addtrafficline(monitorlist::cmdout, line);
}

// Lines that come while the monitor is hidden are dropped, not kept.
void Transport::addtrafficline(monitorlist list, const std::string& line)
{
    if (neighbours().monitorshown())
        neighbours().insertmonitorrow(list, line);
}

// The body without checksum: 70 + n, 30, then n bytes of 00, n being the low
// four bits of the request's data byte.
std::string Transport::tpoz_getrectally(uint8_t databyte)
{
    const int n = databyte & 0x0F;
    std::string reply{static_cast<char>(presetreply + n), static_cast<char>(presetsense)};
    reply.append(static_cast<size_t>(n), '\0');
    return reply;
}

}  // namespace vidrex
