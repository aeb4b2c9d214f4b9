#pragma once
// The movie: what the player engine needs of an open movie file.
//
// Every call is made from the main thread and returns within about a
// millisecond: decoding, scaling and sound run on the movie's own worker
// threads. Times are counted in units of timescale() per second, in 64 bits,
// from 0 at the start of the movie; every video frame's duration is a whole
// number of those units.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QImage;

namespace vidrex {

// 16.16 fixed-point play rates: 65536 is normal forward play.
constexpr int32_t normalrate = 65536;
// The fastest rate a movie runs at, either way; faster requests are held here.
constexpr int32_t maxrate = 64 * normalrate;

struct videosample {
    int64_t time = -1;     // start of the sample
    int64_t duration = 0;  // its length
};

// One track as the movie information texts describe it.
struct trackinfo {
    std::string mediatype;      // "vide", "soun", or another four-character type such as "tmcd"
    std::string codec;          // four-character code of the compression, e.g. "avc1", "twos"
    double framerate = 0;       // video: frames per second
    double quality = 0;         // video: compression quality as the container states it, 0 when unknown
    int depth = 0;              // video: bits per pixel
    int64_t frameduration = 0;  // video: one frame in the track's time units
    int samplerate = 0;         // sound: samples per second
    int samplesize = 0;         // sound: bits per sample
    int channels = 0;           // sound
};

// A picture of a frame under way (movie::requestpicture); dropping it
// cancels it.
class picturerequest {
public:
    virtual ~picturerequest() = default;
};

class movie {
public:
    virtual ~movie() = default;

    // --- the file's structure; fixed once open ---
    virtual int32_t timescale() const = 0;
    virtual int64_t duration() const = 0;
    // The first video sample that starts at or after `from`. False when there
    // is none (no video, or `from` lies after the last sample's start).
    // An index lookup, cheap enough for every main-loop tick.
    virtual bool nextvideosample(int64_t from, videosample& found) const = 0;
    // The recorded picture size; 0 by 0 for a movie without video.
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual std::vector<trackinfo> tracks() const = 0;

    // --- the clock ---
    // After settime(x), time() reads exactly x until playback moves it. While
    // the rate is not 0 the time advances at rate times real time, from a
    // monotonic clock. It never leaves 0 to the start of the last frame (to
    // duration() without video): a time past it would name a frame that
    // does not exist. Playback holds there (no looping).
    virtual int64_t time() const = 0;
    virtual void settime(int64_t t) = 0;
    // Signed 16.16 rate; 0 stops. A magnitude above maxrate is held at maxrate.
    virtual int32_t rate() const = 0;
    virtual void setrate(int32_t rate) = 0;
    void play() { setrate(normalrate); }
    void stop() { setrate(0); }

    // 0 to 256, 256 is full volume.
    virtual void setvolume(int volume) = 0;
    // Called on every main-loop tick; delivers whatever work finished since.
    virtual void idle() {}

    // --- the picture, for the movie's view ---
    // The size the view shows the picture at, so that scaling runs on the
    // movie's workers; 0 by 0 (the start) means the recorded size.
    virtual void setpicturesize(int width, int height) { (void)width, (void)height; }
    // The newest picture made for the view: the frame whose interval holds
    // time() once it is decoded, until then the frame shown before. False
    // while there is none. `frametime` is the start of the frame pictured.
    virtual bool picture(QImage& image, int64_t& frametime) const { (void)image, (void)frametime; return false; }
    // Whether picture() offers the frame at time() (or, past what the file
    // lets decode, its last decodable frame), or the movie has no picture
    // to offer: a locate has arrived only once this holds. A change of time
    // to another frame makes it false until the workers have made its
    // picture, and always for a bounded time: for a frame the decoder gives
    // up on, the picture is the last one decoded before it, or black.
    virtual bool pictureready() const { return true; }
    // How often the screen showing the picture refreshes, in hertz: a moving
    // picture is made no more often than that. 60 until told.
    virtual void setrefreshrate(double hz) { (void)hz; }
    // Called on the main thread, in a later turn of its event loop, when new
    // pictures are ready (once for any number of them). Empty to stop the calls.
    virtual void setpicturehook(std::function<void()> hook) { (void)hook; }

    // A picture of the frame whose interval holds `time`, `width` by
    // `height` (0 by 0 for the recorded size), made by a decoder of the
    // movie's own that never moves or disturbs playback. `done` runs later on
    // the main thread with the picture (a null image when none can be made),
    // once, unless the request or the movie is dropped first: dropping the
    // request cancels it, and closing the movie cancels all of its own.
    [[nodiscard]] virtual std::unique_ptr<picturerequest> requestpicture(
        int64_t time, int width, int height, std::function<void(const QImage&)> done) = 0;
};

// What opening a file found: the movie, and the file's tracks as the
// movie information texts describe them, both from one reading of the file.
struct openedfile {
    // Null when the file is missing, unreadable, not a movie, corrupt, its
    // first picture cannot be decoded, or the system has no descriptor or
    // thread left for the movie's workers.
    std::shared_ptr<movie> opened;
    // Nothing when the file cannot be read as a media file at all.
    std::optional<std::vector<trackinfo>> tracks;
};

// An opening under way. Dropping it abandons the opening: its answer never
// comes, and whatever the worker still holds is freed on the worker.
class openrequest {
public:
    virtual ~openrequest() = default;
};

// Opens a file on a worker thread, never holding the caller: a file on a
// stalled share keeps only the worker waiting, and a FIFO or anything else
// that is not a plain file does not open. `done` runs later on the main
// thread's event loop, once, unless the request is dropped first. Throws
// std::system_error when the system has no descriptor or thread to give.
[[nodiscard]] std::unique_ptr<openrequest> openmovie(const std::string& path, std::function<void(openedfile)> done);

// The same, on the caller's thread: it blocks for as long as the file takes
// to read, so never call it on the main thread.
openedfile openmovienow(const std::string& path);

}  // namespace vidrex
