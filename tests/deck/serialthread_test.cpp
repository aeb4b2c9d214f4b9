#include "deck/serialthread.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <memory>

#include "platform/serialdevices.h"
#include "platform/serialport.h"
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
