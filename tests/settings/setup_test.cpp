// The Setup tab: which listed serial device the deck line uses, opened at
// start-up (twice, as the main window's opening does it) and by "OK", the
// port buttons, and the deck protocol. The machine's devices are
// pseudo-terminals under links of chosen names.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <algorithm>
#include <cctype>
#include <poll.h>

#include "settings/preferences.h"
#include "tests/settings/settingsrig.h"

namespace vidrex {
namespace {

constexpr const char* openfailed = "Error opening device serial port.";
constexpr const char* notfound = "serial port not found";

std::string uppercase(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

std::vector<std::string> rows(const QComboBox* list)
{
    std::vector<std::string> texts;
    for (int i = 0; i < list->count(); ++i)
        texts.push_back(list->itemText(i).toStdString());
    return texts;
}

void click(QAbstractButton* b)
{
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
}

class Setup : public testing::Test {
protected:
    // The window shown on its Setup tab, as the menu command leaves it.
    std::shared_ptr<preferences> showsetup()
    {
        auto p = preferences::touch();
        p->showpref();
        p->show();
        p->tabpan->setvalue(preferences::setuptab);
        return p;
    }

    settingsrig rig;
};

// --- start-up ------------------------------------------------------------------------

struct startcase {
    const char* name;
    // The device links the machine lists, in order; each a pseudo-terminal.
    std::vector<std::string> devices;
    // "port02name" as stored; nothing: absent. "@n" stands for device n's
    // full path, "@N" for it in capitals.
    std::optional<std::string> stored;
    // The device the port opened, by index; -1: the port was not touched.
    int opened;
    // The row the Setup tab then selects.
    int row;
};

void PrintTo(const startcase& c, std::ostream* out)
{
    *out << c.name;
}

class StartUp : public testing::TestWithParam<startcase> {
protected:
    std::string resolve(const std::string& text)
    {
        if (text.size() == 2 && text[0] == '@')
            return std::isupper(static_cast<unsigned char>(text[1]))
                       ? uppercase(links.at(static_cast<size_t>(text[1] - 'A')))
                       : links.at(static_cast<size_t>(text[1] - 'a'));
        return text;
    }

    settingsrig rig;
    std::vector<std::string> links;
};

// Whatever is stored, only the listed device of exactly that name is ever
// opened: device names are case-sensitive. The stored text is never
// rewritten.
TEST_P(StartUp, OpensTheListedDeviceOfTheStoredName)
{
    const startcase& c = GetParam();
    for (const std::string& name : c.devices)
        links.push_back(rig.adddevice(name).path.string());
    rig.listdevices(links);
    // A device that is no listed one: its path opens, but must never be.
    pseudoterminal unlisted;
    std::string stored;
    if (c.stored) {
        stored = *c.stored == "unlisted" ? unlisted.device() : resolve(*c.stored);
        config::putconfig("port02name", stored);
    }
    rig.filewrites();

    auto p = rig.startup();
    EXPECT_TRUE(rig.messages.shown.empty());
    if (c.opened < 0) {
        EXPECT_EQ(rig.portchanges, 0) << "the port is not touched";
        EXPECT_EQ(rig.around.port.devicename(), "");
    } else {
        EXPECT_TRUE(rig.around.port.isopen());
        EXPECT_EQ(rig.around.port.devicename(), links.at(static_cast<size_t>(c.opened)));
        EXPECT_EQ(rig.portchanges, 3) << "opened, closed and opened again";
    }
    EXPECT_EQ(rig.filewrites(), 0) << "nothing stored anew";
    EXPECT_EQ(config::getstring("port02name"), stored);

    p->showpref();
    EXPECT_EQ(p->serialpopup->currentIndex(), c.row);
    std::vector<std::string> expected{"none"};
    expected.insert(expected.end(), links.begin(), links.end());
    EXPECT_EQ(rows(p->serialpopup), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Setup, StartUp,
    testing::Values(startcase{"NoStoredName", {"usb-deck"}, std::nullopt, -1, 0},
                    startcase{"NoDevices", {}, "/dev/ttyUSB0", -1, 0},
                    startcase{"ExactName", {"usb-a", "usb-deck"}, "@b", 1, 2},
                    startcase{"NameInOtherCase", {"usb-a", "usb-deck"}, "@B", -1, 0},
                    startcase{"UnlistedPathThatWouldOpen", {"usb-deck"}, "unlisted", -1, 0},
                    startcase{"GarbledName", {"usb-deck"}, std::string("\x01\xff/dev/\t", 8), -1, 0},
                    startcase{"EmptyName", {"usb-deck"}, "", -1, 0},
                    startcase{"FirstOfTwoDifferingInCase", {"usb-deck", "USB-DECK", "usb-z"}, "@a", 0, 1},
                    startcase{"SecondOfTwoDifferingInCase", {"usb-deck", "USB-DECK", "usb-z"}, "@b", 1, 2}),
    [](const testing::TestParamInfo<startcase>& info) { return std::string(info.param.name); });

// The name stays stored, so that the device opens by itself once it can;
// the message shows for each of the two openings at start-up.
TEST_F(Setup, ADeviceThatWillNotOpenShowsTheMessageTwice)
{
    serialdevice& deck = rig.adddevice("usb-deck");
    rig.listdevices({deck.path.string()});
    serialport holder;  // another program holds the device
    ASSERT_TRUE(holder.setdevice(deck.path.string()));
    ASSERT_TRUE(holder.open());
    config::putconfig("port02name", deck.path.string());

    rig.startup();
    EXPECT_EQ(rig.messages.shown, (std::vector<std::string>{openfailed, openfailed}));
    EXPECT_FALSE(rig.around.port.isopen());
    EXPECT_EQ(rig.around.port.devicename(), deck.path.string()) << "the device stays chosen";
    EXPECT_EQ(config::getstring("port02name"), deck.path.string());

    holder.close();
    EXPECT_TRUE(rig.around.port.open()) << "and opens once it is free";
}

// Between the lookup and the opening the device goes: nothing is stored
// and the port is left without a device.
TEST_F(Setup, ADeviceGoneBetweenListingAndOpeningStoresNothing)
{
    serialdevice& deck = rig.adddevice("usb-deck");
    serialdevice& other = rig.adddevice("usb-other");
    config::putconfig("port02name", other.path.string());
    int listings = 0;
    setserialdevicelister([&] {
        ++listings;
        // The lookup still finds it; by the opening it has gone.
        if (listings == 1)
            return std::vector<std::string>{deck.path.string(), other.path.string()};
        return std::vector<std::string>{deck.path.string()};
    });
    rig.filewrites();

    auto p = preferences::touch();
    EXPECT_EQ(rig.messages.shown, (std::vector<std::string>{notfound, openfailed}));
    EXPECT_EQ(rig.around.port.devicename(), "");
    EXPECT_FALSE(rig.around.port.isopen());
    EXPECT_EQ(rig.filewrites(), 0);

    rig.messages.shown.clear();
    p->enableport();  // the main window's second call: no such device now
    EXPECT_TRUE(rig.messages.shown.empty());
    EXPECT_EQ(config::getstring("port02name"), other.path.string());
}

// --- choosing a port ------------------------------------------------------------------

// Two devices whose names differ only in letter case are two devices: the
// one chosen is the one opened.
TEST_F(Setup, OkStoresTheChosenDeviceAndOpensIt)
{
    serialdevice& a = rig.adddevice("usb-deck");
    serialdevice& b = rig.adddevice("USB-DECK");
    rig.listdevices({a.path.string(), b.path.string()});
    config::putconfig("port02name", b.path.string());
    rig.startup();
    auto p = showsetup();
    EXPECT_EQ(p->serialpopup->currentIndex(), 2);

    p->serialpopup->setCurrentIndex(1);
    click(p->portok);
    EXPECT_EQ(config::getstring("port02name"), a.path.string());
    EXPECT_EQ(rig.around.port.devicename(), a.path.string());
    EXPECT_TRUE(rig.around.port.isopen());
    EXPECT_EQ(p->serialpopup->currentIndex(), 1);

    // The device answers on the line it was opened on.
    a.line.send("x");
    EXPECT_TRUE(QTest::qWaitFor([&] { return rig.around.port.readall() == "x"; }, 2000));
}

// "none", "refresh" (which selects "none"), a typed text that is no row's
// and a row whose device has gone since the list was built all store
// nothing; "OK" then opens the configured port again and shows its row.
TEST_F(Setup, OkWithoutADeviceChosenReopensTheConfiguredPort)
{
    struct row {
        const char* name;
        std::function<void(preferences&, settingsrig&)> choose;
    };
    const row rows[] = {
        {"none", [](preferences& p, settingsrig&) { p.serialpopup->setCurrentIndex(0); }},
        {"refresh", [](preferences& p, settingsrig&) { click(p.portrefresh); }},
        {"typed text",
         [](preferences& p, settingsrig&) {
             p.serialpopup->setCurrentIndex(2);
             p.serialpopup->lineEdit()->setText("/dev/typed");
         }},
        {"device gone",
         [](preferences& p, settingsrig& rig) {
             p.serialpopup->setCurrentIndex(2);
             rig.listdevices({rig.devices[0]->path.string()});
         }},
    };
    serialdevice& a = rig.adddevice("usb-a");
    serialdevice& b = rig.adddevice("usb-b");
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        rig.listdevices({a.path.string(), b.path.string()});
        config::putconfig("port02name", a.path.string());
        rig.startup();
        auto p = showsetup();
        r.choose(*p, rig);
        rig.filewrites();
        rig.portchanges = 0;
        click(p->portok);
        EXPECT_EQ(rig.filewrites(), 0);
        EXPECT_EQ(config::getstring("port02name"), a.path.string());
        EXPECT_EQ(rig.portchanges, 2) << "closed and opened again";
        EXPECT_TRUE(rig.around.port.isopen());
        EXPECT_EQ(rig.around.port.devicename(), a.path.string());
        EXPECT_EQ(p->serialpopup->currentIndex(), 1);
        EXPECT_TRUE(rig.messages.shown.empty());
        p->close();
        QCoreApplication::sendPostedEvents();
    }
}

TEST_F(Setup, OkWithNoDevicesStoresNothingAndTouchesNothing)
{
    auto p = showsetup();
    EXPECT_EQ(rows(p->serialpopup), std::vector<std::string>{"none"});
    rig.filewrites();
    click(p->portok);
    EXPECT_EQ(rig.filewrites(), 0);
    EXPECT_EQ(rig.portchanges, 0);
    EXPECT_TRUE(rig.messages.shown.empty());
}

// The close box ends the window; the next touch opens the port again.
TEST_F(Setup, ANewWindowOpensThePortAgain)
{
    serialdevice& deck = rig.adddevice("usb-deck");
    rig.listdevices({deck.path.string()});
    config::putconfig("port02name", deck.path.string());
    rig.startup()->close();
    QCoreApplication::sendPostedEvents();
    rig.portchanges = 0;
    preferences::touch();
    EXPECT_EQ(rig.portchanges, 2) << "closed and opened again";
    EXPECT_TRUE(rig.around.port.isopen());
}

// --- the port buttons ---------------------------------------------------------------

TEST_F(Setup, PortButtonsCloseFlushAndOpenThePort)
{
    serialdevice& deck = rig.adddevice("usb-deck");
    rig.listdevices({deck.path.string()});
    config::putconfig("port02name", deck.path.string());
    rig.startup();
    auto p = showsetup();

    click(p->BevelButton1);
    EXPECT_FALSE(rig.around.port.isopen());
    EXPECT_EQ(rig.around.port.devicename(), deck.path.string()) << "the device stays chosen";
    click(p->BevelButton3);
    EXPECT_TRUE(rig.around.port.isopen());
    EXPECT_TRUE(p->Check->isChecked());

    deck.line.send("stale");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            pollfd waiting{rig.around.port.fd(), POLLIN, 0};
            return poll(&waiting, 1, 0) == 1;
        },
        2000));
    click(p->BevelButton2);
    EXPECT_EQ(rig.around.port.readall(), "") << "flushed";

