#pragma once
// Pictures of single frames for the cue strip, from readings of the file of
// their own, so that the playing movie is never moved or slowed. Several
// readers make pictures side by side, so that a strip asking for all its
// marks at once waits for about the slowest picture, not for all of them
// in a row; a reader left idle lets its reading of the file go.
#include <QImage>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "movie/handoff.h"
#include "movie/movielayout.h"
#include "movie/wakeup.h"

namespace vidrex {

// Who waits for a picture, on the main thread. The readers only ever ask
// whether it still exists, never hold it: what `done` captures is freed on
// the main thread.
struct pictureasker {
    std::function<void(const QImage&)> done;
};

// Between the movie (main thread) and its readers. The main thread's side
// takes no lock.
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

    // `mainwake` wakes the main thread for each answer. Throws
    // std::system_error when the system has no descriptor for a reader's
    // wake-up.
    explicit thumbnailqueue(std::shared_ptr<wakeup> mainwake);

    // The main thread's side.
    // Wakes one idle reader; when every reader is busy, the first to finish
    // takes the question.
    void ask(job j);
    std::vector<answer> takeanswers() { return answers_.take(); }
    // Drops every question not yet answered; the readers end.
    void stop();

    // The readers' side.
    int readers() const { return static_cast<int>(wakes_.size()); }
    // Reader `reader`'s next question, oldest first: waits for one until
    // `deadline` (none: for as long as it takes); nothing once stopped or
    // when the deadline has passed.
    std::optional<job> nextjob(int reader, std::optional<std::chrono::steady_clock::time_point> deadline);
    void give(answer a);
    // Set by stop(); it also interrupts the readers' reading of the file.
    const std::atomic<bool>& stopped() const { return stopped_; }

private:
    // The oldest question, when there is one; `more` tells whether others
    // wait behind it.
    std::optional<job> take(bool& more);
    // Wakes one reader that sleeps or is about to; false when all are busy.
    bool wakeidle();

    const std::shared_ptr<wakeup> mainwake_;
    std::vector<std::unique_ptr<wakeup>> wakes_;  // one per reader, each its only sleeper
    std::atomic<bool> stopped_{false};
    // A bit per reader that sleeps or is about to. A reader sets its bit
    // before it looks for a question and the main thread puts a question
    // before it looks for a bit, so a question never waits while a reader
    // sleeps. Whoever clears a bit wakes that reader.
    std::atomic<uint32_t> idle_{0};
    handoff<job> jobs_;
    handoff<answer> answers_;

    // The readers' own: one of them at a time takes from jobs_.
    std::mutex takelock_;
    std::deque<job> taken_;  // guarded by takelock_
};

// Runs the first reader, after starting the others on threads of their
// own; returns once stopped.
void thumbnailloop(std::shared_ptr<thumbnailqueue> queue, std::shared_ptr<const movielayout> layout);

}  // namespace vidrex
