#pragma once
// mainloop: the heart of the main window. It holds the player control
// `dkplayer` and the timer `Timer1` of the main loop, and couples the player
// with the deck control:
//   - the player's tallychange goes to Transport.settally, its newgotof and
//     newrvsflag to the protocol engine's updgotof and updreversef, and the
//     frame it pushes at every poll to the engine's setframes; each reaches
//     the Transport window by name, which creates it when there is none;
//   - a controller's position request runs xpoll: one poll now, counted;
//   - every 40 ms a tick runs mainpoll: the player's step, the movie's idle
//     call and one step of the cue strip's staged refresh. While position
//     requests come, the timer slows to 1000 ms and leaves the polling to
//     them.
//
// It is the Transport window's neighbours and the player's host. The parts
// of those that reach other windows (the main window's title, size and file
// opening, the cue file, the movie-details window, the traffic monitor, the
// menu bar, the application's quit) do nothing here: the main window fills
// them in (app/mainwindow.cpp), and tests record them.
//
//   mainloop heart(playerview, opener); // installed as the Transport's neighbours
//   heart.dkplayer.Event_Open();        // once the configuration is loaded
//   heart.runloop();                    // a tick every 40 ms from now on
//
// Everything runs on the main thread.
#include <QTimer>
#include <cstdint>
#include <functional>
#include <string>

#include "app/playerfortransport.h"
#include "deck/transportneighbours.h"
#include "movie/movie.h"
#include "player/dkmovieplayer.h"
#include "player/playerhost.h"

namespace vidrex {

class mainloop : public playerhost, public transportneighbours {
public:
    static constexpr int tickms = 40;
    // The period while position requests do the polling.
    static constexpr int pacedtickms = 1000;
    // The main window's size as laid out, until the window exists.
    static constexpr int designedwidth = 611;
    static constexpr int designedheight = 549;

    // The view is the player's place on screen and must outlive this. The
    // movie engine's opener is passed in so that tests can script it.
    explicit mainloop(playerview& view, movieopener opener);
    ~mainloop() override;
    mainloop(const mainloop&) = delete;
    mainloop& operator=(const mainloop&) = delete;

    dkmovieplayer dkplayer;
    QTimer Timer1;
    // The countdown of the cue strip's staged refresh: each poll lowers it
    // by one while it is not 0 and hands the lowered value to `updstripi`.
    int32_t waitload = 0;
    // Polls made through xpoll since the last tick; only whether it is 0
    // matters.
    int32_t xrefcount = 0;
    // The cue strip's step of its staged refresh (cuestrip.updstripi); the
    // main window fills it in.
    std::function<void(int32_t)> updstripi;

    // The main loop runs: a tick every 40 ms from now on.
    void runloop();
    // The main loop stops for good, the first step of the main window's close.
    void stoploop();
    // One tick: a poll, or, after position requests, none and the slow period.
    void Timer1_Action();
    // One poll of the main loop.
    void mainpoll();

    // --- the Transport window's neighbours ---
    transportplayer* player() override { return &fortransport; }
    void xpoll() override;
    void savetcfile() override {}
    bool monitorshown() override { return false; }
    void insertmonitorrow(monitorlist, const std::string&) override {}
    void setmenubar(window&) override {}
    void quit() override {}

    // --- the player's host ---
    void setframes(double frames) override;
    void setmaintitle(const std::string&) override {}
    int mainwidth() const override { return designedwidth; }
    int mainheight() const override { return designedheight; }
    void openqtfile(const std::string&) override {}
    void setdetailstitle(const std::string&) override {}
    void setdetailscaption(const std::string&) override {}
    void showdetails() override {}
    void setkeypadtext(const std::string& tc) override;
    void showkeypadmodal() override;
    bool keypadvalid() const override;
    std::string keypadtext() const override;

private:
    void dkplayer_tallychange(int32_t state);
    void dkplayer_newgotof(int32_t gotof);
    void dkplayer_newrvsflag(bool reverse);
    void setperiod(int ms);

    playerfortransport fortransport{dkplayer};
};

}  // namespace vidrex