    serialport holder;
    click(p->BevelButton1);
    ASSERT_TRUE(holder.setdevice(deck.path.string()));
    ASSERT_TRUE(holder.open());
    click(p->BevelButton3);
    EXPECT_FALSE(p->Check->isChecked()) << "held elsewhere: it would not open";
    EXPECT_TRUE(rig.messages.shown.empty()) << "the button shows no message";
}

// --- the protocol -----------------------------------------------------------------------

TEST_F(Setup, ProtocolRadiosSwitchTheEngineAtOnceAndStoreNothing)
{
    auto p = showsetup();
    EXPECT_EQ(p->serialprotocol.value(), 0) << "every run starts with Sony 9-pin";
    rig.filewrites();

    click(p->serialprotocol.member(1));
    EXPECT_EQ(rig.around.engine.protocol, tckey::vdcp);
    EXPECT_FALSE(p->serialprotocol.member(0)->isChecked());
    EXPECT_TRUE(p->serialprotocol.member(1)->isChecked());
    click(p->serialprotocol.member(1));
    EXPECT_EQ(rig.around.engine.protocol, tckey::vdcp);
    click(p->serialprotocol.member(0));
    EXPECT_EQ(rig.around.engine.protocol, tckey::sony);
    click(p->serialprotocol.member(1));
    EXPECT_EQ(rig.filewrites(), 0);

    // A new window shows the engine's protocol.
    p->close();
    QCoreApplication::sendPostedEvents();
    p = showsetup();
    EXPECT_EQ(p->serialprotocol.value(), 1);
}

// The radios show exactly the engine's protocol: one the radios lack
// turns both off, and the engine gets it as it is.
TEST_F(Setup, DisplayprotocolShowsExactlyTheEnginesProtocol)
{
    auto p = showsetup();
    for (int32_t protocol : {1, 0, 2, -1, 1}) {
        SCOPED_TRACE(protocol);
        p->displayprotocol(protocol);
        EXPECT_EQ(rig.around.engine.protocol, protocol);
        EXPECT_EQ(p->serialprotocol.member(0)->isChecked(), protocol == 0);
        EXPECT_EQ(p->serialprotocol.member(1)->isChecked(), protocol == 1);
    }
}

}  // namespace
}  // namespace vidrex
