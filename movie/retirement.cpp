/*
 * Closed movies' threads are joined on detached helper threads, counted under one mutex; at
 * process exit the singleton's destructor waits for the count to reach zero, then runs registered
 * clean-ups newest first.
 */
#include "movie/retirement.h"

namespace vidrex {

retirement& retirement::instance()
{
    static retirement r;
    return r;
}

void retirement::retire(std::vector<std::thread> threads, std::shared_ptr<void> belongings)
{
    {
        std::lock_guard<std::mutex> hold(lock_);
        // Counted before the helper starts, so the destructor never sees zero while one is
        // pending.
        ++running_;
    }
    std::thread([this, threads = std::move(threads), belongings = std::move(belongings)]() mutable {
        for (auto& t : threads)
            t.join();
        threads.clear();
        // Freed only after every join, since the threads may still use what it holds.
        belongings.reset();
        std::lock_guard<std::mutex> hold(lock_);
        if (--running_ == 0)
            done_.notify_all();
    }).detach();
}

void retirement::atexit(std::function<void()> cleanup)
{
    std::lock_guard<std::mutex> hold(lock_);
    cleanups_.push_back(std::move(cleanup));
}

retirement::~retirement()
{
    std::unique_lock<std::mutex> hold(lock_);
    done_.wait(hold, [&] { return running_ == 0; });
    for (auto it = cleanups_.rbegin(); it != cleanups_.rend(); ++it)
        (*it)();
}

}  // namespace vidrex
