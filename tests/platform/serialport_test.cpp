#include "platform/serialport.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/serialdevices.h"
#include "tests/support/pseudoterminal.h"
#include "tests/support/tempfolder.h"

// How the device answers the next settings it is given: 0 takes them as the
// terminal driver does, anything else refuses them with that errno. With
// nothing scripted every call reaches the driver.
std::deque<int> settinganswers;

// A serial adapter played over a pseudo-terminal: while set, the device
// reads as a USB serial adapter, and reading the settings back answers the
// last set it took, changed by what this function says the adapter kept.
std::function<void(termios&)> adapterkeeps;
termios adaptersettings{};

// Stand in for the C library's tcsetattr, tcgetattr and fstat in this test
// program, so that a test can play a device that refuses or changes
// settings a pseudo-terminal would take.
extern "C" int tcsetattr(int fd, int when, const termios* settings) noexcept
{
    using driver = int (*)(int, int, const termios*);
    static const auto real = reinterpret_cast<driver>(dlsym(RTLD_NEXT, "tcsetattr"));
    int answer = 0;
    if (!settinganswers.empty()) {
        answer = settinganswers.front();
        settinganswers.pop_front();
    }
    if (answer == 0) {
        adaptersettings = *settings;
        return real(fd, when, settings);
    }
    errno = answer;
    return -1;
}

extern "C" int tcgetattr(int fd, termios* settings) noexcept
{
    using driver = int (*)(int, termios*);
    static const auto real = reinterpret_cast<driver>(dlsym(RTLD_NEXT, "tcgetattr"));
    const int answer = real(fd, settings);
    if (answer == 0 && adapterkeeps) {
        *settings = adaptersettings;
        adapterkeeps(*settings);
    }
    return answer;
}

extern "C" int fstat(int fd, struct stat* status) noexcept
{
    using driver = int (*)(int, struct stat*);
    static const auto real = reinterpret_cast<driver>(dlsym(RTLD_NEXT, "fstat"));
    const int answer = real(fd, status);
    constexpr unsigned usbserial = 188;  // ttyUSB devices
    if (answer == 0 && adapterkeeps && S_ISCHR(status->st_mode))
        status->st_rdev = makedev(usbserial, minor(status->st_rdev));
    return answer;
}

namespace vidrex {
namespace {

using namespace std::chrono_literals;

std::string everybytevalue()
{
    std::string bytes;
    for (int b = 0; b < 256; ++b)
        bytes += static_cast<char>(b);
    return bytes;
}

// The machine's serial devices are whatever the test lists.
class SerialPort : public ::testing::Test {
protected:
    void SetUp() override
    {
        setserialdevicelister([this] { return devices; });
    }
    void TearDown() override { setserialdevicelister({}); }

    // Opens the port on the line's device, listed as the only device.
    void openon(const pseudoterminal& line)
    {
        devices = {line.device()};
        ASSERT_TRUE(port.setdevice(0));
        ASSERT_TRUE(port.open());
    }

    // Reads until `count` bytes have come or `within` has passed.
    std::string readatleast(size_t count, std::chrono::milliseconds within = 1s)
    {
        auto deadline = std::chrono::steady_clock::now() + within;
        std::string bytes;
        while (bytes.size() < count && std::chrono::steady_clock::now() < deadline) {
            pollfd waiting{port.fd(), POLLIN, 0};
            poll(&waiting, 1, 10);
            bytes += port.readall();
        }
        return bytes;
    }

