#pragma once
// Decoded pictures kept around the play head, bounded in bytes. The decoder
// thread fills it and the presenter and the decoder read it; one lock,
// private to this class, held only for map operations.
//
// Besides pictures it remembers frames a fast pass went by without
// decoding (those only the frames after them need), so that the pass is
// not made again while the movie moves fast. Such a frame has no picture:
// a still head asks the decoder for it.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

extern "C" {
#include <libavutil/frame.h>
}

namespace vidrex {

using decodedpicture = std::shared_ptr<const AVFrame>;

class framecache {
public:
    explicit framecache(size_t budget) : budget_(budget) {}

    // The picture of a frame; null when there is none.
    decodedpicture find(int64_t frame) const;
    bool has(int64_t frame) const;
    // Whether the frame has a picture or was passed over.
    bool visited(int64_t frame) const;
    // Keeps the picture unless every picture already kept matters more to a
    // head at `head` moving in `direction` (-1, 0, 1): then nothing changes.
    // Pictures farthest from the head, those behind it first, make room.
    bool put(int64_t frame, decodedpicture picture, int64_t head, int direction);
    // Notes a frame a fast pass went by; a picture kept for it stays.
    void passover(int64_t frame);
    // Forgets the frames passed over: a slower motion wants their pictures.
    void forgetpassovers();
    // Lets go of the frames that matter less to the head than `farthest`
    // frames ahead, so that the cache holds what the head can use and the
    // decoder gets its memory back to reuse.
    void trim(int64_t head, int direction, int64_t farthest);
    // Of the frames from `from` to `to` (either order, both included), the
    // one with a picture nearest `to`; -1 when none has.
    int64_t nearestbetween(int64_t from, int64_t to) const;

    size_t budget() const { return budget_; }
    size_t bytes() const;
    size_t peakbytes() const;
    // How many pictures were ever put in.
    int64_t picturesput() const;
    static size_t sizeof_picture(const AVFrame* f);

private:
    struct entry {
        decodedpicture picture;  // null: passed over
        size_t bytes = 0;
    };
    // How little a frame matters to the head: the larger, the sooner it goes.
    static int64_t distance(int64_t frame, int64_t head, int direction);

    const size_t budget_;
    mutable std::mutex lock_;
    std::map<int64_t, entry> frames_;  // guarded by lock_
    size_t bytes_ = 0;                 // guarded by lock_
    size_t peak_ = 0;                  // guarded by lock_
    int64_t put_ = 0;                  // guarded by lock_
};

}  // namespace vidrex
