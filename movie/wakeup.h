#pragma once
// How a worker thread sleeps until it is woken or a deadline passes. Waking
// never waits for anything (no lock is shared with the sleeper), so the main
// thread can wake a worker that the system has descheduled at any point.
// A wake before the sleep is kept: the next wait returns at once.
#include <chrono>
#include <optional>

namespace vidrex {

class wakeup {
public:
    wakeup();
    ~wakeup();
    wakeup(const wakeup&) = delete;
    wakeup& operator=(const wakeup&) = delete;

    // Any thread.
    void wake();
    // The one sleeping thread; no deadline sleeps until woken.
    void wait(std::optional<std::chrono::steady_clock::time_point> deadline);

private:
    int fd_;  // an eventfd: its counter holds the wakes not yet taken
};

}  // namespace vidrex
