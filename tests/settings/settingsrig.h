#pragma once
// The preferences and monitor windows among recorded neighbours: a real
// player over scripted movies, a real protocol engine, a real serial port
// whose machine lists the devices a test gives it (links to
// pseudo-terminals), the layout seams and the menu bar recorded, messages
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

struct recordedneighbours : settingsneighbours {
    fakeview view;
    fakehost host;
    scriptedopener opener;
    dkmovieplayer player{view, host, opener.opener()};
    tckey engine;
    serialport port;
    int updlayouts = 0;
    std::vector<int32_t> defaultlayouts;  // "cuetrip_shape" as each call found it
    std::vector<window*> menubars;
    std::vector<QMenu*> menus;  // given to each window that asks for the bar, when set

    dkmovieplayer& dkplayer() override { return player; }
    tckey& tpoz() override { return engine; }
    serialport& Seriala() override { return port; }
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
