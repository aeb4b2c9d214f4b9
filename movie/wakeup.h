#pragma once
// How a thread sleeps until another wakes it or a deadline passes, and how
// a worker wakes the main thread. Waking never waits for anything (no lock
// is shared with the sleeper, and nothing of Qt is touched), so the main
// thread can wake a worker that the system has descheduled at any point,
// and a worker can wake the main thread while the application object goes.
// A wake before the sleep is kept: the next wait returns at once.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QSocketNotifier;

namespace vidrex {

class wakeup {
public:
    // Throws std::system_error when the system has no descriptor to give.
    wakeup();
    ~wakeup();
    wakeup(const wakeup&) = delete;
    wakeup& operator=(const wakeup&) = delete;

    // Any thread.
    void wake();
    // The one sleeping thread; no deadline sleeps until woken.
    void wait(std::optional<std::chrono::steady_clock::time_point> deadline);
    // Takes the wakes so far without sleeping.
    void clear();
    int descriptor() const { return fd_; }

private:
    int fd_;  // an eventfd: its counter holds the wakes not yet taken
};

// The main thread's side of a wake-up: its event loop runs `onwake` in a
// later turn after any number of wakes. Made, used and destroyed on the
// main thread; the workers hold the wake-up, which stays open as long as
// any of them does.
class mainthreadwake {
public:
    mainthreadwake(std::shared_ptr<wakeup> wake, std::function<void()> onwake);
    ~mainthreadwake();
    mainthreadwake(const mainthreadwake&) = delete;
    mainthreadwake& operator=(const mainthreadwake&) = delete;

private:
    std::shared_ptr<wakeup> wake_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace vidrex
