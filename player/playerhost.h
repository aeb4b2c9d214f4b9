#pragma once
// The player's neighbours, as the player reaches them: the protocol engine's
// position, the main window, the movie-details window and the timecode
// keypad. The application shell implements this; tests record the calls.
#include <string>

namespace vidrex {

class playerhost {
public:
    virtual ~playerhost() = default;

    // The protocol engine keeps this as its position (Transport.tpoz.setframes).
    virtual void setframes(double frames) = 0;

    // --- the main window ---
    virtual void setmaintitle(const std::string& title) = 0;
    virtual int mainwidth() const = 0;
    virtual int mainheight() const = 0;
    // Opens a movie file and its cue file (main.openqtfile).
    virtual void openqtfile(const std::string& path) = 0;

    // --- the movie-details window dkmsg ---
    virtual void setdetailstitle(const std::string& title) = 0;
    // The whole text of its msg control.
    virtual void setdetailscaption(const std::string& text) = 0;
    virtual void showdetails() = 0;

    // --- the timecode keypad keybd, by its calling protocol ---
    // Proposes a timecode text (keybd.poz.tcstr).
    virtual void setkeypadtext(const std::string& tc) = 0;
    // Shows the keypad modally; returns once the entry has ended.
    virtual void showkeypadmodal() = 0;
    // Whether the last entry was confirmed (keybd.kvalid).
    virtual bool keypadvalid() const = 0;
    // The text the entry ended with (keybd.poz.tcstr).
    virtual std::string keypadtext() const = 0;
};

}  // namespace vidrex
