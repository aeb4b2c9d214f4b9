#pragma once
// dkmovieplayer: the movie player engine. It owns the open movie and the
// transport state, takes every transport command through one entry
// (qtcmdtc) and locates through gofrms, measures and pushes the current
// frame on every main-loop tick (qtpoll), and reports its state, goto state
// and direction through three events, each raised only on change and after
// the new value is stored.
//
// Everything runs on the main thread. Positions are Int32 movie frames;
// movie times are 64-bit, in the movie's own time units; speeds are
// thousandths of play speed; rates are 16.16 (65536 = normal forward).
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/commandcodes.h"
#include "movie/movie.h"
#include "player/playerhost.h"
#include "player/playerview.h"

namespace vidrex {

// Loop mode (loopflag).
namespace loopmode {
constexpr int32_t off = 0;
// Play to the out point, then the next pair of the play list, or stop and
// go to the out point.
constexpr int32_t playtoout = 1;
// Back to the in point each time the out point is passed.
constexpr int32_t between = 2;
}  // namespace loopmode

// Goto state.
namespace gotostate {
constexpr int32_t none = 0;
constexpr int32_t seeking = 1;
constexpr int32_t cued = 2;
}  // namespace gotostate

// Starts opening a file and answers the opening under way, or throws
// std::system_error when the system has no descriptor or thread left;
// `done` runs later on the main thread, unless the opening is dropped
// first. The movie engine's openmovie is the real one.
using movieopener = std::function<std::unique_ptr<openrequest>(const std::string& path,
                                                               std::function<void(openedfile)> done)>;

class dkmovieplayer {
public:
    static constexpr int32_t playlistsize = 21;
    // The picture's control is made this much taller than the picture: the
    // band below it that the layouts reserve for a controller bar.
    static constexpr int32_t heightadjust = 15;
    static constexpr const char* unsettext = "--:--:--:--";

    // Sets the container and the picture to their designed places and takes
    // the drops on the picture. The view and the host must outlive the
    // player. The movie engine's opener is passed in so that tests can run
    // the player over scripted movies.
    explicit dkmovieplayer(playerview& view, playerhost& host, movieopener opener);
    ~dkmovieplayer();
    dkmovieplayer(const dkmovieplayer&) = delete;
    dkmovieplayer& operator=(const dkmovieplayer&) = delete;

    // --- events: unbound ones raise nothing ---
    std::function<void(int32_t state)> tallychange;
    std::function<void(int32_t gotof)> newgotof;
    std::function<void(bool backwards)> newrvsflag;

    // --- properties written by others ---
    // The monitor window's shuttle-step setting; the player does not use it.
    int32_t mshut = 5;
    // In and out points in pairs, (0, 1), (2, 3) ...; a pair starting with
    // 0 ends the list. Cleared by every successful open.
    std::array<int32_t, playlistsize> playlist{};

    // --- life cycle (the configuration must be loaded first) ---
    void Event_Open();
    void Event_Close() {}
    // A drop on the picture: a file opens through the main window, anything
    // else is ignored.
    void MoviePlayer1_DropObject(const std::optional<std::string>& file);

    // --- commands and positioning ---
    void qtcmdtc(int32_t code, int32_t argument);
    // Stops and seeks to the frame, held inside the movie; the goto state is
    // seeking until a poll finds the movie on targetfrm, the frame reached.
    void gofrms(int32_t frame);
    void golzero();
    // One main-loop step: measure, push the frame, run a queued command,
    // detect arrival, act on a loop.
    void qtpoll();

    // --- movies ---
    // Starts opening the file on the movie engine's worker; the main loop
    // and the serial line run on meanwhile. `done` runs later on the main
    // thread, with true when the file became the player's movie; on failure
    // nothing of the player changes. A newer open abandons one still under
    // way, whose `done` never runs; so does the player's end.
    void openmovie(const std::string& path, std::function<void(bool opened)> done = {});

    // --- queries ---
    // The current movie frame, without the video offset; -1 with no movie.
    int32_t getfrm() const;
    // Asks the movie for a picture of a frame at the size it is drawn at.
    // Null with no movie (done is never called); otherwise done runs later
    // on the main thread, with a null image when the movie can make none,
    // unless the request is dropped first.
    std::unique_ptr<picturerequest> getpic(int32_t frame, int width, int height,
                                           std::function<void(const QImage&)> done) const;
    // The in and out points as timecode text, "--:--:--:--" when unset.
    std::string getin() const;
    std::string getout() const;

