#pragma once
// The preferences and monitor windows among recorded neighbours: behind the
// windows' narrow view of them a real player over scripted movies, a real
// protocol engine, a real serial port whose machine lists the devices a
// test gives it (links to pseudo-terminals); the layout seams and the menu bar recorded, messages
// recorded, and the settings in a fresh folder with their file writes
// counted.
#include <QCoreApplication>
#include <QMenu>
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/config.h"
#include "deck/tckey.h"
#include "platform/messages.h"
#include "platform/serialdevices.h"
#include "platform/serialport.h"
#include "platform/textfiles.h"
#include "player/dkmovieplayer.h"
#include "settings/preferences.h"
#include "settings/settingsneighbours.h"
#include "settings/usbmon.h"
#include "tests/controls/settingsfolder.h"
#include "tests/player/playerfixture.h"
#include "tests/support/pseudoterminal.h"
#include "tests/support/tempfolder.h"

namespace vidrex {

// The real player behind the windows' narrow view of it.
class realplayer final : public settingsplayer {
public:
    explicit realplayer(dkmovieplayer& player) : player(player) {}

    void setpull04(int32_t index) override { player.setpull04(index); }
    void setpull01(int32_t index) override { player.setpull01(index); }
    void setwind(int32_t speed) override { player.setwind(speed); }
    void setmshut(int32_t reload) override { player.mshut = reload; }
    void qtcmdtc(int32_t code, int32_t argument) override { player.qtcmdtc(code, argument); }
    int32_t qttally() const override { return player.qttally(); }
    bool hasmovie() const override { return player.dkmovie() != nullptr; }
    void setmovierate(int32_t rate) override { player.dkmovie()->setrate(rate); }

private:
    dkmovieplayer& player;
};

struct recordedneighbours : settingsneighbours {
    fakeview view;
    fakehost host;
    scriptedopener opener;
    dkmovieplayer player{view, host, opener.opener()};
    realplayer forwindows{player};
    tckey engine;
    serialport port;
    int updlayouts = 0;
    std::vector<int32_t> defaultlayouts;  // "cuetrip_shape" as each call found it
    std::vector<window*> menubars;
    std::vector<QMenu*> menus;  // given to each window that asks for the bar, when set

    settingsplayer& dkplayer() override { return forwindows; }
    int32_t protocol() override { return engine.protocol; }
    void setprotocol(int32_t p) override { engine.setprotocol(p); }
    void setpozrq(bool on) override { engine.setpozrq(on); }
    bool setportdevice(const std::string& listed) override { return port.setdevice(listed); }
    std::string portdevice() override { return port.devicename(); }
    bool openport() override { return port.open(); }
    void closeport() override { port.close(); }
    void flushport() override { port.flush(); }
    void updlayout() override { ++updlayouts; }
    void defaultlayout() override { defaultlayouts.push_back(config::getint("cuetrip_shape")); }
    void setmenubar(window& w) override
    {
        menubars.push_back(&w);
        if (!menus.empty())
            w.setmenubar(menus);
    }
};

// A serial device of the machine: a pseudo-terminal found under a link of
// the name given, as adapters are found under /dev/serial/by-id.
struct serialdevice {
    serialdevice(const std::filesystem::path& folder, const std::string& name) : path(folder / name)
    {
        std::filesystem::create_symlink(line.device(), path);
    }
    pseudoterminal line;
    std::filesystem::path path;
};

class settingsrig {
public:
    settingsrig()
    {
        settingswindows::setneighbours(&around);
        around.port.descriptorchanged = [this] { ++portchanges; };
        config::setsavewriter([this](const std::filesystem::path& f, const std::vector<std::string>& lines) {
            ++writes;
            return writelines(f, lines);
        });
        listdevices({});
    }

    ~settingsrig()
    {
        if (preferences::exists())
            preferences::touch()->close();
        if (usbmon::exists())
            usbmon::touch()->close();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settingswindows::setneighbours(nullptr);
        setserialdevicelister({});
        config::waitsaved();
        config::setsavewriter({});
    }

    // The machine lists these devices from now on.
    void listdevices(std::vector<std::string> devices)
    {
        setserialdevicelister([devices] { return devices; });
    }

    serialdevice& adddevice(const std::string& name)
    {
        devices.push_back(std::make_unique<serialdevice>(folder.path(), name));
        return *devices.back();
    }

    // The settings file's writes since the last call, once every save asked
    // for has been made.
    int filewrites()
    {
        config::waitsaved();
        return writes.exchange(0);
    }

    // The main window's opening: the first touch makes the window, whose
    // own opening runs enableport, and then the main window runs it again.
    std::shared_ptr<preferences> startup()
    {
        auto p = preferences::touch();
        p->enableport();
        return p;
    }

    settingsfolder settings;
    recordedneighbours around;
    messagerecorder messages;
    tempfolder folder;
    std::vector<std::unique_ptr<serialdevice>> devices;
    // Opens and closes of the port's descriptor.
    int portchanges = 0;

private:
    std::atomic<int> writes{0};
};

}  // namespace vidrex
