#pragma once
// The movies' worker threads. Each runs on its own, detached: a closing
// movie only tells its threads to stop and never waits for one, and each
// frees what it holds as it ends. At exit the process waits a moment for
// them, so that none is cut off in the middle of using a process-wide
// library, and then runs the clean-ups registered with atexit() (those
// libraries'). A thread that does not end in that moment, such as one held
// in a system call by a stalled network share, is not waited for: the
// process exits without the clean-ups.
#include <functional>
#include <memory>

namespace vidrex::workerthreads {

// The threads that work for one owner, such as a movie. The allocator keeps
// what a thread frees for that thread to use again, and a movie's threads
// free their pictures as they end: once the last of a crew has ended, the
// memory kept so is given back to the system. The first crew also keeps
// every large block of the process in memory mapped for it alone, given
// back as soon as it is freed.
class crew {
public:
    crew();
    ~crew();
    crew(const crew&) = delete;
    crew& operator=(const crew&) = delete;
};

// Runs `work` on a new thread, one of `team`; with none, one of the crew
// of the worker that calls it, if any. Throws std::system_error when the
// system has no thread to give.
void start(std::function<void()> work, std::shared_ptr<crew> team = nullptr);

void atexit(std::function<void()> cleanup);

}  // namespace vidrex::workerthreads
