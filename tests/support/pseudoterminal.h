#pragma once
// A pseudo-terminal standing in for a serial line: device() is the path a
// serial port opens, and the far end (the master side) plays the machine at
// the other end of the cable.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

namespace vidrex {

class pseudoterminal {
public:
    pseudoterminal() { plugin(); }
    ~pseudoterminal() { hangup(); }
    pseudoterminal(const pseudoterminal&) = delete;
    pseudoterminal& operator=(const pseudoterminal&) = delete;

    const std::string& device() const { return device_; }
    int far() const { return far_; }

    // Closing the far end hangs the device up and removes its path, as
    // pulling a USB adapter does.
    void hangup()
    {
        if (far_ >= 0)
            ::close(far_);
        far_ = -1;
    }

    // A fresh line after a hangup, as plugging an adapter in again: the
    // device usually comes back under another path.
    void plugin()
    {
        hangup();
        far_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (far_ < 0 || grantpt(far_) != 0 || unlockpt(far_) != 0)
            throw std::runtime_error("no pseudo-terminal");
        char name[128];
        if (ptsname_r(far_, name, sizeof name) != 0)
            throw std::runtime_error("no pseudo-terminal name");
        device_ = name;
    }

    // Sends every byte from the far end, waiting for room as needed.
    void send(std::string_view bytes)
    {
        while (!bytes.empty()) {
            ssize_t n = ::write(far_, bytes.data(), bytes.size());
            if (n > 0) {
                bytes.remove_prefix(static_cast<size_t>(n));
            } else if (n < 0 && errno == EAGAIN) {
                pollfd room{far_, POLLOUT, 0};
                poll(&room, 1, 100);
            } else if (!(n < 0 && errno == EINTR)) {
                throw std::runtime_error("far end cannot send");
            }
        }
    }

    // What reaches the far end: reads until `count` bytes have come or
    // `within` has passed since the call.
    std::string receive(size_t count, std::chrono::milliseconds within)
    {
        auto deadline = std::chrono::steady_clock::now() + within;
        std::string bytes;
        char chunk[4096];
        while (bytes.size() < count) {
            ssize_t n = ::read(far_, chunk, std::min(sizeof chunk, count - bytes.size()));
            if (n > 0) {
                bytes.append(chunk, static_cast<size_t>(n));
                continue;
            }
            // EAGAIN, or EIO while no one has the device open
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                break;
            pollfd waiting{far_, POLLIN, 0};
            poll(&waiting, 1, static_cast<int>(std::min<long long>(left.count(), 10)));
            if (waiting.revents & POLLHUP)  // no one has the device open: poll will not wait
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return bytes;
    }

private:
    int far_ = -1;
    std::string device_;
};

}  // namespace vidrex
