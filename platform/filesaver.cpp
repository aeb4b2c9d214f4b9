/*
 * Queues whole-file saves under one mutex and writes them in order on a single worker thread.
 * save() and wait() wake the worker through `changed`, and the worker wakes waiters through `done`
 * after each write.
 */
#include "platform/filesaver.h"

#include "platform/textfiles.h"

namespace vidrex {

namespace {

bool writewhole(const std::filesystem::path& file, const std::vector<std::string>& lines)
{
    return writelines(file, lines);
}

}  // namespace

filesaver::filesaver(std::chrono::milliseconds settletime, writer w)
    : settle(settletime), write(w ? std::move(w) : writewhole), worker([this] { run(); })
{
}

filesaver::~filesaver()
{
    {
        std::lock_guard guard(lock);
        // With `ending` set, run() skips the settle wait and writes what is queued before it
        // returns, so join() waits for every save.
        ending = true;
    }
    changed.notify_all();
    worker.join();
}

void filesaver::save(std::filesystem::path file, std::vector<std::string> lines)
{
    {
        std::lock_guard guard(lock);
        // Only the newest entry is merged: A, B, A stays three writes, which keeps their order.
        if (!queue.empty() && queue.back().file == file) {
            queue.back().lines = std::move(lines);
        } else {
            // The settle time counts from when the queue stopped being empty, not from the latest
            // save, so a steady stream of saves is still written.
            if (queue.empty())
                firstpending = std::chrono::steady_clock::now();
            queue.push_back({std::move(file), std::move(lines)});
        }
    }
    changed.notify_all();
}

bool filesaver::wait()
{
    std::unique_lock guard(lock);
    // A waiter cuts the worker's settle wait short.
    ++waiters;
    changed.notify_all();
    done.wait(guard, [this] { return queue.empty() && !writing; });
    --waiters;
    return lastok;
}

void filesaver::setwriter(writer w)
{
    // Waiting first lets saves already queued go through the old writer.
    wait();
    std::lock_guard guard(lock);
    write = w ? std::move(w) : writewhole;
}

void filesaver::run()
{
    std::unique_lock guard(lock);
    for (;;) {
        changed.wait(guard, [this] { return !queue.empty() || ending; });
        if (queue.empty())
            return;
        // A burst gathers into one save, unless someone waits for the disk.
        changed.wait_until(guard, firstpending + settle, [this] { return waiters > 0 || ending; });
        pending next = std::move(queue.front());
        queue.pop_front();
        writing = true;
        // Copied under the lock and called without it, so save() never waits on a write in
        // progress.
        const writer w = write;
        guard.unlock();
        const bool ok = w(next.file, next.lines);
        guard.lock();
        writing = false;
        lastok = ok;
        done.notify_all();
    }
}

}  // namespace vidrex
