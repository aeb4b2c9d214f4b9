#pragma once
// The product's main loop and Transport window, their serial port on a
// pseudo-terminal, the seams the application shell fills recorded. The
// movie engine's opener and the player's place on screen are passed in, so
// that the same rig runs over scripted movies with a recorded view and over
// real movie files shown in the real view.
#include <QCoreApplication>
#include <QMenu>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/mainloop.h"
#include "common/config.h"
#include "common/dkutil.h"
#include "controls/keybd.h"
#include "deck/transport.h"
#include "platform/screens.h"
#include "platform/serialdevices.h"
#include "tests/controls/settingsfolder.h"
#include "tests/player/playerfixture.h"
#include "tests/support/eventloop.h"
#include "tests/support/pseudoterminal.h"
#include "tests/support/tempfolder.h"

namespace vidrex {

// The main loop with what the windows not built yet would do recorded.
struct recordedshell : mainloop {
    using mainloop::mainloop;

    int saves = 0;
    bool shown = false;
    std::vector<std::string> inrows, outrows;  // as the monitor lists them, top row first
    std::vector<window*> menubars;
    std::vector<QMenu*> menus;  // given to each window that asks for the bar, when set
    int quits = 0;
    int width = 800, height = 600;

    void savetcfile() override { ++saves; }
    bool monitorshown() override { return shown; }
    void insertmonitorrow(monitorlist list, const std::string& line) override
    {
        auto& rows = list == monitorlist::cmdin ? inrows : outrows;
        rows.insert(rows.begin(), line);
    }
    void setmenubar(window& w) override
    {
        menubars.push_back(&w);
        if (!menus.empty())
            w.setmenubar(menus);
    }
    void quit() override { ++quits; }
    int mainwidth() const override { return width; }
    int mainheight() const override { return height; }
};

class transportrig {
public:
    // `onscreen`, when given, must outlive the rig; without it the player's
    // place is recorded in `scripted`.
    explicit transportrig(movieopener opener, playerview* onscreen = nullptr)
        : shell(onscreen ? *onscreen : scripted, std::move(opener))
    {
        dkutil::tcstd = 0;
        dkutil::tczero = 0;
        dkutil::frmoffset = 0;
        std::filesystem::create_symlink(line.device(), link);
        setserialdevicelister([device = link.string()] { return std::vector<std::string>{device}; });
    }

    ~transportrig()
    {
        shell.stoploop();
        if (keybd::exists())
            keybd::touch()->close();
        // The player's reports create the window when there is none.
        if (Transport::exists())
            Transport::touch()->close();
        transport.reset();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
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

    // The player opens as the main window's does, then the movie: whether it
    // opened, nothing when the open has not answered in time.
    std::optional<bool> load(const std::string& path, int limitms = 10000)
    {
        player.Event_Open();
        return openandwait(player, path, limitms);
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

    settingsfolder settings;
    // One screen whose whole area is available, so a keypad stays where put.
    fakescreens screen{{{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}}}};
    pseudoterminal line;
    // Where the port finds the line, as an adapter is found under
    // /dev/serial/by-id: a link that can vanish and come back.
    tempfolder devices;
    const std::filesystem::path link = devices.path() / "usb-deck";
    fakeview scripted;
    recordedshell shell;
    dkmovieplayer& player = shell.dkplayer;
    std::shared_ptr<Transport> transport;
};

}  // namespace vidrex
