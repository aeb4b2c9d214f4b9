// The preferences and monitor windows in the running program: the stored
// serial port opened twice at start-up through the preferences window, the
// preferences shown modally by both of their commands, and the traffic of
// a controller on the line listed in the monitor once "USB Monitor" has
// switched the reporting on.
#include <gtest/gtest.h>

#include <QTest>

#include "platform/messages.h"
#include "platform/serialdevices.h"
#include "settings/preferences.h"
#include "settings/usbmon.h"
#include "tests/app/shellrig.h"
#include "tests/support/pseudoterminal.h"

namespace vidrex {
namespace {

constexpr const char* openfailed = "Error opening device serial port.";

class SettingsWindows : public shellrig {
protected:
    ~SettingsWindows() override
    {
        app.reset();
        setserialdevicelister({});
    }

    // The machine lists these devices, the stored port among them.
    void listdevices(std::vector<std::string> devices)
    {
        setserialdevicelister([devices] { return devices; });
    }
};

// The preferences window is made at start-up, hidden, and its opening
// opens the stored port; the main window's opening then opens it again:
// a port that will not open is reported twice.
TEST_F(SettingsWindows, AStoredPortIsOpenedTwiceAtStartUp)
{
    const std::string missing = "/dev/vidrex-no-such-line";
    listdevices({missing});
    config::putconfig("port02name", missing);
    {
        messagerecorder messages;
        start();
        EXPECT_EQ(messages.shown, (std::vector<std::string>{openfailed, openfailed}));
        EXPECT_FALSE(preferences::touch()->isVisible());
        EXPECT_EQ(Transport::touch()->Seriala.devicename(), missing);
        app.reset();
    }

    pseudoterminal line;
    listdevices({line.device()});
    config::putconfig("port02name", line.device());
    messagerecorder messages;
    start();
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(Transport::touch()->Seriala.isopen());
}

// Both commands fill the window from the settings and show it modally;
// they return once "Close" hides it.
TEST_F(SettingsWindows, BothPreferencesCommandsShowTheWindowModally)
{
    config::putconfig("cuetrip_shape", 2);
    start();
    for (const char* command : {"viewpreferences", "preferencesMenu"}) {
        SCOPED_TRACE(command);
        bool wasmodal = false;
        int shownshape = -1;
        QTimer::singleShot(0, [&] {
            auto p = preferences::touch();
            wasmodal = p->isVisible() && QApplication::activeModalWidget() == p.get();
            shownshape = p->qstrip.value();
            p->kclose->click();
        });
        EXPECT_TRUE(choose(command));
        EXPECT_TRUE(wasmodal);
        EXPECT_EQ(shownshape, 2) << "filled from the settings";
        EXPECT_FALSE(preferences::touch()->isVisible());
    }
}

// Sends a frame as the controller and answers the reply, the event loop
// running meanwhile: the program reads the line from it.
std::string roundtrip(pseudoterminal& line, const std::string& frame, size_t replysize = 3)
{
    line.send(frame);
    std::string reply;
    rununtil([&] {
        reply += line.receive(replysize - reply.size(), std::chrono::milliseconds(0));
        return reply.size() >= replysize;
    });
    return reply;
}

std::vector<std::string> rowsof(const trafficlist& list)
{
    std::vector<std::string> rows;
    for (int i = 0; i < list.rowcount(); ++i)
        rows.push_back(list.row(i));
    return rows;
}

// A controller's PLAY and its acknowledgement, from the line to the lists:
// nothing is listed before the command, everything after it, also once the
// monitor has been hidden and shown again by the command.
TEST_F(SettingsWindows, UsbMonitorListsTheTrafficOnTheLine)
{
    pseudoterminal line;
    listdevices({line.device()});
    config::putconfig("port02name", line.device());
    start();
    auto t = Transport::touch();
    ASSERT_TRUE(t->Seriala.isopen());
    const std::string play("\x20\x01\x21", 3);
    const std::string ack("\x10\x01\x11", 3);

    EXPECT_EQ(roundtrip(line, play), ack);
    EXPECT_FALSE(usbmon::exists() && usbmon::touch()->inMon->rowcount() > 0) << "reporting is off";

    EXPECT_TRUE(choose("viewUSBMonitor"));
    auto monitor = usbmon::touch();
    EXPECT_TRUE(monitor->isVisible());
    EXPECT_TRUE(monitor->fvisible);
    EXPECT_TRUE(t->tpoz.view);
    EXPECT_EQ(roundtrip(line, play), ack);
    ASSERT_EQ(monitor->outMon->rowcount(), 1);
    ASSERT_EQ(monitor->inMon->rowcount(), 1);
    EXPECT_EQ(monitor->inMon->row(0).substr(0, 8), "20 01 21");
    EXPECT_EQ(rowsof(*monitor->outMon), (std::vector<std::string>{"10 01 11 "}));

    monitor->Khide->click();
    EXPECT_EQ(roundtrip(line, play), ack);
    EXPECT_TRUE(choose("viewUSBMonitor"));
    EXPECT_EQ(roundtrip(line, std::string("\x20\x00\x20", 3)), ack);
    ASSERT_EQ(monitor->inMon->rowcount(), 2);
    EXPECT_EQ(monitor->inMon->row(0).substr(0, 8), "20 00 20") << "the line sent while hidden was dropped";
    EXPECT_EQ(monitor->inMon->row(1).substr(0, 8), "20 01 21");
}

}  // namespace
}  // namespace vidrex
