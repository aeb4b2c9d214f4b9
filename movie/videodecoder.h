#pragma once
// Frame-exact reading of a movie's pictures: its own reading of the file and
// its own decoder, positioned by frame number. Used by one thread at a time.
#include <atomic>
#include <cstdint>
#include <memory>
#include <set>

#include "movie/ffutil.h"
#include "movie/movielayout.h"

namespace vidrex {

class videodecoder {
public:
    // Null when the file or its video decoder does not open. `file`, when
    // given, is a reading of layout->path by ff::openfile to decode from,
    // wherever it stands; without it the decoder reads the file itself.
    // Every reading it makes, `file` included, stops at `stop`, which must
    // outlive the decoder. `threads` 0 lets FFmpeg choose how many threads
    // decode; `framethreads` lets them work on several pictures at once,
    // which multiplies how many pictures a second come out but holds each
    // back until a few more are in.
    static std::unique_ptr<videodecoder> open(std::shared_ptr<const movielayout> layout, ff::format file,
                                              const std::atomic<bool>& stop, int threads, bool framethreads = false);

    // Pictures the decoder may leave undecoded. Those it decodes are exact
    // all the same: only pictures no other picture refers to, or all but
    // keyframes, are left out, and next() never gives a picture it left out.
    enum class sparing { none, nonreference, nonkey };
    // From the next picture fed to the decoder on: `mode` for every
    // picture, and non-reference pictures that show before frame `before`
    // left out besides. Every seek ends both, and sets `none`.
    void leaveout(sparing mode, int64_t before = -1);
    // Until the next seek or the next call, decodes nothing that only
    // frames after `frame` need: the decoder ends at `frame` instead of
    // working on ahead. A negative `frame` takes the end away again, unless
    // the decoder has already ended there.
    void endafter(int64_t frame);
    // Whether decoding on from position() under `mode` could meet a picture
    // the pass needs, from frame `firstkept` on, that was left out under a
    // sparing `mode` does not allow: one the decoder left out, or may have,
    // or one after key pictures alone, whose references were left out.
    // Then only a seek gives exact pictures.
    bool meetsleftout(sparing mode, int64_t firstkept) const;
    // The latest frame whose picture was left out since the seek, or may
    // still turn out to be; -1 when none was. Once the file has ended, the
    // latest frame it had that the decoder left out.
    int64_t leftoutthrough() const;
    // For a look at one picture: from now on, where every packet holds a
    // whole picture (progressive video), a seek's first picture comes out as
    // soon as its packet is decoded, not once the pictures shown after it
    // are in too, and the decoder gives nothing after it.
    void lookatfirstonly();

    // Positions the decoder so that next() gives the frames from a keyframe
    // at or before `frame` on. Backs off further when the demuxer lands
    // after the frame (B-frames, program streams). False when the file
    // cannot be positioned at all.
    bool seek(int64_t frame);
    // Whether seeking to `frame` saves decoding, rather than decoding on
    // from position(): the keyframe a seek would start from lies well past
    // it. Without an index of keyframes (program streams), whether `frame`
    // lies more than `spacing` ahead.
    bool seekpays(int64_t frame, int64_t spacing) const;
    // The next picture in presentation order and its frame number. False,
    // until the next seek, once the file has nothing more to give, or the
    // decoder gave up on the pictures it could not make: after too many
    // packets without a picture, or at the end set by endafter(), which it
    // reaches only once every packet up to that frame went in.
    bool next(ff::frame& picture, int64_t& frame);
    // After next() gave false: whether the file ended (its end, or the end
    // of what can be read of it), rather than the decoder giving up: a frame
    // that did not come out then never will.
    bool exhausted() const { return exhausted_; }
    // The frame number that next() gives, or -1 when unknown (before the
    // first seek, at the end, after endafter() ended the decoding).
    int64_t position() const;
    const movielayout& layout() const { return *layout_; }
    // Gives up the decoder's reading of the file, for a decoder of other
    // threading to go on with; this one may only be destroyed afterwards.
    ff::format releasefile() { return std::move(file_); }

private:
    videodecoder() = default;
    // Opens the file for reading; false when it no longer opens.
    // A fresh reading of the file to decode from; false when it does not open.
    bool readfile();
    bool usefile(ff::format f);
    bool decodeone(AVFrame* f);
    bool reseek(int64_t t);
    // Forgets the decoding under way, to begin again where the file is read next.
    void restart();
    AVDiscard skipfor(const AVPacket* p) const;
    void noteleftout(const AVPacket* p, AVDiscard skip);
    void notecameout(int64_t frame);

    std::shared_ptr<const movielayout> layout_;
    const std::atomic<bool>* stop_ = nullptr;
    ff::format file_;
    ff::codec codec_;
    ff::packet packet_ = ff::makepacket();
    ff::frame pending_;          // the landing picture of a seek, given by the next next()
    int64_t pendingframe_ = -1;
    int64_t last_ = -1;          // the frame number last given; -1 none since the seek
    bool drained_ = false;       // the demuxer reached the end; the decoder is flushing
    bool ended_ = true;          // nothing more until a seek
    bool exhausted_ = false;     // ended_ because the file ended
    bool waitkeypacket_ = true;  // after a seek, packets before a keyframe cannot decode
    bool waitkeyframe_ = true;   // and pictures before the first key picture may be broken
    int fedwithoutpicture_ = 0;  // packets fed since the last picture came out
    int64_t lastkey_ = -1;       // the last key picture given since the seek
    int64_t keyspacing_ = 0;     // the widest distance seen between key pictures, in frames
    int64_t reorder_ = 0;        // how many frames pictures are decoded ahead of showing
    sparing sparing_ = sparing::none;
    int64_t sparebefore_ = AV_NOPTS_VALUE;  // in stream timestamps
    int64_t endafter_ = AV_NOPTS_VALUE;     // in stream timestamps
    bool cut_ = false;                      // ended short of the file's end, by endafter_ or firstonly_
    // Frames marked to be left out since the seek: those before the last
    // picture given were left out, those after it may yet come out, as
    // references the decoder makes all the same.
    int64_t leftoutbefore_ = -1;            // the latest of those before
    std::set<int64_t> markedahead_;         // those after
    bool referencesleftout_ = false;        // a picture left out under sparing::nonkey since the last key packet
    bool firstonly_ = false;                // see lookatfirstonly()
};

}  // namespace vidrex
