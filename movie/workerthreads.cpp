#include "movie/workerthreads.h"

#include <malloc.h>
#include <pthread.h>
#include <sched.h>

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

void setpolicy(int policy)
{
    sched_param none{};
    pthread_setschedparam(pthread_self(), policy, &none);
}

}  // namespace

// A block below this size comes from the threads' heaps and goes back to
// them when freed, to be taken again at once: a 1080p ProRes or DNxHR
// picture read for each frame (0.3 to 0.9 MB) is below it, and mapped
// afresh for each frame, faulted in page by page, a ProRes one cost 2 to
// 3 ms against 0.1. Decoded pictures are above it: mapped, and given back
// when freed, whichever thread frees them, however long after their crew
// has ended.
constexpr int mappedfrom = 2 << 20;
// What a heap keeps free at its top before it is trimmed when a block is
// freed: twice a block that stays on the heaps, as the allocator's own
// rule has it, so that freeing one block and taking the next does not trim
// and fault in the same pages again; and no more, because trimming all the
// heaps when a crew ends returns everything but their tops (with twice as
// much kept, 200 opens and closes of a 1080p movie left 27 to 47 MB more
// behind instead of 6 to 11).
constexpr int keptattop = 2 * mappedfrom;

void setallocator()
{
    // Either setting also ends the allocator's own raising of both
    // thresholds after each mapped block freed, which would put the large
    // pictures on the heaps too.
    mallopt(M_MMAP_THRESHOLD, mappedfrom);
    mallopt(M_TRIM_THRESHOLD, keptattop);
}

crew::~crew()
{
    // Runs on the last of the crew to end, after what it held is gone.
    malloc_trim(0);
}

void runasbatch()
{
    // A batch thread that wakes never preempts the thread running on its
    // core: on a busy machine the main thread finishes answering the
    // serial line before a worker it woke, or a codec thread another woke,
    // takes the core. Its share of the processor stays a normal thread's.
    setpolicy(SCHED_BATCH);
}

void runasordinary()
{
    setpolicy(SCHED_OTHER);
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
