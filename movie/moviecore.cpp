#include "movie/moviecore.h"

#include "movie/picturescaler.h"

namespace vidrex {
namespace {

// Pictures the presenter keeps to draw into again (see previous_).
constexpr size_t keptpictures = 2;

uint64_t packsize(int width, int height)
{
    return uint64_t(uint32_t(std::max(0, width))) << 32 | uint32_t(std::max(0, height));
}

}  // namespace

moviecore::moviecore(std::shared_ptr<const movielayout> l, size_t cachebudget, std::shared_ptr<wakeup> mainwake)
    : layout(std::move(l)), clock(layout->timescale, layout->lasttime()), cache(cachebudget),
      decodableend(layout->frames.count()), mainwake_(std::move(mainwake))
{
}

moviecore::~moviecore()
{
    delete newest_.load();
}

void moviecore::notifychange()
{
    // Each wake is a system call on the main thread: only workers that exist.
    if (layout->videostream >= 0) {
        decoderwake.wake();
        presenterwake.wake();
    }
    if (layout->audiostream >= 0)
        soundwake.wake();
}

void moviecore::notifydecoded()
{
    presenterwake.wake();
}

void moviecore::setpicturesize(int width, int height)
{
    uint64_t size = width > 0 && height > 0 ? packsize(width, height) : 0;
    if (size_.exchange(size) != size)
        notifychange();
}

QSize moviecore::picturesize() const
{
    uint64_t size = size_.load();
    if (size == 0)
        return QSize(layout->width, layout->height);
    return QSize(int(size >> 32), int(size & 0xffffffff));
}

void moviecore::keep(QImage image)
{
    previous_.push_back(std::move(image));
    if (previous_.size() > keptpictures)
        previous_.pop_front();
}

void moviecore::publish(QImage image, int64_t frame)
{
    auto* fresh = new publication{std::move(image), frame};
    if (publication* untaken = newest_.exchange(fresh, std::memory_order_acq_rel)) {
        keep(std::move(untaken->image));
        delete untaken;
    }
    published_ = frame;
    unseen_ = true;
    decoderwake.wake();  // it may be waiting for the picture to be out
    mainwake_->wake();
}

QImage moviecore::spareimage(QSize size)
{
    for (QImage& image : letgo_.take())
        keep(std::move(image));
    // An image only this thread holds stays that way: copies leave through
    // picture(), which never sees these again.
    for (auto it = previous_.begin(); it != previous_.end(); ++it) {
        if (it->size() == size && it->isDetached()) {
            QImage spare = std::move(*it);
            previous_.erase(it);
            return spare;
        }
    }
    return picturescaler::newimage(size);
}

bool moviecore::picture(QImage& image, int64_t& frame) const
{
    if (publication* fresh = newest_.exchange(nullptr, std::memory_order_acq_rel)) {
        if (shown_)
            letgo_.put(std::move(shown_->image));
        shown_.reset(fresh);
    }
    if (!shown_)
        return false;
    image = shown_->image;
    frame = shown_->frame;
    return true;
}

}  // namespace vidrex
