#include "controls/keybd.h"

#include "common/config.h"
#include "platform/screens.h"

namespace vidrex {

namespace {

// The caption font of the arrow and step buttons: the system font, bold.
constexpr int stepbuttontextsize = 20;

}  // namespace

keybd::keybd()
{
    setframe(windowframe::movablemodal, {.close = true, .minimise = true, .zoom = false});
    resize(177, 256);
    setresizable(false);
    settitle("Untitled");
    setvisibleoncreate(true);

    poz.rad = 6;
    poz.Bold = true;
    poz.Textfont = "System";
    poz.litcolor = 0x80FF80;
    poz.textsize = 14;
    poz.tcstr = "Caption";
    poz.keyout = [this](uint8_t code) { poz_keyout(code); };

    for (dkkeya* key : {&kabort, &kok}) {
        key->rad = 6;
        key->Bold = true;
        key->Textfont = "System";
        key->caption = "Caption";
        key->litcolor = 0x80FF80;
        key->textsize = 0;
    }
    kabort.action = [this] { kabort_action(); };
    kok.action = [this] { kok_action(); };

    BevelButton12 = new bevelbutton(this, "<", 7, 7, 25, 28, stepbuttontextsize, true);
    BevelButton11 = new bevelbutton(this, ">", 145, 7, 25, 28, stepbuttontextsize, true);
    decpoz = new bevelbutton(this, "-", 7, 47, 35, 34, stepbuttontextsize, true);
    kreset = new bevelbutton(this, "Reset", 54, 47, 75, 15);
    kmark = new bevelbutton(this, "Mark", 54, 66, 75, 15);
    incpoz = new bevelbutton(this, "+", 135, 47, 35, 34, stepbuttontextsize, true);
    // Rows from the top: 7 8 9, 4 5 6, 1 2 3, then 0 between Abort and OK.
    const int columns[3] = {7, 66, 125};
    for (int i = 1; i <= 9; ++i)
        numk[i] = new bevelbutton(this, "0", columns[(i - 1) % 3], 177 - 42 * ((i - 1) / 3), 45, 30);
    numk[0] = new bevelbutton(this, "0", 66, 219, 45, 30);

    for (int i = 0; i < 10; ++i)
        numk[i]->Action = [this, i] { numk_Action(i); };
    kmark->Action = [this] { kmark_Action(); };
    incpoz->Action = [this] { incpoz_Action(); };
    kreset->Action = [this] { kreset_Action(); };
    decpoz->Action = [this] { decpoz_Action(); };
    BevelButton11->Action = [this] { BevelButton11_Action(); };
    BevelButton12->Action = [this] { BevelButton12_Action(); };
}

std::optional<std::string> keybd::ask(std::optional<std::string> proposal, std::optional<QPoint> topleft)
{
    auto pad = touch();
    if (topleft) {
        pad->setleft(topleft->x());
        pad->settop(topleft->y());
    }
    if (proposal)
        pad->poz.tcstr = *proposal;
    pad->ShowModal();
    if (!pad->kvalid)
        return std::nullopt;
    return pad->poz.tcstr;
}

void keybd::numk_Action(int index)
{
    poz.addkey(std::string(1, static_cast<char>('0' + index)));
}

void keybd::kmark_Action()
{
    poz.kursor = 0;
    poz.settc(markstr);
}

void keybd::incpoz_Action()
{
    poz.inctc();
}

void keybd::kreset_Action()
{
    poz.kursor = 0;
    poz.settc("00:00:00:00");
}

void keybd::decpoz_Action()
{
    poz.dectc();
}

void keybd::BevelButton11_Action()
{
    poz.inckursor();
}

void keybd::poz_keyout(uint8_t code)
{
    if (code == 13) {
        writekbd();
    } else if (code == 27) {
        kvalid = false;
        hide();
    }
}

void keybd::BevelButton12_Action()
{
    poz.deckursor();
}

void keybd::kabort_action()
{
    kvalid = false;
    hide();
}

void keybd::kok_action()
{
    writekbd();
}

// Runs after the controls' own opening, so its sizes override theirs.
void keybd::Event_Open()
{
    config::getwindowpoz(*this, "keybd");
    for (int i = 0; i <= 9; ++i)
        numk[i]->setcaption(std::string(1, static_cast<char>('0' + i)));
    poz.highlight = true;
    poz.offcolor = 0xFFFFFF;
    poz.settextsize(16);
    kabort.setcolor("red");
    kabort.lit = true;
    kok.lit = true;
    kok.textsize = 12;
    kabort.textsize = 12;
    kabort.setcaption("Abort");
    kok.setcaption("OK");
    poz.settc("00:00:00:00");
}

// Every key becomes the title; the display takes it or hands it back
// through keyout.
bool keybd::Event_KeyDown(const std::string& key)
{
    settitle(key);
    poz.addkey(key);
    return false;
}

// With one screen the keypad is kept below the menu bar; with more it
// stays where it was put.
void keybd::Event_Moved()
{
    const auto list = screens();
    if (list.size() == 1 && top() < list[0].available.top)
        settop(list[0].available.top);
    config::putwindowpoz(*this, "keybd");
}

// Closing ends an entry as Abort does: a caller still waiting reads false.
void keybd::Event_Close()
{
    kvalid = false;
}

void keybd::writekbd()
{
    kvalid = true;
    hide();
}

}  // namespace vidrex