    std::vector<std::string> devices;
    serialport port;
};

TEST_F(SerialPort, EveryByteValuePassesBothWaysUnchanged)
{
    pseudoterminal line;
    openon(line);
    std::string all = everybytevalue();

    line.send(all);
    EXPECT_EQ(readatleast(all.size()), all);
    EXPECT_EQ(readatleast(1, 50ms), "") << "nothing added";
    EXPECT_EQ(line.receive(1, 50ms), "") << "nothing echoed";

    port.write(all);
    EXPECT_EQ(line.receive(all.size(), 1000ms), all);
    EXPECT_EQ(line.receive(1, 50ms), "") << "nothing added";
}

TEST_F(SerialPort, ReadallReturnsAtOnceWhenNothingWaits)
{
    pseudoterminal line;
    openon(line);
    // A read that waited for data would come back with this byte.
    std::thread late([&] {
        std::this_thread::sleep_for(300ms);
        line.send("x");
    });

    EXPECT_EQ(port.readall(), "");
    EXPECT_TRUE(port.isopen());
    EXPECT_FALSE(port.lost());

    late.join();
    EXPECT_EQ(readatleast(1), "x");
}

TEST_F(SerialPort, ReadallDrainsABurstSentInPieces)
{
    pseudoterminal line;
    openon(line);
    // More than one read's worth, in uneven pieces.
    std::string burst;
    for (size_t piece : {1, 2, 7, 4096, 3000, 5}) {
        std::string bytes(piece, static_cast<char>('a' + burst.size() % 26));
        line.send(bytes);
        burst += bytes;
    }

    EXPECT_EQ(port.readall(), burst);
    EXPECT_EQ(port.readall(), "");
}

TEST_F(SerialPort, OpenCloseAndChoice)
{
    pseudoterminal line, other;
    devices = {line.device(), other.device()};
    EXPECT_FALSE(port.open()) << "no device chosen";
    EXPECT_EQ(port.devicename(), "");

    ASSERT_TRUE(port.setdevice(0));
    EXPECT_EQ(port.devicename(), line.device());
    ASSERT_TRUE(port.open());
    int fd = port.fd();
    EXPECT_TRUE(port.open()) << "an open port stays open";
    EXPECT_EQ(port.fd(), fd);

    // Held by this port, the device does not open for another.
    serialport rival;
    ASSERT_TRUE(rival.setdevice(line.device()));
    EXPECT_FALSE(rival.open());

    port.close();
    EXPECT_FALSE(port.isopen());
    EXPECT_EQ(port.fd(), -1);
    EXPECT_EQ(port.devicename(), line.device()) << "closing keeps the device";
    EXPECT_TRUE(rival.open());
    rival.close();
    EXPECT_TRUE(port.open());

    // Choosing another device closes the one in use.
    ASSERT_TRUE(port.setdevice(other.device()));
    EXPECT_FALSE(port.isopen());
    EXPECT_EQ(port.devicename(), other.device());
    EXPECT_TRUE(port.open());
    line.send("not for us");
    other.send("ok");
    EXPECT_EQ(readatleast(2), "ok");
    EXPECT_EQ(readatleast(1, 50ms), "");
}

TEST_F(SerialPort, DeviceNotInTheListIsNeverOpened)
{
    tempfolder dir;
    pseudoterminal listed, unlisted;
    std::filesystem::path link = dir.path() / "Deck-if00";
    std::filesystem::create_symlink(listed.device(), link);
    devices = {link.string()};

    int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, unlisted.device().c_str(), IN_OPEN), 0);
    auto opened = [&] {
        char events[4096];
        return read(watch, events, sizeof events) > 0;
    };

    struct Case {
        const char* what;
        std::function<bool()> choose;
    } cases[] = {
        {"index past the end", [&] { return port.setdevice(1); }},
        {"negative index", [&] { return port.setdevice(-1); }},
        {"path not listed", [&] { return port.setdevice(unlisted.device()); }},
        {"listed name in other letter case", [&] { return port.setdevice((dir.path() / "deck-if00").string()); }},
        {"empty name", [&] { return port.setdevice(std::string()); }},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(port.setdevice(0));
        EXPECT_FALSE(c.choose()) << c.what;
        EXPECT_EQ(port.devicename(), "") << c.what << ": the earlier choice is dropped";
        EXPECT_FALSE(port.open()) << c.what;
    }
    EXPECT_FALSE(opened());

