/*
 * Carries what a movie's worker threads share with its view. Two counters under `wakelock_` and
 * one condition variable let a thread sleep until the clock, the picture size or the stop flag
 * changes, or until a picture is decoded. Each waiter keeps its own last-seen counts, so a bump
 * that lands between two waits is still noticed. The published picture, its frame and the
 * asked-for size sit under `picturelock_`. After each publish the hook runs, so the view can
 * repaint.
 */
#include "platform/moviecore.h"

namespace vidrex {
namespace {

// Published pictures kept besides the newest (see previous_).
constexpr size_t keptpictures = 2;

}  // namespace

moviecore::moviecore(std::shared_ptr<const movielayout> l, size_t cachebudget)
    : layout(std::move(l)), clock(layout->timescale, layout->duration), cache(cachebudget),
      decodableend(layout->frames.count())
{
}

void moviecore::notifychange()
{
    {
        std::lock_guard<std::mutex> hold(wakelock_);
        // A count rather than a flag: every waiter compares it with its own copy, so several
        // waiters each see one change.
        ++changes_;
    }
    // Notified after the lock is let go, so woken threads do not at once block on it.
    wake_.notify_all();
}

void moviecore::notifydecoded()
{
    {
        std::lock_guard<std::mutex> hold(wakelock_);
        ++decoded_;
    }
    wake_.notify_all();
}

void moviecore::waitchange(uint64_t& seen, std::optional<wall::time_point> deadline)
{
    std::unique_lock<std::mutex> hold(wakelock_);
    auto ready = [&] { return changes_ != seen || stopping.load(); };
    if (deadline)
        wake_.wait_until(hold, *deadline, ready);
    else
        wake_.wait(hold, ready);
    // Also taken after a timeout, when it is unchanged.
    seen = changes_;
}

void moviecore::waitchangeordecoded(uint64_t& seenchange, uint64_t& seendecoded,
                                    std::optional<wall::time_point> deadline)
{
    std::unique_lock<std::mutex> hold(wakelock_);
    auto ready = [&] { return changes_ != seenchange || decoded_ != seendecoded || stopping.load(); };
    if (deadline)
        wake_.wait_until(hold, *deadline, ready);
    else
        wake_.wait(hold, ready);
    seenchange = changes_;
    seendecoded = decoded_;
}

void moviecore::setpicturesize(int width, int height)
{
    {
        std::lock_guard<std::mutex> hold(picturelock_);
        QSize s(std::max(0, width), std::max(0, height));
        // The same size again wakes nobody.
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
        // With `keptpictures` 2, publishing A, B, C and D leaves B and C here, and A is moved into
        // `oldest`.
        previous_.push_back(std::move(picture_));
        if (previous_.size() > keptpictures) {
            oldest = std::move(previous_.front());
            previous_.pop_front();
        }
        picture_ = std::move(image);
        pictureframe_ = frame;
    }
    published_ = frame;
    notifydecoded();  // the decoder may be waiting for the picture to be out
    // Running the hook under this lock means `setpicturehook({})` returns only once a running hook
    // has finished.
    std::lock_guard<std::mutex> hold(hooklock_);
    if (hook_)
        hook_();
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
