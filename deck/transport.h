#pragma once
// Transport: the operator's deck panel and the junction of the deck control.
// It owns the protocol engine `tpoz` (also the position display), the serial
// port `Seriala` and its receive path `serialthread1`, and couples them with
// the player: the engine's commands become player calls, its replies port
// writes, its traffic lines monitor rows; the player's state comes back
// through settally and lights the transport keys.
//
//   Transport::setneighbours(&shell);   // once, before the first touch
//   auto t = Transport::touch();        // creates it: port set up, reception started
//   t->settally(state);                 // the player's tallychange, forwarded
//
// The first touch lays the window out, opens it (position, keys, size) and
// starts reception; the port opens once a device is chosen on it
// (Seriala.setdevice). Closing the window ends the program (the neighbours'
// quit); destroying it any other way stops reception before the port closes.
//
// Everything runs on the main thread. Reception is driven by the event
// loop, so a frame's commands, the player's report back (settally inside the
// player's tallychange) and the frame's reply all run in one go, before the
// port is read again.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "controls/dkkey.h"
#include "deck/serialthread.h"
#include "deck/tckey.h"
#include "deck/transportneighbours.h"
#include "platform/canvas.h"
#include "platform/serialport.h"
#include "platform/window.h"

namespace vidrex {

class Transport : public singlewindow<Transport> {
public:
    static constexpr int keycount = 20;

    // Installs what the window reaches outside the deck control; it must
    // outlive every use of the window. nullptr installs neighbours that do
    // nothing: no player, no monitor, no menu bar, no quit.
    static void setneighbours(transportneighbours* n);

    ~Transport() override;

    // The last player state passed to settally, a command code; 0 until the
    // player reports one.
    int32_t tally = 0;

    tckey tpoz;                         // protocol engine and position display
    dkkey tin;                          // in point; a click types it
    dkkey tout;                         // out point; a click types it
    std::array<dkkey, keycount> key1;   // the transport keys, a command code in each Tag
    serialport Seriala;                 // the deck-control line
    serialthread serialthread1{Seriala, [this](const std::string& bytes) { tpoz.newrxdata(bytes); },
                               [this] { tpoz.dropreceived(); }};

    // The player's new state: always passed to the engine; relights the
    // keys only when it differs from `tally`.
    void settally(int32_t state);
    // Lights keys 0 to 14 by the state and the player's edit mode, and shows
    // the player's in and out points.
    void updtally();
    // Sizes the window from "Tportsize" and shows it, or hides it for 0.
    void updtportsize();
    // The line settings. The port opens at 38400 baud, 8 data bits, odd
    // parity, one stop bit, no flow control by itself, so nothing is left
    // to set here; it stays as the step of the opening that sets them.
    void initport();
    // Stops reception, then closes the port: the application's quit calls
    // it before the windows close.
    void closeserial();

    // Where the drawn controls stand on the window.
    canvas& tpozcanvas() { return *tpozplace; }
    canvas& tincanvas() { return *tinplace; }
    canvas& toutcanvas() { return *toutplace; }
    canvas& key1canvas(int index) { return *key1place.at(static_cast<size_t>(index)); }

protected:
    void Event_Open() override;
    void Event_Moved() override;
    void Event_Close() override;

private:
    friend class singlewindow<Transport>;
    Transport();

    bool tin_MouseDown(int x, int y);
    bool tout_MouseDown(int x, int y);
    bool key1_MouseDown(int index, int x, int y);
    void tpoz_cmdin(int32_t code);
    void tpoz_txout(const std::string& bytes);
    bool tpoz_MouseDown(int x, int y);
    void tpoz_viewin(const std::string& line);
    void tpoz_viewout(const std::string& line);
    void tpoz_goframes(uint32_t frame);
    void tpoz_cmdspd(int32_t code, int32_t speed);
    std::string tpoz_getrectally(uint8_t databyte);
    void tpoz_xpoll();

    // Places the keys from where the displays stand.
    void placekeys();
    // The typed point goes to the player as `code` (set in or set out) and
    // into the movie's cue file.
    void enterpoint(int32_t code, const std::string& timecode);
    void addtrafficline(monitorlist list, const std::string& line);
    // The position, in-point and out-point displays, in that order.
    std::array<dkkey*, 3> displays() { return {&tpoz, &tin, &tout}; }
    static transportneighbours& neighbours();
    static transportplayer* player();

    // The canvases refer to the controls above: declared after them, they
    // go first.
    std::unique_ptr<canvas> tinplace;
    std::unique_ptr<canvas> toutplace;
    std::array<std::unique_ptr<canvas>, keycount> key1place;
    std::unique_ptr<canvas> tpozplace;
};

}  // namespace vidrex
