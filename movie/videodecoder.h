#pragma once
// Frame-exact reading of a movie's pictures: its own reading of the file and
// its own decoder, positioned by frame number. Used by one thread at a time.
#include <cstdint>
#include <memory>

#include "movie/ffutil.h"
#include "movie/movielayout.h"

namespace vidrex {

class videodecoder {
public:
    // Null when the file (a reading of layout->path by ff::openfile) or its
    // video decoder does not open. `threads` 0 lets FFmpeg choose how many
    // threads decode.
    static std::unique_ptr<videodecoder> open(std::shared_ptr<const movielayout> layout, ff::format file, int threads);

    // Positions the decoder so that next() gives the frames from a keyframe
    // at or before `frame` on. Backs off further when the demuxer lands
    // after the frame (B-frames, program streams). False when the file
    // cannot be positioned at all.
    bool seek(int64_t frame);
    // The next picture in presentation order and its frame number. False at
    // the end of the stream or after a failure, until the next seek.
    bool next(ff::frame& picture, int64_t& frame);
    // The frame number that next() gives, or -1 when unknown (before the
    // first seek, at the end).
    int64_t position() const;
    const movielayout& layout() const { return *layout_; }

private:
    videodecoder() = default;
    bool decodeone(AVFrame* f);
    bool reseek(int64_t t);

    std::shared_ptr<const movielayout> layout_;
    ff::format file_;
    ff::codec codec_;
    ff::packet packet_ = ff::makepacket();
    ff::frame pending_;          // the landing picture of a seek, given by the next next()
    int64_t pendingframe_ = -1;
    int64_t last_ = -1;          // the frame number last given; -1 none since the seek
    bool drained_ = false;       // the demuxer reached the end; the decoder is flushing
    bool ended_ = true;          // nothing more until a seek
    bool waitkeypacket_ = true;  // after a seek, packets before a keyframe cannot decode
    bool waitkeyframe_ = true;   // and pictures before the first key picture may be broken
    int64_t lastkey_ = -1;       // the last key picture given since the seek
    int64_t keyspacing_ = 0;     // the widest distance seen between key pictures, in frames
};

}  // namespace vidrex
