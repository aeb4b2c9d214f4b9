#include "deck/serialthread.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <memory>

#include "deck/tckey.h"
#include "platform/serialdevices.h"
#include "platform/serialport.h"
#include "tests/deck/fakeowner.h"
#include "tests/support/eventloop.h"
#include "tests/support/pseudoterminal.h"
#include "tests/support/tempfolder.h"

namespace vidrex {
namespace {

using namespace std::chrono_literals;

double cpuseconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// A port on a pseudo-terminal found through a link, as an adapter is found
// under /dev/serial/by-id: the link can vanish and come back.
class SerialThread : public testing::Test {
protected:
    void SetUp() override
    {
        line = std::make_unique<pseudoterminal>();
        link = dir.path() / "usb-deck";
        std::filesystem::create_symlink(line->device(), link);
        setserialdevicelister([this] { return std::vector<std::string>{link.string()}; });
        ASSERT_TRUE(port.setdevice(0));
    }
    void TearDown() override { setserialdevicelister({}); }

    void plugin()
    {
        line = std::make_unique<pseudoterminal>();
        std::filesystem::remove(link);
        std::filesystem::create_symlink(line->device(), link);
    }

    // What reaches the far end while the event loop runs: the first `count`
    // bytes, or whatever came within `limitms`.
    std::string collect(size_t count, int limitms)
    {
        std::string got;
        rununtil(
            [&] {
                got += line->receive(count - got.size(), 0ms);
                return got.size() >= count;
            },
            limitms);
        return got;
    }

    tempfolder dir;
    std::filesystem::path link;
    std::unique_ptr<pseudoterminal> line;
    serialport port;
    std::string received;
    serialthread reader{port, [this](const std::string& b) {
                            received += b;
                            port.write("ack:" + b);  // the reply goes out before the next read
                        }};
};

TEST_F(SerialThread, HandsOnEveryByteInOrderAndRepliesBeforeTheNextRead)
{
    reader.Run();
    ASSERT_TRUE(rununtil([&] { return port.isopen(); }));
    line->send("\x20\x01");
    ASSERT_TRUE(rununtil([&] { return received.size() == 2; }));
    line->send("\x21");
    ASSERT_TRUE(rununtil([&] { return received.size() == 3; }));
    EXPECT_EQ(received, "\x20\x01\x21");
    EXPECT_EQ(line->receive(11, 1000ms), "ack:\x20\x01" "ack:\x21");
}

TEST_F(SerialThread, StopsHandingOnAfterKill)
{
    reader.Run();
    ASSERT_TRUE(rununtil([&] { return port.isopen(); }));
    reader.Kill();
    line->send("late");
    runfor(200);
    EXPECT_EQ(received, "");
}

TEST_F(SerialThread, ReopensAPortClosedByAnotherHand)
{
    reader.Run();
    ASSERT_TRUE(rununtil([&] { return port.isopen(); }));
    port.close();
    ASSERT_TRUE(rununtil([&] { return port.isopen(); }, 500)) << "open again after the next pass";
    line->send("x");
    EXPECT_TRUE(rununtil([&] { return received == "x"; }));
}

TEST_F(SerialThread, VanishedDeviceIsRetriedEverySecondUntilItReturns)
{
    reader.Run();
    ASSERT_TRUE(rununtil([&] { return port.isopen(); }));
    line->hangup();
    std::filesystem::remove(link);
    ASSERT_TRUE(rununtil([&] { return !port.isopen(); }));

    double cpu = cpuseconds();
    runfor(1500);
    EXPECT_LT(cpuseconds() - cpu, 0.5) << "waiting for the device must not spin";
    EXPECT_FALSE(port.isopen());

    plugin();
    ASSERT_TRUE(rununtil([&] { return port.isopen(); }, 2500));
    line->send("back");
    EXPECT_TRUE(rununtil([&] { return received == "back"; }));
}

// A controller sent a frame with a wrong checksum whose third byte reads as
// a command with 15 data bytes: within the connection the framer waits for
// them, and takes the controller's next four requests for some of them. The
// port then opens again for the next controller, whose first request is
// answered alone, with nothing of the last connection's.
TEST_F(SerialThread, ANewConnectionIsAnsweredForItsOwnRequestsAlone)
{
    struct row {
        const char* name;
        std::function<void(serialport&)> reopen;
    };
    const row rows[] = {
        {"the device vanishes and comes back",
         [this](serialport& deck) {
             line->hangup();
             std::filesystem::remove(link);
             ASSERT_TRUE(rununtil([&] { return !deck.isopen(); }));
             plugin();
         }},
        {"another hand closes the port and opens it again",
         [](serialport& deck) {
             deck.close();
             ASSERT_TRUE(deck.open());
         }},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        plugin();
        serialport deck;
        ASSERT_TRUE(deck.setdevice(0));
        tckey engine;
        engine.txout = [&](const std::string& reply) { deck.write(reply); };
        serialthread reception{deck, [&](const std::string& b) { engine.newrxdata(b); },
                               [&] { engine.dropreceived(); }};
        reception.Run();
        ASSERT_TRUE(rununtil([&] { return deck.isopen(); }));

        // Current time, a sense request the deck refuses, play, status.
        const std::string requests = "61 0C 01 6E  60 0A 6A  20 01 21  61 20 03 84";
        line->send(hex("61 20 0F 80  " + requests));
        ASSERT_TRUE(rununtil([&] { return engine.pending() == 16; })) << engine.pending();
        ASSERT_EQ(hexof(collect(1, 100)), "") << "the requests went into the frame under way";

        r.reopen(deck);
        ASSERT_TRUE(rununtil([&] { return deck.isopen(); }, 5000));
        line->send(hex("00 11 11"));  // device type
        std::string replies = collect(5, 3000);
        replies += collect(64, 300);
        EXPECT_EQ(hexof(replies), "12 11 01 A5 C9");
    }
}

TEST_F(SerialThread, PortWithoutDeviceWaitsQuietly)
{
    serialport none;
    std::string got;
    serialthread idle(none, [&](const std::string& b) { got += b; });
    idle.Run();
    double cpu = cpuseconds();
    runfor(1200);
    EXPECT_LT(cpuseconds() - cpu, 0.5);
    EXPECT_FALSE(none.isopen());
}

}  // namespace
}  // namespace vidrex
