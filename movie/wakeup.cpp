/*
 * Builds the wake-up on a nonblocking eventfd: wake() adds one to its counter, and wait() polls
 * the descriptor until it is readable or the deadline passes, then reads the counter back to zero,
 * so any number of earlier wakes end just one wait. mainthreadwake hands the same descriptor to a
 * QSocketNotifier on the main thread.
 */
#include "movie/wakeup.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <QSocketNotifier>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <system_error>

namespace vidrex {

wakeup::wakeup() : fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    // Without its descriptor a sleeper would never be woken.
    if (fd_ < 0)
        throw std::system_error(errno, std::generic_category(), "eventfd for a movie thread's wake-up");
}

wakeup::~wakeup()
{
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
        // A deadline already past gives a zero timeout, so ppoll only checks for a wake.
        long long ns = left.count() > 0 ? left.count() : 0;
        limit.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
        limit.tv_nsec = static_cast<long>(ns % 1'000'000'000);
        until = &limit;
    }
    // Only a readable descriptor is emptied; a timeout or interrupted ppoll keeps any wake for the
    // next wait.
    if (ppoll(&p, 1, until, nullptr) > 0)
        clear();
}

void wakeup::clear()
{
    // Reading an eventfd takes its whole counter; on zero the nonblocking read fails harmlessly.
    uint64_t taken = 0;
    (void)!read(fd_, &taken, sizeof taken);
}

mainthreadwake::mainthreadwake(std::shared_ptr<wakeup> wake, std::function<void()> onwake)
    : wake_(std::move(wake)), notifier_(std::make_unique<QSocketNotifier>(wake_->descriptor(), QSocketNotifier::Read))
{
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [wake = wake_.get(), onwake = std::move(onwake)] {
        // Emptying the counter first stops the notifier firing again for the same wakes.
        wake->clear();
        onwake();  // may destroy this object: nothing of it is touched after
    });
}

mainthreadwake::~mainthreadwake() = default;

}  // namespace vidrex
