#include "movie/thumbnails.h"

#include <algorithm>
#include <bit>
#include <system_error>
#include <thread>

#include "movie/picturescaler.h"
#include "movie/videodecoder.h"
#include "movie/workerthreads.h"

namespace vidrex {
namespace {

// Readers side by side: one per core, and no more than a strip's twelve
// marks keep busy at once with some cores to spare, since every reader's
// decoder holds its own pictures.
constexpr unsigned maxreaders = 8;
static_assert(maxreaders <= 32, "a bit of idle_ per reader");
// A reader's codec threads: pictures come one at a time between main-loop
// ticks, and two threads keep them quick without taking cores from playback.
constexpr int codecthreads = 2;
// Walk forward instead of seeking when the next frame is this close.
constexpr int64_t walklimit = 12;
// A reader idle this long lets its reading of the file go, and with it the
// decoder's pictures; the next question opens it again.
constexpr auto idlereading = std::chrono::seconds(2);

// Draws the picture of `frame` into `picture`; false when there is none.
bool drawframe(videodecoder& decoder, picturescaler& scaler, int64_t frame, QImage& picture)
{
    int64_t position = decoder.position();
    if (position < 0 || position > frame || frame - position > walklimit) {
        if (!decoder.seek(frame))
            return false;
    }
    // Pictures nothing refers to need no decoding on the way: only the
    // frame itself is shown.
    decoder.leaveout(videodecoder::sparing::none, frame);
    ff::frame best;
    ff::frame decoded;
    int64_t k = -1;
    while (decoder.next(decoded, k)) {
        if (k > frame && best)
            break;  // the stream lacks the frame: the one before stands for it
        best = std::move(decoded);
        if (k >= frame)
            break;
    }
    return best && scaler.scaleinto(best.get(), picture);
}

// One reader: its own reading of the file, opened on its first question.
void readerloop(const std::shared_ptr<thumbnailqueue>& queue, const std::shared_ptr<const movielayout>& layout,
                int reader)
{
    std::unique_ptr<videodecoder> decoder;
    picturescaler scaler;
    for (;;) {
        std::optional<std::chrono::steady_clock::time_point> deadline;
        if (decoder)
            deadline = std::chrono::steady_clock::now() + idlereading;
        std::optional<thumbnailqueue::job> j = queue->nextjob(reader, deadline);
        if (queue->stopped())
            return;
        if (!j) {
            decoder.reset();
            continue;
        }
        // Drawn unless nobody waits for it any more, or the movie has no picture.
        bool drawn = false;
        if (!j->asker.expired() && !j->picture.isNull()) {
            if (!decoder)
                decoder = videodecoder::open(layout, nullptr, queue->stopped(), codecthreads);
            drawn = decoder && drawframe(*decoder, scaler, j->frame, j->picture);
        }
        queue->give({std::move(j->asker), std::move(j->picture), drawn});
    }
}

}  // namespace

thumbnailqueue::thumbnailqueue(std::shared_ptr<wakeup> mainwake) : mainwake_(std::move(mainwake))
{
    const unsigned readers = std::clamp(std::thread::hardware_concurrency(), 1u, maxreaders);
    for (unsigned i = 0; i < readers; ++i)
        wakes_.push_back(std::make_unique<wakeup>());
}

void thumbnailqueue::ask(job j)
{
    jobs_.put(std::move(j));
    std::atomic_thread_fence(std::memory_order_seq_cst);
    wakeidle();
}

void thumbnailqueue::stop()
{
    stopped_ = true;
    for (auto& w : wakes_)
        w->wake();
}

bool thumbnailqueue::wakeidle()
{
    uint32_t bits = idle_.load();
    while (bits != 0) {
        const uint32_t lowest = bits & (~bits + 1);
        if (idle_.compare_exchange_weak(bits, bits & ~lowest)) {
            wakes_[static_cast<size_t>(std::countr_zero(lowest))]->wake();
            return true;
        }
    }
    return false;
}

std::optional<thumbnailqueue::job> thumbnailqueue::take(bool& more)
{
    std::lock_guard hold(takelock_);
    for (job& put : jobs_.take())
        taken_.push_back(std::move(put));
    std::optional<job> j;
    if (!taken_.empty()) {
        j = std::move(taken_.front());
        taken_.pop_front();
    }
    more = !taken_.empty();
    return j;
}

std::optional<thumbnailqueue::job> thumbnailqueue::nextjob(int reader,
                                                           std::optional<std::chrono::steady_clock::time_point> deadline)
{
    const uint32_t me = 1u << reader;
    for (;;) {
        if (stopped_)
            return std::nullopt;
        idle_.fetch_or(me);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        bool more = false;
        std::optional<job> j = take(more);
        if (j || (deadline && std::chrono::steady_clock::now() >= *deadline)) {
            idle_.fetch_and(~me);
            // Another reader for the questions still waiting.
            if (more)
                wakeidle();
            return j;
        }
        wakes_[static_cast<size_t>(reader)]->wait(deadline);
    }
}

void thumbnailqueue::give(answer a)
{
    answers_.put(std::move(a));
    mainwake_->wake();
}

void thumbnailloop(std::shared_ptr<thumbnailqueue> queue, std::shared_ptr<const movielayout> layout)
{
    for (int reader = 1; reader < queue->readers(); ++reader) {
        try {
            workerthreads::start([queue, layout, reader] { readerloop(queue, layout, reader); });
        } catch (const std::system_error&) {
            break;  // no thread left: fewer readers share the questions
        }
    }
    readerloop(queue, layout, 0);
}

}  // namespace vidrex