    // The watch does see an opening.
    serialport direct;
    devices = {unlisted.device()};
    ASSERT_TRUE(direct.setdevice(0));
    ASSERT_TRUE(direct.open());
    EXPECT_TRUE(opened());
    close(watch);
}

TEST_F(SerialPort, VanishedDeviceClosesThePortAndOpensAgainWhenBack)
{
    // Found by a link, as /dev/serial/by-id/ finds an adapter: the link goes
    // with the adapter and comes back with it, to a new device.
    tempfolder dir;
    std::filesystem::path link = dir.path() / "usb-adapter";
    auto line = std::make_unique<pseudoterminal>();
    std::filesystem::create_symlink(line->device(), link);
    devices = {link.string()};
    ASSERT_TRUE(port.setdevice(0));
    ASSERT_TRUE(port.open());

    line->hangup();
    std::filesystem::remove(link);
    port.write("into nowhere");  // ignored, harmlessly
    EXPECT_EQ(port.readall(), "");
    EXPECT_TRUE(port.lost());
    EXPECT_FALSE(port.isopen());
    EXPECT_EQ(port.fd(), -1);
    EXPECT_EQ(port.devicename(), link.string());

    EXPECT_EQ(port.readall(), "");
    EXPECT_FALSE(port.lost()) << "the loss is reported once";
    EXPECT_FALSE(port.open()) << "while the device is away";

    line = std::make_unique<pseudoterminal>();
    std::filesystem::create_symlink(line->device(), link);
    ASSERT_TRUE(port.open());
    line->send("back");
    EXPECT_EQ(readatleast(4), "back");
    EXPECT_FALSE(port.lost());
}

TEST_F(SerialPort, WriteGivesUpWhenTheFarEndStopsReading)
{
    pseudoterminal line;
    openon(line);
    // Should the write wait for room, this reader gives it room after a
    // while, and the write comes back only once it has begun.
    std::mutex m;
    std::condition_variable done;
    bool written = false;
    std::atomic<bool> drained{false};
    std::thread reader([&] {
        std::unique_lock lock(m);
        if (done.wait_for(lock, 5s, [&] { return written; }))
            return;
        drained = true;
        while (!written) {
            lock.unlock();
            line.receive(1 << 16, 10ms);
            lock.lock();
        }
    });

    port.write(std::string(1 << 20, 'r'));
    {
        std::lock_guard lock(m);
        written = true;
    }
    done.notify_one();
    reader.join();
    EXPECT_FALSE(drained) << "the write waited for the far end";
}

TEST_F(SerialPort, FlushDropsWaitingInput)
{
    pseudoterminal line;
    openon(line);
    line.send("stale");
    pollfd waiting{port.fd(), POLLIN, 0};
    ASSERT_EQ(poll(&waiting, 1, 1000), 1);

    port.flush();
    EXPECT_EQ(port.readall(), "");
    line.send("fresh");
    EXPECT_EQ(readatleast(5), "fresh");
}

