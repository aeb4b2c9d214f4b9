#pragma once
// What the preferences and monitor windows reach outside their own
// subsystem: the player on the main window, the Transport window's protocol
// engine and serial port, the layout of the program's windows, and the
// menu bar.
//
// The application shell implements this and installs it with
// settingswindows::setneighbours before anything touches either window (a
// window is created by its first touch, which takes no arguments); tests
// install a double. Every call is made on the main thread.
#include <cstdint>
#include <string>

namespace vidrex {

class window;

// The player as the preferences and monitor windows set it up
// (main.dkplayer).
class settingsplayer {
public:
    virtual ~settingsplayer() = default;

    // The Film Speed tab's choices (dkmovieplayer::setpull04, setpull01,
    // setwind).
    virtual void setpull04(int32_t index) = 0;
    virtual void setpull01(int32_t index) = 0;
    virtual void setwind(int32_t speed) = 0;
    // The shuttle step's reload (dkmovieplayer::mshut).
    virtual void setmshut(int32_t reload) = 0;
    // The player's command entry (dkmovieplayer::qtcmdtc).
    virtual void qtcmdtc(int32_t code, int32_t argument) = 0;
    // The player's state as a command code (dkmovieplayer::qttally).
    virtual int32_t qttally() const = 0;
    // Whether a movie is open.
    virtual bool hasmovie() const = 0;
    // The open movie's play rate, 16.16, set on the movie itself past the
    // player's command entry. Called only while a movie is open.
    virtual void setmovierate(int32_t rate) = 0;
};

class settingsneighbours {
public:
    virtual ~settingsneighbours() = default;

    // main.dkplayer.
    virtual settingsplayer& dkplayer() = 0;

    // --- the Transport window's protocol engine (Transport.tpoz); reaching
    // it creates the window when there is none ---
    // The deck protocol in use: 0 Sony 9-pin, 1 VDCP.
    virtual int32_t protocol() = 0;
    // Switches the deck protocol.
    virtual void setprotocol(int32_t protocol) = 0;
    // Whether a Sony time request also runs a main-loop poll; stored.
    virtual void setpozrq(bool on) = 0;

    // --- the Transport window's serial port (Transport.Seriala), reached
    // the same way ---
    // Chooses the device when the machine lists it now; otherwise none.
    // Closes the port first.
    virtual bool setportdevice(const std::string& listed) = 0;
    // The chosen device's name; empty when none.
    virtual std::string portdevice() = 0;
    // True when the port is open afterwards.
    virtual bool openport() = 0;
    virtual void closeport() = 0;
    // Drops whatever is received and not read and whatever is not yet sent.
    virtual void flushport() = 0;

    // preferences.updlayout: lays the program's windows out from the layout
    // settings just saved (cue strip, main window's screen, picture size,
    // Transport window's size).
    virtual void updlayout() = 0;
    // The rest of "Default" once its choices are saved: updlayout, placing
    // the main window again even on the screen it is on, then the Transport
    // window in the main screen's bottom-left corner.
    virtual void defaultlayout() = 0;
    // Makes MenuBar1 the window's menu bar. Called while the window is
    // being laid out, before its controls exist; the controls keep their
    // designed places below the bar.
    virtual void setmenubar(window& w) = 0;
};

// The neighbours of both windows, installed once for the two.
namespace settingswindows {

// Installs the neighbours; they must outlive every use of the windows.
void setneighbours(settingsneighbours* n);
// The installed neighbours, for the windows; using a window before any
// are installed is a fault of the program.
settingsneighbours& neighbours();

}  // namespace settingswindows

}  // namespace vidrex
