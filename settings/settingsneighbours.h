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
namespace vidrex {

class dkmovieplayer;
class serialport;
class tckey;
class window;

class settingsneighbours {
public:
    virtual ~settingsneighbours() = default;

    // main.dkplayer.
    virtual dkmovieplayer& dkplayer() = 0;
    // Transport.tpoz; reaching it creates the Transport window when there
    // is none.
    virtual tckey& tpoz() = 0;
    // Transport.Seriala, reached the same way.
    virtual serialport& Seriala() = 0;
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
