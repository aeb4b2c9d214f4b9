#include "movie/workerthreads.h"

#include <malloc.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace vidrex::workerthreads {
namespace {

// How long the process waits at exit for threads still ending. Stopped
// threads end within a picture's decoding; only one held in the system
// takes longer, and it may never end.
constexpr auto exitpatience = std::chrono::seconds(2);

// Never destroyed: a thread that outlives the wait at exit still finds it.
struct registry {
    std::mutex lock;
    std::condition_variable ended;
    int running = 0;                              // guarded by lock
    std::vector<std::function<void()>> cleanups;  // guarded by lock
};

// The crew of the worker running on this thread.
thread_local std::shared_ptr<crew> owncrew;

void waitatexit();

registry& theregistry()
{
    static registry* r = [] {
        std::atexit(waitatexit);
        return new registry;
    }();
    return *r;
}

void waitatexit()
{
    registry& r = theregistry();
    std::unique_lock<std::mutex> hold(r.lock);
    if (!r.ended.wait_for(hold, exitpatience, [&] { return r.running == 0; }))
        return;
    for (auto it = r.cleanups.rbegin(); it != r.cleanups.rend(); ++it)
        (*it)();
    r.cleanups.clear();
}

}  // namespace

// The allocator's own threshold for mapping a block: left to itself, it
// raises the threshold to the size of each mapped block freed, so that
// after the first picture of a movie is freed, pictures come from the
// threads' heaps instead, and the part of a heap freed last stays with it
// however often the heaps are trimmed.
constexpr int mappedfrom = 128 << 10;

crew::crew()
{
    static std::once_flag fixed;
    std::call_once(fixed, [] { mallopt(M_MMAP_THRESHOLD, mappedfrom); });
}

crew::~crew()
{
    // Runs on the last of the crew to end, after what it held is gone.
    malloc_trim(0);
}

void start(std::function<void()> work, std::shared_ptr<crew> team)
{
    if (!team)
        team = owncrew;
    registry& r = theregistry();
    {
        std::lock_guard<std::mutex> hold(r.lock);
        ++r.running;
    }
    try {
        std::thread([&r, work = std::move(work), team = std::move(team)]() mutable {
            owncrew = std::move(team);
            work();
            work = nullptr;  // what it held goes before the thread counts as ended
            owncrew = nullptr;
            std::lock_guard<std::mutex> hold(r.lock);
            if (--r.running == 0)
                r.ended.notify_all();
        }).detach();
    } catch (...) {
        std::lock_guard<std::mutex> hold(r.lock);
        --r.running;
        throw;
    }
}

void atexit(std::function<void()> cleanup)
{
    registry& r = theregistry();
    std::lock_guard<std::mutex> hold(r.lock);
    r.cleanups.push_back(std::move(cleanup));
}

}  // namespace vidrex::workerthreads
