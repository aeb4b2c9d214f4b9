#include "platform/serialport.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <chrono>

#include "platform/serialdevices.h"

namespace vidrex {

namespace {

// How long one write may wait for room in the device's buffer, in all. A
// reply is a few dozen bytes and the buffer holds seconds of line time, so a
// full buffer means the far end has stopped reading; the core thread must not
// stall on it.
constexpr std::chrono::milliseconds writewait{5};

// A pseudo-terminal has no line to keep parity on: its driver takes a set
// with parity and clears the parity bit. What it reads back is what an
// adapter reads back that dropped parity, so the device itself tells them
// apart: Linux numbers every pseudo-terminal's device under majors 136 to 143.
bool pseudoterminal(int fd)
{
    struct stat device{};
    if (fstat(fd, &device) != 0 || !S_ISCHR(device.st_mode))
        return false;
    const unsigned kind = major(device.st_rdev);
    return kind >= 136 && kind <= 143;
}

// The speed the device receives at. The kernel keeps one of its own in
// CIBAUD, none there meaning the output speed; this C library's cfgetispeed
// answers the output speed either way.
speed_t inputspeed(const termios& t)
{
    const speed_t own = (t.c_cflag & CIBAUD) >> std::countr_zero(unsigned{CIBAUD});
    return own != B0 ? own : cfgetospeed(&t);
}

// tcsetattr succeeds when the device took any part of the settings: only
// reading them back shows an adapter that kept its old speed or byte size,
// or dropped parity or its oddness.
bool tookline(int fd, const termios& wanted)
{
    termios kept{};
    if (tcgetattr(fd, &kept) != 0)
        return false;
    tcflag_t compared = CSIZE | PARENB | PARODD;
    if (pseudoterminal(fd))
        compared &= ~PARENB;
    return inputspeed(kept) == inputspeed(wanted) && cfgetospeed(&kept) == cfgetospeed(&wanted) &&
           (kept.c_cflag & compared) == (wanted.c_cflag & compared);
}

// The deck protocols' line: 38400 baud, 8 data bits, odd parity, 1 stop bit,
// raw bytes both ways, no flow control of any kind.
bool applylinesettings(int fd)
{
    termios t{};
    if (tcgetattr(fd, &t) != 0)
        return false;
    cfmakeraw(&t);
    // cfmakeraw leaves these on when a previous user set them, and neither
    // it nor cfsetispeed clears an input speed of its own.
    t.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK);
    t.c_cflag &= ~(CSTOPB | CRTSCTS | CMSPAR | CIBAUD);
    t.c_cflag |= CS8 | PARENB | PARODD | CLOCAL | CREAD;
    // With VMIN 0 a non-blocking read of an empty port answers 0, the same
    // answer as a hangup; with 1 it answers EAGAIN and 0 means only hangup.
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    cfsetispeed(&t, B38400);
    cfsetospeed(&t, B38400);
    if (tcsetattr(fd, TCSANOW, &t) == 0)
        return tookline(fd, t);
    // A pseudo-terminal may refuse the whole set for parity alone; it still
    // has to take everything else. An adapter that refuses parity would run
    // the line without it against a controller that sends it: not opened.
    if (errno != EINVAL || !pseudoterminal(fd))
        return false;
    t.c_cflag &= ~(PARENB | PARODD);
    return tcsetattr(fd, TCSANOW, &t) == 0 && tookline(fd, t);
}

}  // namespace

serialport::~serialport()
{
    close();
}

bool serialport::setdevice(int index)
{
    close();
    auto devices = serialdevices();
    if (index >= 0 && static_cast<size_t>(index) < devices.size()) {
        device_ = devices[index];
        return true;
    }
    device_.clear();
    return false;
}

bool serialport::setdevice(const std::string& listed)
{
    close();
    auto devices = serialdevices();
    if (std::find(devices.begin(), devices.end(), listed) != devices.end()) {
        device_ = listed;
        return true;
    }
    device_.clear();
    return false;
}

bool serialport::open()
{
    if (fd_ >= 0)
        return true;
    if (device_.empty())
        return false;
    int fd = ::open(device_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Two readers of one line would each get half of every command: take the
    // device for ourselves or not at all. The lock keeps out programs that
    // lock (and a second process of ours, even as root); TIOCEXCL keeps out
    // the others.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || ioctl(fd, TIOCEXCL) != 0 || !applylinesettings(fd)) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    if (descriptorchanged)
        descriptorchanged();
    return true;
}

void serialport::close()
{
    if (fd_ < 0)
        return;
    ioctl(fd_, TIOCNXCL);
    ::close(fd_);
    fd_ = -1;
    if (descriptorchanged)
        descriptorchanged();
}

std::string serialport::readall()
{
    lost_ = false;
    std::string bytes;
    char chunk[4096];
    while (fd_ >= 0) {
        ssize_t n = ::read(fd_, chunk, sizeof chunk);
        if (n > 0) {
            bytes.append(chunk, static_cast<size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n == 0 || errno == EIO || errno == ENXIO || errno == ENODEV) {
            // Hung up or unplugged: the descriptor is dead for good. Close it
            // so that the next open finds the device again when it is back.
            close();
            lost_ = true;
        } else {
            break;  // EAGAIN: nothing more waiting
        }
    }
    return bytes;
}

void serialport::write(std::string_view bytes)
{
    if (fd_ < 0)
        return;
    auto deadline = std::chrono::steady_clock::now() + writewait;
    while (!bytes.empty()) {
        ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return;
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return;
        pollfd room{fd_, POLLOUT, 0};
        if (poll(&room, 1, static_cast<int>(left.count())) <= 0)
            return;
    }
}

void serialport::flush()
{
    if (fd_ >= 0)
        tcflush(fd_, TCIOFLUSH);
}

}  // namespace vidrex
