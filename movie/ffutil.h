#pragma once
// Small owners for FFmpeg's objects, and the one way this program opens a
// file with libavformat. Internal to the movie engine.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
}

#include <atomic>
#include <memory>
#include <string>

namespace vidrex::ff {

struct formatcloser {
    void operator()(AVFormatContext* f) const;
};
struct codecfreer {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct framefreer {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct packetfreer {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};

using format = std::unique_ptr<AVFormatContext, formatcloser>;
using codec = std::unique_ptr<AVCodecContext, codecfreer>;
using frame = std::unique_ptr<AVFrame, framefreer>;
using packet = std::unique_ptr<AVPacket, packetfreer>;

inline frame makeframe() { return frame(av_frame_alloc()); }
inline packet makepacket() { return packet(av_packet_alloc()); }

// Opens and probes a plain file; null when it is missing, unreadable, not a
// plain file (a FIFO would hold the opening in the system call, where no
// interrupt reaches) or not a media file. Once `stop` is set every read of
// the file fails at once, the probe's included, so that a reading of a
// stalled share ends as soon as its current system call returns; `stop`
// must outlive the reading. FFmpeg's own log is silenced: a file that fails
// is no message.
format openfile(const std::string& path, const std::atomic<bool>& stop);
// For readings that are never stopped (tests, benchmarks).
extern const std::atomic<bool> nostop;
// From now on every read of `file`, a reading made by openfile(), stops at
// `stop` instead (a reading handed to another owner); `stop` must outlive
// the reading, the old flag need not.
void stopat(AVFormatContext* file, const std::atomic<bool>& stop);

// A decoder for one stream of an open file; null when there is none for its
// codec. `threads` 0 lets FFmpeg choose. The threads share out each picture
// (slices), and with `framethreads` also work on several pictures at once
// where the codec allows.
codec opendecoder(const AVStream* stream, int threads, bool framethreads = false);

}  // namespace vidrex::ff