    // --- movie information texts ---
    // The track report of a file from the tracks its opening found, into the
    // details window; nothing (a file that is no media file) reports an
    // empty text.
    void buildqtinfo(const std::optional<std::vector<trackinfo>>& tracks);
    // The summary of the open movie; runs one poll first.
    std::string getqtinfo();
    void showmoviedetails();

    // --- picture layout ---
    // Sizes and places the picture by "moviesize" and "moviepoz".
    void updsize();
    // The container fills the main window; the picture keeps its size.
    void fitwindow();

    // --- settings from the preferences ---
    void setwind(int32_t value);
    void setvoffset(int32_t value);
    // Stored; playback does not apply the pull-down.
    void setpull01(int32_t value) { pull01_ = value; }
    void setpull04(int32_t value) { pull04_ = value; }

    // --- read-only properties ---
    const std::shared_ptr<movie>& dkmovie() const { return dkmovie_; }
    int32_t qttally() const { return qttally_; }
    int32_t gotof() const { return gotof_; }
    bool reversef() const { return reversef_; }
    int32_t targetfrm() const { return targetfrm_; }
    int32_t inpoint() const { return inpoint_; }
    int32_t outpoint() const { return outpoint_; }
    int32_t automode() const { return automode_; }
    int32_t frmdur() const { return frmdur_; }
    int32_t frmcount() const { return frmcount_; }
    int32_t delaycmd() const { return delaycmd_; }
    int32_t loopflag() const { return loopflag_; }
    int32_t nextclip() const { return nextclip_; }
    int32_t preroll() const { return preroll_; }
    const std::string& filmname() const { return filmname_; }
    int64_t totalfrms() const { return totalfrms_; }
    int32_t vfps() const { return vfps_; }
    int32_t ffps() const { return ffps_; }
    int32_t playfps() const { return playfps_; }
    int32_t volume() const { return volume_; }
    int32_t windspeed() const { return windspeed_; }
    int32_t voffset() const { return voffset_; }
    const std::string& lastlocate() const { return lastlocate_; }
    int32_t pull01() const { return pull01_; }
    int32_t pull04() const { return pull04_; }
    int32_t moviesize() const { return moviesize_; }
    int32_t moviepoz() const { return moviepoz_; }

private:
    // Positioning and rates.
    void locatetime(int64_t time);
    void locatepoint(int32_t point);
    int64_t gom(int64_t time);
    void jogshut(int64_t speed);
    void qtplay();
    void reverseplay();
    void qtstop();
    int32_t speedrate(int64_t speed) const;
    int32_t playrate(int32_t direction) const;
    // The frame whose interval holds a movie time; 0 while frmdur is 0.
    int32_t frameat(int64_t time) const;

    // What an answered open does: the report, and the movie when there is one.
    bool takeopened(const std::string& path, openedfile file);
    void gotokeypad();
    void updfrmcount();
    void outpassed();
    void resetplayer();

    // State reports: each stores, then raises its event on change only.
    void qtsettally(int32_t value);
    void setgotof() { setgoto(gotostate::seeking); }
    void clrgotof() { setgoto(gotostate::none); }
    void setcuedf() { setgoto(gotostate::cued); }
    void setgoto(int32_t value);
    void updreversef(bool value);
    void clrreversef() { updreversef(false); }

    playerview& view;
    playerhost& host;
    movieopener opener;

    std::shared_ptr<movie> dkmovie_;
    // Lives as long as this player holds this movie: the keypad's entry,
    // which lets the event loop run, finds it gone when either has ended.
    std::shared_ptr<char> movieheld_ = std::make_shared<char>();
    int32_t qttally_ = 0;
    int32_t gotof_ = gotostate::none;
    bool reversef_ = false;
    int32_t targetfrm_ = 0;
    int32_t inpoint_ = -1;
    int32_t outpoint_ = -1;
    int32_t automode_ = 0;
    int32_t frmdur_ = 0;
    int32_t frmcount_ = 0;
    int32_t delaycmd_ = cmd::none;
    int32_t loopflag_ = 0;
    int32_t nextclip_ = 0;
    int32_t preroll_ = 125;
    std::string filmname_;
    int64_t totalfrms_ = 0;
    int32_t vfps_ = 0;
    int32_t ffps_ = 0;
    int32_t playfps_ = 0;
    int32_t volume_ = 0;
    int32_t windspeed_ = 10;
    int32_t voffset_ = 0;
    std::string lastlocate_;
    int32_t pull01_ = 0;
    int32_t pull04_ = 0;
    int32_t moviesize_ = 0;
    int32_t moviepoz_ = 0;

    // The opening under way, and how many have started. Declared last, so
    // that the player's end abandons it before anything else goes.
    uint64_t openings_ = 0;
    std::unique_ptr<openrequest> opening_;
};

}  // namespace vidrex
