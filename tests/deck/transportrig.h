#pragma once
// The Transport window wired to a player the way the application shell
// wires them, its serial port on a pseudo-terminal, the shell's other
// neighbours recorded:
//   - the player's tallychange goes to Transport.settally, newgotof and
//     newrvsflag to tpoz.updgotof and tpoz.updreversef, and the position the
//     player pushes to tpoz.setframes;
//   - main.xpoll counts and runs one player poll;
//   - the main window's 40 ms timer, once started, runs the player's poll
//     and the movie's idle call.
// The movie engine and the player's place on screen are passed in, so that
// the same rig runs over a scripted movie with a recorded view and over
// real movie files shown in the real view.
#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/config.h"
#include "common/dkutil.h"
#include "controls/keybd.h"
#include "deck/transport.h"
#include "platform/screens.h"
#include "platform/serialdevices.h"
#include "player/dkmovieplayer.h"
#include "tests/controls/settingsfolder.h"
#include "tests/player/playerfixture.h"
#include "tests/support/eventloop.h"
#include "tests/support/pseudoterminal.h"
#include "tests/support/tempfolder.h"

namespace vidrex {

struct recordedneighbours : transportneighbours {
    dkmovieplayer* player = nullptr;
    int polls = 0;
    int saves = 0;
    bool shown = false;
    std::vector<std::string> inrows, outrows;  // as the monitor lists them, top row first
    std::vector<window*> menubars;
    int quits = 0;

    dkmovieplayer* dkplayer() override { return player; }
    void xpoll() override
    {
        ++polls;
        if (player)
            player->qtpoll();
    }
    void savetcfile() override { ++saves; }
    bool monitorshown() override { return shown; }
    void insertmonitorrow(monitorlist list, const std::string& line) override
    {
        auto& rows = list == monitorlist::cmdin ? inrows : outrows;
        rows.insert(rows.begin(), line);
    }
    void setmenubar(window& w) override { menubars.push_back(&w); }
    void quit() override { ++quits; }
};

// The player's host, forwarding the pushed position to the engine.
struct shellhost : fakehost {
    std::function<void(double)> forward;
    void setframes(double f) override
    {
        fakehost::setframes(f);
        if (forward)
            forward(f);
    }
};

class transportrig {
public:
    // `onscreen`, when given, must outlive the rig; without it the player's
    // place is recorded in `scripted`.
    explicit transportrig(movieopener opener, playerview* onscreen = nullptr)
        : view(onscreen ? *onscreen : scripted),
          player(view, host, std::move(opener), [](const std::string&) { return std::nullopt; })
    {
        dkutil::tcstd = 0;
        dkutil::tczero = 0;
        dkutil::frmoffset = 0;
        std::filesystem::create_symlink(line.device(), link);
        setserialdevicelister([device = link.string()] { return std::vector<std::string>{device}; });
        neighbours.player = &player;
        Transport::setneighbours(&neighbours);
        player.tallychange = [this](int32_t state) {
            if (transport)
                transport->settally(state);
        };
        player.newgotof = [this](int32_t state) {
            if (transport)
                transport->tpoz.updgotof(state);
        };
        player.newrvsflag = [this](bool backwards) {
            if (transport)
                transport->tpoz.updreversef(backwards);
        };
        host.forward = [this](double frames) {
            if (transport)
                transport->tpoz.setframes(frames);
        };
        QObject::connect(&mainloop, &QTimer::timeout, [this] { mainpoll(); });
    }

    ~transportrig()
    {
        mainloop.stop();
        if (keybd::exists())
            keybd::touch()->close();
        if (transport)
            transport->close();
        transport.reset();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Transport::setneighbours(nullptr);
        setserialdevicelister({});
        dkutil::tcstd = 0;
        dkutil::tczero = 0;
        dkutil::frmoffset = 0;
    }

    // Creates the window as the main window's opening does, and chooses the
    // line as the preferences do; the port opens at reception's first pass.
    Transport& open()
    {
        transport = Transport::touch();
        transport->Seriala.setdevice(0);
        return *transport;
    }

    // The player opens as the main window's does, then the movie.
    bool load(const std::string& path)
    {
        player.Event_Open();
        return player.openmovie(path);
    }

    // Sends bytes from the controller's end and answers the first `count`
    // bytes that come back, running the event loop meanwhile.
    std::string exchange(const std::string& bytes, size_t count, int limitms = 3000)
    {
        line.send(bytes);
        return collect(count, limitms);
    }

    std::string collect(size_t count, int limitms = 3000)
    {
        std::string got;
        rununtil(
            [&] {
                got += line.receive(count - got.size(), std::chrono::milliseconds(0));
                return got.size() >= count;
            },
            limitms);
        return got;
    }

    // Runs the event loop until the port is open.
    bool portopen() { return rununtil([this] { return transport && transport->Seriala.isopen(); }); }

    // The device vanishes, as a pulled adapter does: the far end hangs up
    // and the device's link goes.
    void unplug()
    {
        line.hangup();
        std::filesystem::remove(link);
    }
    // It comes back, under the same link.
    void plugin()
    {
        line.plugin();
        std::filesystem::remove(link);
        std::filesystem::create_symlink(line.device(), link);
    }

    // The main window's main loop, from now on: a poll every 40 ms.
    void startmainloop() { mainloop.start(40); }
    // One poll of the main loop: the player's step, then the movie's idle call.
    void mainpoll()
    {
        player.qtpoll();
        if (const auto& m = player.dkmovie())
            m->idle();
    }

    settingsfolder settings;
    // One screen whose whole area is available, so a keypad stays where put.
    fakescreens screen{{{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}}}};
    pseudoterminal line;
    // Where the port finds the line, as an adapter is found under
    // /dev/serial/by-id: a link that can vanish and come back.
    tempfolder devices;
    const std::filesystem::path link = devices.path() / "usb-deck";
    fakeview scripted;
    playerview& view;
    shellhost host;
    dkmovieplayer player;
    recordedneighbours neighbours;
    std::shared_ptr<Transport> transport;
    QTimer mainloop;
};

}  // namespace vidrex
