#pragma once
// Threads of movies that were closed finish on their own: a closing movie
// never waits for a decode in progress. The process waits for them at exit,
// so that none is cut off in the middle of freeing what it holds, and only
// then runs the clean-ups registered with atexit() (process-wide libraries
// the threads used).
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vidrex {

class retirement {
public:
    // Made before the first movie, so that it outlives them all.
    static retirement& instance();

    // Joins the threads on a thread of its own, then lets go of `belongings`
    // there, so that freeing what they shared costs the caller nothing.
    void retire(std::vector<std::thread> threads, std::shared_ptr<void> belongings);
    void atexit(std::function<void()> cleanup);

    ~retirement();

private:
    retirement() = default;

    std::mutex lock_;
    std::condition_variable done_;
    int running_ = 0;                              // guarded by lock_
    std::vector<std::function<void()>> cleanups_;  // guarded by lock_
};

}  // namespace vidrex
