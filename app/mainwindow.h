#pragma once
// main: the movie window, the program's default window. It holds the player
// `dkplayer`, filling the window below the menu bar, and the main loop that
// steps it every 40 ms and couples it with the deck control (mainloop).
//
// It opens movie files from the open dialog, the recent files and drops,
// always through openqtfile: the player opens the file on the movie
// engine's worker while the main loop and the serial line run on, and once
// it answers that the movie opened, the file becomes `moviefile`, the cue
// strip hears of it and the movie's cue file is read into the strip. A
// file that does not open changes nothing but the details window's report.
//
// Its opening shows the cue strip when "cuetrip_shape" asks for it, opens
// the stored serial port through the preferences window and sizes the
// Transport window. Its main loop steps the cue strip's staged refresh.
//
// Its place and size are kept under "main". It has no close box; closing it
// ends the program. Made by the application object (app/app.h), whose menu
// bar it shows; other windows reach it by name:
//   main::touch()->dkplayer.gofrms(frame);
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/drops.h"
#include "app/mainloop.h"
#include "platform/window.h"
#include "player/dkmovieplayer.h"
#include "player/playerwidget.h"

namespace vidrex {

class main : public singlewindow<main> {
public:
    // The size the window is laid out at.
    static constexpr int designedwidth = mainloop::designedwidth;
    static constexpr int designedheight = mainloop::designedheight;

    ~main() override;

    // Made in this order: the player's place on screen, the main loop with
    // the player, the player's name.
    playerwidget* const screen;

private:
    std::unique_ptr<mainloop> heart;

public:
    dkmovieplayer& dkplayer;

    // The screen the screen layout last put the window on; -1 for none.
    int32_t mainwindow = -1;
    // The file of the movie last opened; none before the first.
    std::optional<std::string> moviefile;

    // The main loop, for the cue strip's countdown (waitload) and the
    // pacing; and its two ways in.
    mainloop& loop() { return *heart; }
    void mainpoll() { heart->mainpoll(); }
    void xpoll() { heart->xpoll(); }

    // Opens a movie file; once the player answers that it opened, it
    // becomes moviefile and its cue file is read.
    void openqtfile(const std::string& path);
    // The open dialog, offering "video/all" files; a chosen file is opened
    // and answered, nothing when the dialog is cancelled.
    std::optional<std::string> moviefileopen();
    // The cue file of moviefile (app/tcfile.h). Reading fills the cue
    // strip's cues, and the preset and the player's points when the file
    // is there, and starts the strip's refresh; writing stores them, once a
    // movie has opened.
    void opentcfile();
    void savetcfile();
    // Redraws the whole window.
    void updwindow() { update(); }

protected:
    void Event_Open() override;
    void Event_Close() override;
    void Event_Moved() override;
    void Event_Resized() override;

private:
    friend class singlewindow<main>;
    main();

    // Drops that bring a movie file.
    void Event_DropObject(const std::string& file);
    void dkplayer_DropObject(const std::string& file);

    // Drops on the window itself, on the player, and on its picture, whose
    // own handling (dkmovieplayer.MoviePlayer1_DropObject) opens the file.
    moviedrops windowdrops;
    moviedrops playerdrops;
    moviedrops picturedrops;
};

}  // namespace vidrex
