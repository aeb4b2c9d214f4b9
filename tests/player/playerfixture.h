#pragma once
// A player over a scripted movie, with its view and neighbours recorded.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/config.h"
#include "common/dkutil.h"
#include "platform/appfolder.h"
#include "player/dkmovieplayer.h"
#include "tests/support/eventloop.h"
#include "tests/support/fakemovie.h"
#include "tests/support/scriptedopener.h"
#include "tests/support/tempfolder.h"

namespace vidrex {

struct fakeview : playerview {
    viewrect box, pic;
    std::shared_ptr<movie> shown;
    std::function<void(const std::optional<std::string>&)> drop;

    viewrect container() const override { return box; }
    void setcontainer(const viewrect& r) override { box = r; }
    viewrect picture() const override { return pic; }
    void setpicture(const viewrect& r) override { pic = r; }
    void setmovie(std::shared_ptr<movie> m) override { shown = std::move(m); }
    void setdrophandler(std::function<void(const std::optional<std::string>&)> h) override { drop = std::move(h); }
};

struct fakehost : playerhost {
    std::vector<double> frames;
    std::string maintitle, detailstitle, caption;
    int detailsshown = 0;
    int width = 800, height = 600;
    std::vector<std::string> opened;

    // The keypad: its display keeps its text from one entry to the next;
    // `typed` is what the operator leaves in it, `confirm` how the entry ends.
    std::string display = "00:00:00:00";
    std::vector<std::string> proposed;
    std::optional<std::string> typed;
    bool confirm = false;
    bool valid = false;
    int entries = 0;
    // What happens while the keypad waits: the event loop runs then.
    std::function<void()> whileshown;

    void setframes(double f) override { frames.push_back(f); }
    void setmaintitle(const std::string& t) override { maintitle = t; }
    int mainwidth() const override { return width; }
    int mainheight() const override { return height; }
    void openqtfile(const std::string& path) override { opened.push_back(path); }
    void setdetailstitle(const std::string& t) override { detailstitle = t; }
    void setdetailscaption(const std::string& text) override { caption = text; }
    void showdetails() override { ++detailsshown; }
    void setkeypadtext(const std::string& tc) override
    {
        display = tc;
        proposed.push_back(tc);
    }
    void showkeypadmodal() override
    {
        ++entries;
        if (whileshown)
            whileshown();
        if (typed)
            display = *typed;
        valid = confirm;
    }
    bool keypadvalid() const override { return valid; }
    std::string keypadtext() const override { return display; }
};

// Records the player's events as "tally 3", "goto 1", "reverse", "forward".
inline void recordevents(dkmovieplayer& player, std::vector<std::string>& events)
{
    player.tallychange = [&events](int32_t s) { events.push_back("tally " + std::to_string(s)); };
    player.newgotof = [&events](int32_t g) { events.push_back("goto " + std::to_string(g)); };
    player.newrvsflag = [&events](bool b) { events.push_back(b ? "reverse" : "forward"); };
}

// Opens a file through the player and runs the event loop until the open
// has answered: whether it opened, nothing when no answer came in time.
inline std::optional<bool> openandwait(dkmovieplayer& player, const std::string& path, int limitms = 10000)
{
    auto answer = std::make_shared<std::optional<bool>>();
    player.openmovie(path, [answer](bool opened) { *answer = opened; });
    rununtil([&] { return answer->has_value(); }, limitms);
    return *answer;
}

// Each test gets an empty application folder with the settings loaded, the
// timecode rate and preset as at start-up, and a player that has not opened
// yet (Event_Open not run).
class playertest : public testing::Test {
protected:
    playertest()
    {
        setappfolder(dir.path());
        config::initconfig("Vidrex");
        dkutil::tcstd = 0;
        dkutil::tczero = 0;
        dkutil::frmoffset = 0;
        dkutil::toclear();
        recordevents(player, events);
    }
    ~playertest() override
    {
        config::waitsaved();  // before the folder goes
        setappfolder({});
        dkutil::tcstd = 0;
        dkutil::tczero = 0;
        dkutil::frmoffset = 0;
    }

    // Opens `m` as the file `path`.
    std::shared_ptr<fakemovie> load(std::shared_ptr<fakemovie> m, const std::string& path = "/movies/clip.mov")
    {
        EXPECT_EQ(open(path, m), true);
        return m;
    }

    // Opens the file, answered at once with the movie `m` (none: the file
    // is no movie) and the tracks `filetracks`; answers what the player
    // reported.
    std::optional<bool> open(const std::string& path, std::shared_ptr<movie> m)
    {
        opener.next = {std::move(m), filetracks};
        std::optional<bool> answer;
        player.openmovie(path, [&answer](bool opened) { answer = opened; });
        return answer;
    }

    // 25 frames per second (2000 units a frame at 50000 a second), 3000
    // frames long, opened, measured, stopped at frame 100 with in point 50
    // and out point 300, the wind speed 4, no video offset; records cleared.
    std::shared_ptr<fakemovie> scene()
    {
        config::putconfig("windspeed", 4);
        config::putconfig("voffset", 0);
        player.Event_Open();
        auto m = load(fakemovie::uniform(50000, 2000, 3000));
        m->now = 100 * 2000;
        player.qtpoll();
        player.qtcmdtc(1, 0);
        player.qtcmdtc(144, 50);
        player.qtcmdtc(145, 300);
        clearrecords(*m);
        return m;
    }

    void clearrecords(fakemovie& m)
    {
        events.clear();
        m.calls.clear();
        host.frames.clear();
    }

    // Moves the scripted clock to a frame of the scene's movie and polls.
    void pollat(fakemovie& m, int64_t frame)
    {
        m.now = frame * 2000;
        player.qtpoll();
    }

    tempfolder dir;
    fakeview view;
    fakehost host;
    // The tracks every open finds.
    std::optional<std::vector<trackinfo>> filetracks;
    scriptedopener opener;
    dkmovieplayer player{view, host, opener.opener()};
    std::vector<std::string> events;
};

}  // namespace vidrex
