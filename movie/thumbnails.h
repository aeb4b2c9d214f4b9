#pragma once
// Pictures of single frames for the cue strip, from a reading of the file of
// their own, so that the playing movie is never moved or slowed.
#include <QImage>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "movie/handoff.h"
#include "movie/movielayout.h"
#include "movie/wakeup.h"

namespace vidrex {

// Who waits for a picture, on the main thread. The thumbnail thread only
// ever asks whether it still exists, never holds it: what `done` captures
// is freed on the main thread.
struct pictureasker {
    std::function<void(const QImage&)> done;
};

// Between the movie (main thread) and its thumbnail thread, without a lock.
class thumbnailqueue {
public:
    // The picture is drawn into an image the main thread made, and every
    // image comes back, drawn or not: memory that one thread allocates and
    // another frees takes the allocator's lock of the first, which a
    // descheduled worker may hold for as long as the system keeps it off a
    // core.
    struct job {
        std::weak_ptr<pictureasker> asker;
        int64_t frame = 0;
        QImage picture;  // 32 bits a pixel, at the size asked for
    };
    struct answer {
        std::weak_ptr<pictureasker> asker;
        QImage picture;
        bool drawn = false;
    };

    // `mainwake` wakes the main thread for each answer.
    explicit thumbnailqueue(std::shared_ptr<wakeup> mainwake) : mainwake_(std::move(mainwake)) {}

    // The main thread's side.
    void ask(job j);
    std::vector<answer> takeanswers() { return answers_.take(); }
    // Drops every question not yet answered; the thread ends.
    void stop();

    // The thread's side.
    // Waits for questions; nothing once stopped.
    std::vector<job> nextjobs();
    void give(answer a);
    // Set by stop(); it also interrupts the thread's reading of the file.
    const std::atomic<bool>& stopped() const { return stopped_; }

private:
    const std::shared_ptr<wakeup> mainwake_;
    wakeup wake_;
    std::atomic<bool> stopped_{false};
    handoff<job> jobs_;
    handoff<answer> answers_;
};

// The thread: opens its decoder on the first job; returns once stopped.
void thumbnailloop(std::shared_ptr<thumbnailqueue> queue, std::shared_ptr<const movielayout> layout);

}  // namespace vidrex
