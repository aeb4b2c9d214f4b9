#include "movie/moviecore.h"

namespace vidrex {
namespace {

// Published pictures kept besides the newest (see previous_).
constexpr size_t keptpictures = 2;

}  // namespace

moviecore::moviecore(std::shared_ptr<const movielayout> l, size_t cachebudget)
    : layout(std::move(l)), clock(layout->timescale, layout->lasttime()), cache(cachebudget),
      decodableend(layout->frames.count())
{
}

void moviecore::notifychange()
{
    decoderwake.wake();
    presenterwake.wake();
    soundwake.wake();
}

void moviecore::notifydecoded()
{
    presenterwake.wake();
}

void moviecore::setpicturesize(int width, int height)
{
    {
        std::lock_guard<std::mutex> hold(picturelock_);
        QSize s(std::max(0, width), std::max(0, height));
        if (s == size_)
            return;
        size_ = s;
    }
    notifychange();
}

QSize moviecore::picturesize() const
{
    std::lock_guard<std::mutex> hold(picturelock_);
    if (size_.width() > 0 && size_.height() > 0)
        return size_;
    return QSize(layout->width, layout->height);
}

void moviecore::publish(QImage image, int64_t frame)
{
    QImage oldest;  // freed here, after the lock is let go
    {
        std::lock_guard<std::mutex> hold(picturelock_);
        previous_.push_back(std::move(picture_));
        if (previous_.size() > keptpictures) {
            oldest = std::move(previous_.front());
            previous_.pop_front();
        }
        picture_ = std::move(image);
        pictureframe_ = frame;
    }
    published_ = frame;
    decoderwake.wake();  // it may be waiting for the picture to be out
    std::lock_guard<std::mutex> hold(hooklock_);
    if (hook_)
        hook_();
}

QImage moviecore::spareimage(QSize size)
{
    {
        std::lock_guard<std::mutex> hold(picturelock_);
        // Copies of pictures leave this class only through picture(), under
        // the same lock, so an image nobody else holds stays that way.
        for (auto it = previous_.begin(); it != previous_.end(); ++it) {
            if (it->size() == size && it->isDetached()) {
                QImage spare = std::move(*it);
                previous_.erase(it);
                return spare;
            }
        }
    }
    return QImage(size, QImage::Format_RGB32);
}

bool moviecore::picture(QImage& image, int64_t& frame) const
{
    std::lock_guard<std::mutex> hold(picturelock_);
    if (pictureframe_ < 0)
        return false;
    image = picture_;
    frame = pictureframe_;
    return true;
}

void moviecore::setpicturehook(std::function<void()> hook)
{
    std::lock_guard<std::mutex> hold(hooklock_);
    hook_ = std::move(hook);
}

}  // namespace vidrex
