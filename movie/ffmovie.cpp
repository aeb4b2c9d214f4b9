#include "movie/ffmovie.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <atomic>
#include <thread>
#include <tuple>

#include "movie/retirement.h"
#include "movie/sound.h"
#include "movie/videoplayback.h"

namespace vidrex {

ffmovie::ffmovie(movielayout layout, size_t cachebudget)
    : layout_(std::make_shared<const movielayout>(std::move(layout))),
      core_(std::make_shared<moviecore>(layout_, cachebudget)), delivery_(std::make_shared<thumbnaildelivery>())
{
    retirement::instance();  // made before any movie, so it outlives them all at exit
    auto announce = [delivery = std::weak_ptr<thumbnaildelivery>(delivery_)] {
        // On the thumbnail thread: the callbacks run on the main thread's loop,
        // and not at all once the movie is gone.
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app,
                [delivery] {
                    if (auto d = delivery.lock())
                        d->deliver();
                },
                Qt::QueuedConnection);
    };
    thumbnails_ = std::make_shared<thumbnailqueue>(std::move(announce));
    delivery_->attach(thumbnails_);
    if (layout_->videostream >= 0) {
        threads_.emplace_back(decodeloop, core_);
        threads_.emplace_back(presentloop, core_);
    }
    threads_.emplace_back(thumbnailloop, thumbnails_, layout_);
    if (layout_->audiostream >= 0)
        threads_.emplace_back(soundloop, core_);
}

ffmovie::~ffmovie()
{
    core_->setpicturehook({});
    core_->stopping = true;
    core_->notifychange();
    thumbnails_->stop();
    auto belongings = std::make_shared<std::tuple<std::shared_ptr<moviecore>, std::shared_ptr<thumbnailqueue>>>(
        std::move(core_), std::move(thumbnails_));
    retirement::instance().retire(std::move(threads_), std::move(belongings));
}

bool ffmovie::nextvideosample(int64_t from, videosample& found) const
{
    const frameindex& frames = layout_->frames;
    int64_t k = frames.firstfrom(from);
    if (k >= frames.count())
        return false;
    found.time = frames.start(k);
    found.duration = frames.length(k);
    return true;
}

void ffmovie::settime(int64_t t)
{
    core_->clock.settime(t);
    core_->notifychange();
}

void ffmovie::setrate(int32_t rate)
{
    core_->clock.setrate(rate);
    core_->notifychange();
}

void ffmovie::setvolume(int volume)
{
    core_->volume = std::clamp(volume, 0, 256);
    core_->notifychange();
}

void ffmovie::idle()
{
    delivery_->deliver();
}

void ffmovie::setrefreshrate(double hz)
{
    if (!(hz >= 1 && hz <= 1000))
        return;  // no screen reports such a rate
    core_->refreshinterval = std::chrono::duration_cast<moviecore::wall::duration>(std::chrono::duration<double>(1 / hz)).count();
    core_->notifychange();
}

bool ffmovie::picture(QImage& image, int64_t& frametime) const
{
    int64_t frame = -1;
    if (!core_->picture(image, frame))
        return false;
    frametime = layout_->frames.start(frame);
    return true;
}

bool ffmovie::pictureready() const
{
    if (layout_->videostream < 0)
        return true;
    // The presenter's own choice of frame: the one at the time, held short
    // of the part of the file that cannot be decoded.
    const int64_t head = std::min(layout_->frames.frameat(time()), core_->decodableend.load() - 1);
    return head < 0 || core_->publishedframe() == head;
}

void ffmovie::requestpicture(int64_t time, std::function<void(const QImage&)> done)
{
    delivery_->ask(layout_->frames.frameat(time), std::move(done));
}

moviestats ffmovie::stats() const
{
    return moviestats{core_->cache.bytes(), core_->cache.peakbytes(), core_->cache.picturesput()};
}

openedfile openmovienow(const std::string& path)
{
    openedfile result;
    std::optional<movielayout> layout = readlayout(path);
    if (!layout) {
        ff::format f = ff::openfile(path);
        if (f)
            result.tracks = describetracks(f.get());
        return result;
    }
    result.tracks = layout->tracks;
    result.opened = std::make_shared<ffmovie>(std::move(*layout));
    return result;
}

std::shared_ptr<movie> openmovieblocking(const std::string& path)
{
    return openmovienow(path).opened;
}

std::optional<std::vector<trackinfo>> readtracks(const std::string& path)
{
    ff::format f = ff::openfile(path);
    if (!f)
        return std::nullopt;
    return describetracks(f.get());
}

namespace {

class workeropening final : public openrequest {
public:
    explicit workeropening(std::shared_ptr<std::atomic<bool>> abandoned) : abandoned_(std::move(abandoned)) {}
    ~workeropening() override { *abandoned_ = true; }

private:
    std::shared_ptr<std::atomic<bool>> abandoned_;
};

}  // namespace

std::unique_ptr<openrequest> openmovie(const std::string& path, std::function<void(openedfile)> done)
{
    auto abandoned = std::make_shared<std::atomic<bool>>(false);
    std::thread([path, done = std::move(done), abandoned]() mutable {
        auto result = std::make_shared<openedfile>(openmovienow(path));
        QCoreApplication* app = QCoreApplication::instance();
        if (!app || *abandoned)
            return;
        QMetaObject::invokeMethod(
            app,
            [done = std::move(done), abandoned, result] {
                if (!*abandoned)
                    done(std::move(*result));
            },
            Qt::QueuedConnection);
    }).detach();
    return std::make_unique<workeropening>(std::move(abandoned));
}

}  // namespace vidrex
