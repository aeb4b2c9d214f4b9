#pragma once
// What the cue strip reaches outside itself: the player on the main window,
// the main window's cue-file writer, its staged-refresh countdown and its
// Show, the application's menu bar and its quit.
//
// The application shell implements this and installs it with
// cuestrip::setneighbours before anything touches the window (the window is
// created by its first touch, which takes no arguments); tests install a
// double. Every call is made on the main thread.
#include <QImage>
#include <cstdint>
#include <functional>
#include <memory>

#include "movie/movie.h"

namespace vidrex {

class window;

// The player as the cue strip uses it (main.dkplayer).
class cueplayer {
public:
    virtual ~cueplayer() = default;

    // The current movie frame; -1 with no movie (dkmovieplayer::getfrm).
    virtual int32_t getfrm() const = 0;
    // Stops and locates to a movie frame (dkmovieplayer::gofrms).
    virtual void gofrms(int32_t frame) = 0;
    // A picture of a frame, `width` by `height`, made off the main thread
    // (dkmovieplayer::getpic). Null with no movie; otherwise `done` runs
    // later on the main thread, with a null image when there is no picture,
    // unless the request is dropped first.
    virtual std::unique_ptr<picturerequest> getpic(int32_t frame, int width, int height,
                                                   std::function<void(const QImage&)> done) = 0;
};

class cuestripneighbours {
public:
    virtual ~cuestripneighbours() = default;

    // main.dkplayer; nullptr while there is none, and the marks then act as
    // with no movie open.
    virtual cueplayer* player() = 0;
    // main.savetcfile: rewrites the movie's cue file from the cue array.
    virtual void savetcfile() = 0;
    // main.waitload = ticks: the main loop counts it down, one
    // cuestrip::updstripi per poll.
    virtual void setwaitload(int32_t ticks) = 0;
    // main.Show.
    virtual void showmain() = 0;
    // Gives the window MenuBar1's shortcuts without a bar of its own: the
    // cue strip's marks fill it from its top edge. Called while the window
    // is being laid out.
    virtual void addmenushortcuts(window& w) = 0;
    // The framework's Quit: ends the program.
    virtual void quit() = 0;
};

}  // namespace vidrex
