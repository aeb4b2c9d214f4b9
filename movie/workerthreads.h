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

namespace vidrex::workerthreads {

// Runs `work` on a new thread. Throws std::system_error when the system
// has no thread to give.
void start(std::function<void()> work);

void atexit(std::function<void()> cleanup);

}  // namespace vidrex::workerthreads
