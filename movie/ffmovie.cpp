#include "movie/ffmovie.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

#include "movie/picturescaler.h"
#include "movie/sound.h"
#include "movie/videodecoder.h"
#include "movie/videoplayback.h"
#include "movie/workerthreads.h"

namespace vidrex {
namespace {

// A picture asked for, as its asker holds it.
class pictureticket final : public picturerequest {
public:
    explicit pictureticket(std::shared_ptr<pictureasker> asker) : asker_(std::move(asker)) {}

private:
    std::shared_ptr<pictureasker> asker_;  // the queue's weak references expire with it
};

// A worker's work, run as a batch thread.
template <typename F>
std::function<void()> asbatch(F work)
{
    return [work = std::move(work)]() mutable {
        workerthreads::runasbatch();
        work();
    };
}

}  // namespace

ffmovie::ffmovie(std::shared_ptr<const movielayout> layout, openingwork opening, size_t cachebudget)
    : layout_(std::move(layout)), mainwake_(std::make_shared<wakeup>()),
      core_(std::make_shared<moviecore>(layout_, cachebudget, mainwake_)),
      thumbnails_(std::make_shared<thumbnailqueue>(mainwake_))
{
    try {
        auto team = std::make_shared<workerthreads::crew>();
        if (layout_->videostream >= 0) {
            auto handed = std::make_shared<openingwork>(std::move(opening));
            workerthreads::start(asbatch([core = core_, handed] { decodeloop(core, std::move(*handed)); }), team);
            workerthreads::start(asbatch([core = core_] { presentloop(core); }), team);
        }
        workerthreads::start(
            asbatch([queue = thumbnails_, layout = layout_] { thumbnailloop(queue, layout); }), team);
        if (layout_->audiostream >= 0)
            workerthreads::start(
                [core = core_] {
                    workerthreads::runasordinary();  // the movie may be opened on a batch thread
                    soundloop(core);
                },
                team);
    } catch (...) {
        stop();  // the threads already started end on their own
        throw;
    }
}

ffmovie::~ffmovie()
{
    stop();
}

void ffmovie::stop()
{
    core_->stopping = true;
    core_->notifychange();
    thumbnails_->stop();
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

void ffmovie::setpicturehook(std::function<void()> hook)
{
    hook_ = std::move(hook);
    if (hook_)
        listen();
}

std::unique_ptr<picturerequest> ffmovie::requestpicture(int64_t time, int width, int height,
                                                        std::function<void(const QImage&)> done)
{
    listen();
    auto asker = std::make_shared<pictureasker>(pictureasker{std::move(done)});
    QSize size = width > 0 && height > 0 ? QSize(width, height) : QSize(layout_->width, layout_->height);
    QImage picture;
    if (layout_->videostream >= 0 && !size.isEmpty())
        picture = picturescaler::newimage(size);  // not drawn yet: the memory is only reserved
    thumbnails_->ask({asker, layout_->frames.frameat(time), std::move(picture)});
    return std::make_unique<pictureticket>(std::move(asker));
}

void ffmovie::listen()
{
    if (!listener_)
        listener_ = std::make_unique<mainthreadwake>(mainwake_, [this] { deliver(); });
}

void ffmovie::deliver()
{
    if (core_->newpicture() && hook_) {
        auto hook = hook_;  // the hook may replace itself
        hook();
    }
    for (thumbnailqueue::answer& a : thumbnails_->takeanswers()) {
        if (std::shared_ptr<pictureasker> asker = a.asker.lock()) {
            if (auto done = std::exchange(asker->done, nullptr))
                done(a.drawn ? a.picture : QImage());
        }
    }
}

moviestats ffmovie::stats() const
{
    return moviestats{core_->cache.bytes(), core_->cache.peakbytes(), core_->cache.picturesput()};
}

namespace {

// The movie's first picture, read the way playback reads it, from the
// reading that probed the file; nothing when it does not decode. Every
// thread on the one picture: the decoder that plays the movie opens its
// own frame threads on the same reading.
std::optional<openingwork> decodefirstpicture(std::shared_ptr<const movielayout> layout, ff::format probe,
                                              const std::atomic<bool>& stop)
{
    std::unique_ptr<videodecoder> decoder = videodecoder::open(std::move(layout), std::move(probe), stop, 0);
    if (!decoder)
        return std::nullopt;
    decoder->lookatfirstonly();
    openingwork work;
    if (!decoder->seek(0) || !decoder->next(work.first, work.firstframe))
        return std::nullopt;
    work.file = decoder->releasefile();
    return work;
}

// Reads a file as a movie on the calling thread; `stop` interrupts the reading.
openedfile readmovie(const std::string& path, const std::atomic<bool>& stop)
{
    openedfile result;
    ff::format file = ff::openfile(path, stop);
    if (!file)
        return result;
    result.tracks = describetracks(file.get());
    std::optional<movielayout> read = readlayout(file.get(), path);
    if (!read)
        return result;
    auto layout = std::make_shared<const movielayout>(std::move(*read));
    openingwork opening;
    if (layout->videostream >= 0) {
        std::optional<openingwork> first = decodefirstpicture(layout, std::move(file), stop);
        if (!first)
            return result;
        opening = std::move(*first);
    }
    try {
        result.opened = std::make_shared<ffmovie>(std::move(layout), std::move(opening));
    } catch (const std::system_error&) {
        // No descriptor or thread left for its workers: it cannot play.
    }
    return result;
}

// What an opening's worker hands over to the main thread.
struct openingstate {
    std::atomic<bool> abandoned{false};  // also interrupts the reading
    std::atomic<bool> finished{false};
    openedfile result;  // the worker's until `finished`, then the main thread's
    std::shared_ptr<wakeup> wake = std::make_shared<wakeup>();
};

class movieopening final : public openrequest {
public:
    movieopening(const std::string& path, std::function<void(openedfile)> done)
        : state_(std::make_shared<openingstate>()), done_(std::move(done)),
          listener_(state_->wake, [this] { answer(); })
    {
        std::thread([path, state = state_] {
            workerthreads::runasbatch();
            openedfile result = readmovie(path, state->abandoned);
            if (state->abandoned)
                return;  // what was read is freed here, on this thread
            state->result = std::move(result);
            state->finished.store(true, std::memory_order_release);
            state->wake->wake();
        }).detach();  // never waited for: it may be held in a system call for good
    }

    ~movieopening() override { state_->abandoned = true; }

private:
    void answer()
    {
        if (!done_ || !state_->finished.load(std::memory_order_acquire))
            return;
        auto done = std::exchange(done_, nullptr);
        auto state = state_;
        done(std::move(state->result));  // may drop this request: nothing of it is touched after
    }

    std::shared_ptr<openingstate> state_;
    std::function<void(openedfile)> done_;
    mainthreadwake listener_;
};

}  // namespace

std::unique_ptr<openrequest> openmovie(const std::string& path, std::function<void(openedfile)> done)
{
    return std::make_unique<movieopening>(path, std::move(done));
}

openedfile openmovienow(const std::string& path)
{
    return readmovie(path, ff::nostop);
}

}  // namespace vidrex
