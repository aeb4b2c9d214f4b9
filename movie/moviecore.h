#pragma once
// What a movie's worker threads share with the movie object: its structure,
// its clock, the decoded pictures and the picture for the view.
//
// The main thread takes no lock here: the clock is read and written without
// one, wake-ups never wait, and pictures pass between the presenter and the
// main thread through atomic hand-offs. A worker descheduled in the middle
// of its work can therefore never hold the main thread up. (The frame
// cache's lock is shared by the workers only.)
#include <QImage>
#include <QSize>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>

#include "movie/framecache.h"
#include "movie/handoff.h"
#include "movie/movieclock.h"
#include "movie/movielayout.h"
#include "movie/wakeup.h"

namespace vidrex {

class moviecore {
public:
    using wall = movieclock::wall;

    // `mainwake` wakes the main thread for each new picture.
    moviecore(std::shared_ptr<const movielayout> layout, size_t cachebudget, std::shared_ptr<wakeup> mainwake);
    ~moviecore();
    moviecore(const moviecore&) = delete;
    moviecore& operator=(const moviecore&) = delete;

    const std::shared_ptr<const movielayout> layout;  // immutable
    movieclock clock;
    framecache cache;
    // Set once, when the movie closes; it also interrupts every reading of the file.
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
    // Main thread.
    void setpicturesize(int width, int height);
    // The size asked for; the recorded size when none.
    QSize picturesize() const;
    // Presenter.
    void publish(QImage image, int64_t frame);
    // An image of this size that was published before and that nobody holds
    // any more, to draw the next picture into; a new one when there is none.
    // Fresh memory for a large image costs far more than drawing into it.
    QImage spareimage(QSize size);
    // The frame last published; -1 before the first. Any thread.
    int64_t publishedframe() const { return published_.load(); }
    // Main thread: the newest picture published, and whether one was
    // published since the last call of newpicture().
    bool picture(QImage& image, int64_t& frame) const;
    bool newpicture() { return unseen_.exchange(false); }

private:
    struct publication {
        QImage image;
        int64_t frame = -1;
    };
    void keep(QImage image);

    const std::shared_ptr<wakeup> mainwake_;
    std::atomic<uint64_t> size_{0};  // width << 32 | height; 0 for the recorded size
    // The newest publication the main thread has not taken yet; owned here.
    mutable std::atomic<publication*> newest_{nullptr};
    std::atomic<int64_t> published_{-1};
    std::atomic<bool> unseen_{false};
    // Main thread only: the publication picture() offers.
    mutable std::unique_ptr<publication> shown_;
    // Pictures the main thread stopped offering, for the presenter to draw
    // into again or to free: freeing a large image is a worker's work.
    mutable handoff<QImage> letgo_;
    // Presenter only: pictures published before, kept a little so that the
    // main thread's copies are seldom the last.
    std::deque<QImage> previous_;
};

}  // namespace vidrex
