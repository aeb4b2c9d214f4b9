#pragma once
// Where each video frame of a movie starts, in movie time: the answer to
// "which frame is at time t" and "which sample comes next" without reading
// the file. Immutable once made, so any thread may read it.
#include <cstdint>
#include <vector>

namespace vidrex {

class frameindex {
public:
    frameindex() = default;
    // `count` frames of `duration` each, from 0.
    static frameindex uniform(int64_t count, int64_t duration);
    // Frames starting at `starts` (ascending, the first 0); the last one ends at `end`.
    static frameindex fromstarts(std::vector<int64_t> starts, int64_t end);

    int64_t count() const { return count_; }
    bool empty() const { return count_ == 0; }
    // The end of the last frame: the length of the video.
    int64_t end() const { return end_; }
    int64_t start(int64_t frame) const;
    int64_t length(int64_t frame) const { return (frame + 1 < count_ ? start(frame + 1) : end_) - start(frame); }

    // The frame whose interval holds t; before the start the first, from the
    // end on the last. -1 when there are no frames.
    int64_t frameat(int64_t t) const;
    // The frame whose start lies nearest to t: how a decoded picture's
    // timestamp, which may be off by rounding, finds its frame.
    int64_t nearest(int64_t t) const;
    // The first frame starting at or after t; count() when there is none.
    int64_t firstfrom(int64_t t) const;

private:
    int64_t count_ = 0;
    int64_t end_ = 0;
    int64_t step_ = 0;             // uniform frames: each one's length; 0 when `starts_` holds them
    std::vector<int64_t> starts_;  // frames of differing lengths
};

}  // namespace vidrex
