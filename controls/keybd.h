#pragma once
// keybd: the timecode keypad, the one place where the operator types a
// timecode. A small movable modal window with the editable display `poz`,
// ten digit buttons, buttons that move the cursor and step the timecode by a
// frame, "Reset" and "Mark", and the drawn keys "Abort" and "OK". It only
// edits text: it converts nothing and checks nothing.
//
// Calling protocol:
//   auto pad = keybd::touch();     // created and opened on first use
//   pad->setleft(x); pad->settop(y);   // optional
//   pad->poz.tcstr = proposal;     // optional; else the last entry's text
//   pad->ShowModal();              // returns when the entry has ended
//   if (pad->kvalid) use(pad->poz.tcstr);
// kvalid is true after OK or Return, false after Abort, Escape or closing
// the window, which destroys it (the handle stays readable; the next touch
// creates a fresh keypad). keybd::ask does the same in one call.
#include <QPoint>
#include <array>
#include <optional>
#include <string>

#include "controls/dkkeya.h"
#include "controls/tcdisp.h"
#include "platform/bevelbutton.h"
#include "platform/canvas.h"
#include "platform/window.h"

namespace vidrex {

class keybd : public singlewindow<keybd> {
public:
    // The result of the last entry: true when it ended with OK or Return.
    bool kvalid = false;
    // What "Mark" puts into the display.
    std::string markstr = "11:11:11:11";

    tcdisp poz;
    dkkeya kabort;
    dkkeya kok;

    bevelbutton* BevelButton12;  // "<"
    bevelbutton* BevelButton11;  // ">"
    bevelbutton* decpoz;         // "-"
    bevelbutton* kreset;
    bevelbutton* kmark;
    bevelbutton* incpoz;         // "+"
    std::array<bevelbutton*, 10> numk;

    // The calling protocol in one call: proposes a text (none keeps the last
    // entry's), places the keypad when asked, shows it modally and answers
    // the confirmed text, or nothing when the entry was not confirmed.
    static std::optional<std::string> ask(std::optional<std::string> proposal = std::nullopt,
                                          std::optional<QPoint> topleft = std::nullopt);

protected:
    void Event_Open() override;
    bool Event_KeyDown(const std::string& key) override;
    void Event_Moved() override;
    void Event_Close() override;

private:
    friend class singlewindow<keybd>;
    keybd();

    void numk_Action(int index);
    void kmark_Action();
    void incpoz_Action();
    void kreset_Action();
    void decpoz_Action();
    void BevelButton11_Action();
    void poz_keyout(uint8_t code);
    void BevelButton12_Action();
    void kabort_action();
    void kok_action();
    void writekbd();

    canvas pozcanvas{this, poz, 37, 7, 104, 28};
    canvas kabortcanvas{this, kabort, 5, 219, 47, 30};
    canvas kokcanvas{this, kok, 125, 219, 47, 30};
};

}  // namespace vidrex
