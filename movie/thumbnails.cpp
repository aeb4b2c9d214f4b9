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

QImage pictureof(videodecoder& decoder, picturescaler& scaler, int64_t frame)
{
    const movielayout& m = decoder.layout();
    int64_t position = decoder.position();
    if (position < 0 || position > frame || frame - position > walklimit) {
        if (!decoder.seek(frame))
            return {};
    }
    ff::frame best;
    ff::frame picture;
    int64_t k = -1;
    while (decoder.next(picture, k)) {
        if (k > frame && best)
            break;  // the stream lacks the frame: the one before stands for it
        best = std::move(picture);
        if (k >= frame)
            break;
    }
    return best ? scaler.scale(best.get(), m.width, m.height) : QImage();
}

}  // namespace

void thumbnailqueue::ask(uint64_t id, int64_t frame)
{
    {
        std::lock_guard<std::mutex> hold(lock_);
        jobs_.emplace_back(id, frame);
    }
    wake_.notify_one();
}

std::vector<std::pair<uint64_t, QImage>> thumbnailqueue::takefinished()
{
    std::lock_guard<std::mutex> hold(lock_);
    return std::exchange(finished_, {});
}

void thumbnailqueue::stop()
{
    {
        std::lock_guard<std::mutex> hold(lock_);
        stopped_ = true;
    }
    wake_.notify_all();
}

bool thumbnailqueue::nextjob(uint64_t& id, int64_t& frame)
{
    std::unique_lock<std::mutex> hold(lock_);
    wake_.wait(hold, [&] { return stopped_ || !jobs_.empty(); });
    if (stopped_)
        return false;
    std::tie(id, frame) = jobs_.front();
    jobs_.pop_front();
    return true;
}

void thumbnailqueue::finish(uint64_t id, QImage picture)
{
    {
        std::lock_guard<std::mutex> hold(lock_);
        finished_.emplace_back(id, std::move(picture));
    }
    if (announce_)
        announce_();
}

void thumbnailloop(std::shared_ptr<thumbnailqueue> queue, std::shared_ptr<const movielayout> layout)
{
    ff::asbackgroundthread();
    std::unique_ptr<videodecoder> decoder;
    picturescaler scaler;
    uint64_t id = 0;
    int64_t frame = 0;
    while (queue->nextjob(id, frame)) {
        if (!decoder && layout->videostream >= 0)
            decoder = videodecoder::open(layout, thumbnailthreads);
        queue->finish(id, decoder ? pictureof(*decoder, scaler, frame) : QImage());
    }
}

void thumbnaildelivery::ask(int64_t frame, std::function<void(const QImage&)> done)
{
    uint64_t id = nextid_++;
    waiting_[id] = std::move(done);
    queue_->ask(id, frame);
}

void thumbnaildelivery::deliver()
{
    if (!queue_)
        return;
    for (auto& [id, picture] : queue_->takefinished()) {
        auto it = waiting_.find(id);
        if (it == waiting_.end())
            continue;
        auto done = std::move(it->second);
        waiting_.erase(it);
        if (done)
            done(picture);
    }
}

}  // namespace vidrex
