#pragma once
// The Transport window wired to a player the way the application shell
// wires them, its serial port on a pseudo-terminal, the shell's other
// neighbours recorded:
//   - the player's tallychange goes to Transport.settally, newgotof and
//     newrvsflag to tpoz.updgotof and tpoz.updreversef, and the position the
//     player pushes to tpoz.setframes;
//   - main.xpoll counts and runs one player poll.
// The movie layer is passed in, so that the same rig runs over a scripted
// movie and over real movie files.
#include <QCoreApplication>
#include <chrono>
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
    explicit transportrig(movieopener opener)
        : player(view, host, std::move(opener), [](const std::string&) { return std::nullopt; })
    {
        dkutil::tcstd = 0;
        dkutil::tczero = 0;
        dkutil::frmoffset = 0;
        const std::string device = line.device();
        setserialdevicelister([device] { return std::vector<std::string>{device}; });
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
    }

    ~transportrig()
    {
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

    settingsfolder settings;
    // One screen whose whole area is available, so a keypad stays where put.
    fakescreens screen{{{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}}}};
    pseudoterminal line;
    fakeview view;
    shellhost host;
    dkmovieplayer player;
    recordedneighbours neighbours;
    std::shared_ptr<Transport> transport;
};

}  // namespace vidrex
