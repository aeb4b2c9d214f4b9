#include "movie/thumbnails.h"

#include "movie/picturescaler.h"
#include "movie/videodecoder.h"

namespace vidrex {
namespace {

// Thumbnails come one at a time between main-loop ticks: two decoder
// threads keep them quick without taking cores from playback.
constexpr int thumbnailthreads = 2;
// Walk forward instead of seeking when the next frame is this close.
constexpr int64_t walklimit = 12;

// Draws the picture of `frame` into `picture`; false when there is none.
bool drawframe(videodecoder& decoder, picturescaler& scaler, int64_t frame, QImage& picture)
{
    int64_t position = decoder.position();
    if (position < 0 || position > frame || frame - position > walklimit) {
        if (!decoder.seek(frame))
            return false;
    }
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

}  // namespace

void thumbnailqueue::ask(job j)
{
    jobs_.put(std::move(j));
    wake_.wake();
}

void thumbnailqueue::stop()
{
    stopped_ = true;
    wake_.wake();
}

std::vector<thumbnailqueue::job> thumbnailqueue::nextjobs()
{
    for (;;) {
        if (stopped_)
            return {};
        std::vector<job> jobs = jobs_.take();
        if (!jobs.empty())
            return jobs;
        wake_.wait(std::nullopt);
    }
}

void thumbnailqueue::give(answer a)
{
    answers_.put(std::move(a));
    mainwake_->wake();
}

void thumbnailloop(std::shared_ptr<thumbnailqueue> queue, std::shared_ptr<const movielayout> layout)
{
    ff::asbackgroundthread();
    std::unique_ptr<videodecoder> decoder;
    picturescaler scaler;
    for (;;) {
        std::vector<thumbnailqueue::job> jobs = queue->nextjobs();
        if (jobs.empty())
            return;
        for (thumbnailqueue::job& j : jobs) {
            if (queue->stopped())
                return;
            // Drawn unless nobody waits for it any more, or the movie has no picture.
            bool drawn = false;
            if (!j.asker.expired() && !j.picture.isNull()) {
                if (!decoder)
                    decoder = videodecoder::open(layout, nullptr, queue->stopped(), thumbnailthreads);
                drawn = decoder && drawframe(*decoder, scaler, j.frame, j.picture);
            }
            queue->give({std::move(j.asker), std::move(j.picture), drawn});
        }
    }
}

}  // namespace vidrex
