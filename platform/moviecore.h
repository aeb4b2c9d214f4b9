#pragma once
// What a movie's worker threads share with the movie object: its structure,
// its clock, the decoded pictures and the picture for the view.
//
// Locks: each guards the fields listed under it and is held for a few
// instructions, never while decoding or scaling. No code holds two of them,
// except that the picture hook runs under `hooklock_` and may take
// `picturelock_` (order: hooklock_ before picturelock_).
#include <QImage>
#include <QSize>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/framecache.h"
#include "platform/movieclock.h"
#include "platform/movielayout.h"

namespace vidrex {

class moviecore {
public:
    using wall = movieclock::wall;

    moviecore(std::shared_ptr<const movielayout> layout, size_t cachebudget);

    const std::shared_ptr<const movielayout> layout;  // immutable
    movieclock clock;
    framecache cache;
    std::atomic<bool> stopping{false};
    std::atomic<int> volume{256};
    // Frames from here on could not be decoded (the file ends early).
    std::atomic<int64_t> decodableend{0};

    // --- wake-ups ---
    // The clock, the picture size or the stop flag changed.
    void notifychange();
    // A picture was decoded.
    void notifydecoded();
    // Waits for a change after `seen` (updated), or until `deadline`.
    void waitchange(uint64_t& seen, std::optional<wall::time_point> deadline);
    // Waits for a change or a decoded picture after the ones seen.
    void waitchangeordecoded(uint64_t& seenchange, uint64_t& seendecoded, std::optional<wall::time_point> deadline);

    // --- the picture for the view ---
    void setpicturesize(int width, int height);
    QSize picturesize() const;  // the size asked for; the recorded size when none
    void publish(QImage image, int64_t frame);
    // The frame last published; -1 before the first.
    int64_t publishedframe() const { return published_.load(); }
    bool picture(QImage& image, int64_t& frame) const;
    void setpicturehook(std::function<void()> hook);

private:
    std::mutex wakelock_;
    std::condition_variable wake_;
    uint64_t changes_ = 0;  // guarded by wakelock_
    uint64_t decoded_ = 0;  // guarded by wakelock_

    mutable std::mutex picturelock_;
    QSize size_;            // guarded by picturelock_; empty = recorded size
    QImage picture_;        // guarded by picturelock_
    // The pictures published before, kept a little longer so that the copy
    // the main thread holds is seldom the last: freeing a large image is
    // this thread's work, not the main thread's.
    std::deque<QImage> previous_;  // guarded by picturelock_
    int64_t pictureframe_ = -1;  // guarded by picturelock_

    std::atomic<int64_t> published_{-1};

    std::mutex hooklock_;
    std::function<void()> hook_;  // guarded by hooklock_
};

}  // namespace vidrex
