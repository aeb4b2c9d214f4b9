#pragma once
// Pictures of single frames for the cue strip, from a reading of the file of
// their own, so that the playing movie is never moved or slowed.
#include <QImage>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "movie/movielayout.h"

namespace vidrex {

// Between the movie (main thread) and its thumbnail thread.
class thumbnailqueue {
public:
    // `announce` runs on the thumbnail thread after each finished picture.
    explicit thumbnailqueue(std::function<void()> announce) : announce_(std::move(announce)) {}

    void ask(uint64_t id, int64_t frame);
    // Everything finished since the last call: (id, picture) pairs.
    std::vector<std::pair<uint64_t, QImage>> takefinished();
    void stop();

    // The thread's side.
    bool nextjob(uint64_t& id, int64_t& frame);  // waits; false once stopped
    void finish(uint64_t id, QImage picture);

private:
    const std::function<void()> announce_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<std::pair<uint64_t, int64_t>> jobs_;          // guarded by lock_
    std::vector<std::pair<uint64_t, QImage>> finished_;      // guarded by lock_
    bool stopped_ = false;                                   // guarded by lock_
};

// The thread: opens its decoder on the first job; returns once stopped.
void thumbnailloop(std::shared_ptr<thumbnailqueue> queue, std::shared_ptr<const movielayout> layout);

// The main thread's side: the callbacks waiting for their pictures. Only
// ever touched on the main thread.
class thumbnaildelivery {
public:
    void attach(std::shared_ptr<thumbnailqueue> queue) { queue_ = std::move(queue); }
    // Asks for the picture of a frame; `done` runs in a later deliver().
    void ask(int64_t frame, std::function<void(const QImage&)> done);
    // Runs the callbacks of the pictures finished so far.
    void deliver();

private:
    std::shared_ptr<thumbnailqueue> queue_;
    uint64_t nextid_ = 1;
    std::map<uint64_t, std::function<void(const QImage&)>> waiting_;
};

}  // namespace vidrex
