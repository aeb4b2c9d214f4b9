#include "movie/wakeup.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>

namespace vidrex {

wakeup::wakeup() : fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

wakeup::~wakeup()
{
    if (fd_ >= 0)
        close(fd_);
}

void wakeup::wake()
{
    uint64_t one = 1;
    while (write(fd_, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

void wakeup::wait(std::optional<std::chrono::steady_clock::time_point> deadline)
{
    pollfd p{fd_, POLLIN, 0};
    timespec limit{};
    timespec* until = nullptr;
    if (deadline) {
        auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(*deadline - std::chrono::steady_clock::now());
        long long ns = left.count() > 0 ? left.count() : 0;
        limit.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
        limit.tv_nsec = static_cast<long>(ns % 1'000'000'000);
        until = &limit;
    }
    if (ppoll(&p, 1, until, nullptr) > 0) {
        uint64_t taken = 0;
        (void)!read(fd_, &taken, sizeof taken);
    }
}

}  // namespace vidrex
