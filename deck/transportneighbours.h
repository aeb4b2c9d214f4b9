#pragma once
// What the Transport window reaches outside the deck control: the player on
// the main window, the main window's extra poll and cue-file writer, the
// traffic monitor, the application's menu bar and its quit.
//
// The application shell implements this and installs it with
// Transport::setneighbours before anything touches the window (the window is
// created by its first touch, which takes no arguments); tests install a
// double. Every call is made on the main thread.
#include <cstdint>
#include <string>

namespace vidrex {

class window;

// The player as the Transport window drives it: the calls its keys, its
// point displays and the protocol engine's commands make.
class transportplayer {
public:
    virtual ~transportplayer() = default;

    // The player's command entry (dkmovieplayer::qtcmdtc).
    virtual void qtcmdtc(int32_t code, int32_t argument) = 0;
    // A locate to a movie frame (dkmovieplayer::gofrms).
    virtual void gofrms(int32_t frame) = 0;
    // The edit mode whose key lights: 1 "Rhs", 2 "Auto", 0 none.
    virtual int32_t automode() const = 0;
    // The in and out points as timecode text, "--:--:--:--" when unset.
    virtual std::string getin() const = 0;
    virtual std::string getout() const = 0;
    // Whether a movie is open.
    virtual bool hasmovie() const = 0;
};

// The two lists of the traffic monitor.
enum class monitorlist {
    cmdin,   // "Cmd In": what arrived on the line
    cmdout,  // "Cmd Out": the replies
};

class transportneighbours {
public:
    virtual ~transportneighbours() = default;

    // main.dkplayer; nullptr while there is none, and the window's commands
    // then go nowhere.
    virtual transportplayer* player() = 0;
    // main.xpoll: counts one poll from outside and runs a main-loop step now.
    virtual void xpoll() = 0;
    // main.savetcfile: rewrites the open movie's cue file. Called only while
    // a movie is open.
    virtual void savetcfile() = 0;

    // usbmon.fvisible: whether the traffic monitor is shown.
    virtual bool monitorshown() = 0;
    // Inserts the line as the top row of one of the monitor's lists.
    virtual void insertmonitorrow(monitorlist list, const std::string& line) = 0;

    // Makes MenuBar1 the window's menu bar, so that its menus and shortcuts
    // work while the window is in front. Called while the window is being
    // laid out, before its controls exist; the controls keep the places
    // the window gives them.
    virtual void setmenubar(window& w) = 0;
    // The framework's Quit: ends the program.
    virtual void quit() = 0;
};

}  // namespace vidrex
