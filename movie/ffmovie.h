#pragma once
// The movie over FFmpeg: the clock and the file's structure answer the main
// thread at once; decoding, scaling, sound and thumbnails run on the movie's
// own threads, which end after the movie without holding up its owner.
#include <memory>

#include "movie/movie.h"
#include "movie/moviecore.h"
#include "movie/thumbnails.h"
#include "movie/videoplayback.h"

namespace vidrex {

// Figures about a movie's workings, for the benchmarks.
struct moviestats {
    size_t cachebytes = 0;
    size_t cachepeakbytes = 0;
    int64_t picturesdecoded = 0;  // since the movie opened
};

class ffmovie final : public movie {
public:
    // Decoded pictures kept per movie.
    static constexpr size_t defaultcachebudget = size_t(512) << 20;

    // Made on any thread; from then on used and destroyed on the main
    // thread. Throws std::system_error when the system has no descriptor or
    // thread left for the workers.
    explicit ffmovie(std::shared_ptr<const movielayout> layout, openingwork opening = {},
                     size_t cachebudget = defaultcachebudget);
    ~ffmovie() override;

    int32_t timescale() const override { return layout_->timescale; }
    int64_t duration() const override { return layout_->duration; }
    bool nextvideosample(int64_t from, videosample& found) const override;
    int width() const override { return layout_->width; }
    int height() const override { return layout_->height; }
    std::vector<trackinfo> tracks() const override { return layout_->tracks; }

    int64_t time() const override { return core_->clock.time(); }
    void settime(int64_t t) override;
    int32_t rate() const override { return core_->clock.rate(); }
    void setrate(int32_t rate) override;
    void setvolume(int volume) override;
    void idle() override { deliver(); }

    void setpicturesize(int width, int height) override { core_->setpicturesize(width, height); }
    bool picture(QImage& image, int64_t& frametime) const override;
    bool pictureready() const override;
    void setrefreshrate(double hz) override;
    void setpicturehook(std::function<void()> hook) override;
    std::unique_ptr<picturerequest> requestpicture(int64_t time, int width, int height,
                                                   std::function<void(const QImage&)> done) override;

    moviestats stats() const;

private:
    void stop();
    // Main thread: hands over what the workers finished.
    void deliver();
    // Main thread: from the first need on, the workers' wakes run deliver().
    void listen();

    std::shared_ptr<const movielayout> layout_;
    std::shared_ptr<wakeup> mainwake_;  // the workers wake the main thread with it
    std::shared_ptr<moviecore> core_;
    std::shared_ptr<thumbnailqueue> thumbnails_;
    std::function<void()> hook_;                // main thread only
    std::unique_ptr<mainthreadwake> listener_;  // main thread only
};

}  // namespace vidrex
