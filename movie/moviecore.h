#pragma once
// What a movie's worker threads share with the movie object: its structure,
// its clock, the decoded pictures and the picture for the view.
//
// Locks: each guards the fields listed under it and is held for a few
// instructions, never while decoding or scaling. No code holds two of them,
// except that the picture hook runs under `hooklock_` and may take
// `picturelock_` (order: hooklock_ before picturelock_). The clock and the
// wake-ups take no lock the main thread could wait for.
#include <QImage>
#include <QSize>

#include <atomic>
#include <chrono>
#include <deque>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "movie/framecache.h"
#include "movie/movieclock.h"
#include "movie/movielayout.h"
#include "movie/wakeup.h"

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
    // The time between two refreshes of the screen the picture is shown on.
    std::atomic<wall::duration::rep> refreshinterval{std::chrono::duration_cast<wall::duration>(std::chrono::seconds(1)).count() / 60};

    // --- wake-ups ---
    // The clock, the volume, the picture size or the stop flag changed:
    // wakes every worker. Never waits, so the main thread may call it.
    void notifychange();
    // A picture was decoded: wakes the presenter.
    void notifydecoded();
    // Each worker sleeps on its own wake-up until woken or `deadline`.
    wakeup decoderwake;
    wakeup presenterwake;
    wakeup soundwake;

    // --- the picture for the view ---
    void setpicturesize(int width, int height);
    QSize picturesize() const;  // the size asked for; the recorded size when none
    void publish(QImage image, int64_t frame);
    // An image of this size that was published before and that nobody holds
    // any more, to draw the next picture into; a new one when there is none.
    // Fresh memory for a large image costs far more than drawing into it.
    QImage spareimage(QSize size);
    // The frame last published; -1 before the first.
    int64_t publishedframe() const { return published_.load(); }
    bool picture(QImage& image, int64_t& frame) const;
    void setpicturehook(std::function<void()> hook);

private:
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
