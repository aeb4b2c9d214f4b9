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
// memory kept so is given back to the system, all but a few megabytes at
// the top of each thread's heap (see setallocator()).
class crew {
public:
    crew() = default;
    ~crew();
    crew(const crew&) = delete;
    crew& operator=(const crew&) = delete;
};

// Runs `work` on a new thread, one of `team`; with none, one of the crew
// of the worker that calls it, if any. Throws std::system_error when the
// system has no thread to give.
void start(std::function<void()> work, std::shared_ptr<crew> team = nullptr);

void atexit(std::function<void()> cleanup);

// Called first on each of a movie's workers that decode or scale pictures:
// they, and the codec threads FFmpeg starts from them, run as batch
// threads, so that a deck's answer on the main thread never waits for
// them. Linux keeps the policy per thread, and a new thread inherits it.
void runasbatch();
// Called first on the sound worker: it, and the device's thread SDL starts
// from it, run as ordinary threads whatever thread started the worker, so
// that the device never runs dry.
void runasordinary();

// Sets the process's allocator for the movies: the blocks read and freed
// for each frame are kept for the next, decoded pictures are mapped memory
// of their own, and a heap keeps little at its top. Process-wide: called
// once, where the movie engine loads.
void setallocator();

}  // namespace vidrex::workerthreads
