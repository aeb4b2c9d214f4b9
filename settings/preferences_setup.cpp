// The Setup tab: which of the machine's serial devices carries the deck
// line, opening, closing and flushing it on the Transport window's port, and
// the deck protocol. Only the device's name is stored ("port02name"), and it
// is only ever compared with the devices the machine lists: the device
// opened is always a listed one. The protocol is not stored: every run
// starts with Sony 9-pin.
#include <QCheckBox>
#include <QComboBox>
#include <algorithm>

#include "common/config.h"
#include "common/dkutil.h"
#include "platform/messages.h"
#include "platform/serialdevices.h"
#include "settings/preferences.h"
#include "settings/settingsneighbours.h"

namespace vidrex {

namespace {

constexpr const char* portkey = "port02name";
constexpr const char* noport = "none";

bool listed(const std::string& device)
{
    const auto devices = serialdevices();
    return std::find(devices.begin(), devices.end(), device) != devices.end();
}

}  // namespace

void preferences::refreshportlist()
{
    serialpopup->clear();
    serialpopup->addItem(noport);
    for (const std::string& device : serialdevices())
        serialpopup->addItem(QString::fromStdString(device));
    selectportrow(0);
}

// Before the list is first built the rows chosen here do not exist.
void preferences::selectportrow(int row)
{
    if (row >= 0 && row < serialpopup->count())
        serialpopup->setCurrentIndex(row);
}

int preferences::chosenportrow() const
{
    const int row = serialpopup->currentIndex();
    return row >= 0 && serialpopup->itemText(row) == serialpopup->currentText() ? row : -1;
}

// Device names are case-sensitive: "ttyUSB0" and "ttyusb0" are two devices.
// Every device is compared, so of two with the same name the last wins.
int32_t preferences::serialname2num()
{
    const auto devices = serialdevices();
    const std::string configured = config::getstring(portkey);
    selectportrow(0);
    int32_t found = -1;
    for (size_t i = 0; i < devices.size(); ++i) {
        if (devices[i] == configured) {
            found = static_cast<int32_t>(i);
            selectportrow(found + 1);
        }
    }
    return found;
}

// Closes, assigns and opens in one go: the receive path never sees the port
// closed but not yet assigned. The name is stored even when the device
// would not open, so that it opens by itself once it can; a device gone
// since the lookup stores nothing.
void preferences::enableport()
{
    const int32_t i = serialname2num();
    if (i == -1)
        return;
    settingsneighbours& around = settingswindows::neighbours();
    around.closeport();
    around.setportdevice(dkutil::getserialportn(i).value_or(std::string{}));
    selectportrow(i + 1);
    if (!around.openport())
        showmessage("Error opening device serial port.");
    const std::string device = around.portdevice();
    if (!device.empty())
        config::putconfig(portkey, device);
}

// "none", a typed text that is no row, or a device gone since the list was
// built stores nothing; the configured port is opened again in every case.
void preferences::saveport()
{
    const int row = chosenportrow();
    if (row > 0) {
        const std::string device = serialpopup->itemText(row).toStdString();
        if (listed(device))
            config::putconfig(portkey, device);
    }
    enableport();
}

// A radio button that is on already raises nothing, which ends the
// recursion of a radio's handler through here.
void preferences::displayprotocol(int32_t protocol)
{
    settingsneighbours& around = settingswindows::neighbours();
    if (protocol != around.protocol())
        around.setprotocol(protocol);
    if (serialprotocol.member(protocol))
        serialprotocol.turnon(protocol);
    else
        serialprotocol.turnoff();
}

void preferences::portrefresh_Action()
{
    refreshportlist();
}

void preferences::portok_Action()
{
    saveport();
}

void preferences::serialprotocol_Action(int index)
{
    displayprotocol(index);
}

void preferences::BevelButton1_Action()
{
    settingswindows::neighbours().closeport();
}

void preferences::BevelButton2_Action()
{
    settingswindows::neighbours().flushport();
}

void preferences::BevelButton3_Action()
{
    Check->setChecked(settingswindows::neighbours().openport());
}

}  // namespace vidrex