TEST_F(SerialPort, OpensWithTheDeckLineSettingsWhateverWasSetBefore)
{
    pseudoterminal line;
    {
        // A previous user left the device cooked, slow, with flow control.
        int fd = ::open(line.device().c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(fd, 0);
        termios t{};
        tcgetattr(fd, &t);
        t.c_iflag |= IXON | IXOFF | IXANY | ICRNL | INPCK | ISTRIP;
        t.c_oflag |= OPOST | ONLCR;
        t.c_lflag |= ICANON | ECHO | ISIG | IEXTEN;
        t.c_cflag = (t.c_cflag & ~CSIZE) | CS7 | CSTOPB | CRTSCTS;
        cfsetispeed(&t, B9600);
        cfsetospeed(&t, B9600);
        t.c_cflag |= B4800 << 16;  // receiving at a speed of its own
        tcsetattr(fd, TCSANOW, &t);
        close(fd);
    }
    openon(line);

    termios t{};
    ASSERT_EQ(tcgetattr(port.fd(), &t), 0);
    EXPECT_EQ(cfgetispeed(&t), B38400);
    EXPECT_EQ(cfgetospeed(&t), B38400);
    EXPECT_EQ(t.c_cflag & CIBAUD, 0u) << "receiving at the speed it sends";
    EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_EQ(t.c_cflag & (CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(t.c_cflag & (CLOCAL | CREAD), tcflag_t(CLOCAL | CREAD));
    // The pseudo-terminal driver drops parity; a real line keeps it odd.
    if (t.c_cflag & PARENB) {
        EXPECT_TRUE(t.c_cflag & PARODD);
    }
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | IXANY | ICRNL | INPCK | ISTRIP | PARMRK), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
}

// The deck line is tried with odd parity first and, when a pseudo-terminal
// refuses that set as invalid, once more without parity. Whatever the device
// refuses at the end, or does not keep of what it took (read back, the speed
// both ways, 8 bits and odd parity), the port does not open, and the device
// stays free for others. A pseudo-terminal's driver drops parity and keeps
// the rest; an adapter that refuses parity, or reads back the same, would run
// the line without the parity it needs. Nothing is scripted for an adapter's
// second set: were it tried, the driver would take it.
TEST_F(SerialPort, OpensOnlyWhenTheDeviceTakesTheLineSettings)
{
    using kept = std::function<void(termios&)>;
    const kept everything = [](termios&) {};
    const kept oldspeed = [](termios& t) {
        cfsetispeed(&t, B9600);
        cfsetospeed(&t, B9600);
    };
    // The kernel keeps an input speed of its own in CIBAUD, a speed's code
    // moved up 16 bits; this C library's cfsetispeed sets the speed both
    // ways share instead.
    const kept oldinputspeed = [](termios& t) { t.c_cflag = (t.c_cflag & ~CIBAUD) | (B9600 << 16); };
    const kept noparity = [](termios& t) { t.c_cflag &= ~PARENB; };
    const kept evenparity = [](termios& t) { t.c_cflag &= ~PARODD; };
    const kept sevenbits = [](termios& t) { t.c_cflag = (t.c_cflag & ~CSIZE) | CS7; };
    struct row {
        const char* name;
        std::deque<int> answers;  // to the set with parity, then to the set without
        kept adapter;             // none: the pseudo-terminal as its driver is
        bool opens;
    };
    const row rows[] = {
        {"takes them", {0}, nullptr, true},
        {"refuses parity alone", {EINVAL, 0}, nullptr, true},
        {"refuses them outright", {EIO}, nullptr, false},
        {"refuses parity, then the rest too", {EINVAL, EIO}, nullptr, false},
        {"refuses both sets as invalid", {EINVAL, EINVAL}, nullptr, false},
        {"an adapter keeps them", {0}, everything, true},
        {"an adapter refuses parity alone", {EINVAL}, everything, false},
        {"an adapter keeps its old speed", {0}, oldspeed, false},
        {"an adapter keeps its old input speed", {0}, oldinputspeed, false},
        {"an adapter drops parity", {0}, noparity, false},
        {"an adapter makes parity even", {0}, evenparity, false},
        {"an adapter keeps 7 bits", {0}, sevenbits, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        pseudoterminal line;
        devices = {line.device()};
        ASSERT_TRUE(port.setdevice(0));
        settinganswers = r.answers;
        adapterkeeps = r.adapter;
        EXPECT_EQ(port.open(), r.opens);
        EXPECT_TRUE(settinganswers.empty()) << "each scripted answer was asked for";
        settinganswers.clear();
        adapterkeeps = nullptr;
        EXPECT_EQ(port.isopen(), r.opens);
        port.close();

        serialport other;
        ASSERT_TRUE(other.setdevice(line.device()));
        EXPECT_TRUE(other.open()) << "the device is free again";
    }
}

}  // namespace
}  // namespace vidrex
