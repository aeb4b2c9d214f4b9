/*
 * Reads an opened file's streams into a movielayout: it picks a playable video and audio stream,
 * describes every track, and for video chooses a timescale in which each frame lasts a whole
 * number of units. Frame starts come from the container's sample table when it has one, rechecked
 * when spacing is uneven by a second demuxer pass whose tablereader skips sample data, and
 * otherwise from the stream's stated length as evenly spaced frames. A movie with audio only is
 * timed in samples.
 */
#include "movie/movielayout.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace vidrex {
namespace {

// Packets read at open to find the first picture's timestamp: enough to
// get past the reordering of any B-frame pattern seen in practice.
constexpr int headpackets = 16;
// Give up looking for those packets after this many of any stream.
constexpr int headpacketlimit = 256;

AVRational framerateof(const AVStream* st)
{
    // The average rate first, then the real base rate, each used only when both parts are
    // positive.
    if (st->avg_frame_rate.num > 0 && st->avg_frame_rate.den > 0)
        return st->avg_frame_rate;
    if (st->r_frame_rate.num > 0 && st->r_frame_rate.den > 0)
        return st->r_frame_rate;
    return AVRational{25, 1};  // a guess for streams that state no rate
}

std::string fourcc(uint32_t tag)
{
    std::string s(4, ' ');
    // The lowest byte becomes the first character, the order in which the container stores the
    // code.
    for (int i = 0; i < 4; ++i)
        s[static_cast<size_t>(i)] = static_cast<char>((tag >> (8 * i)) & 0xff);
    return s;
}

// Codecs that reach us without a container tag (MPEG program streams, raw
// streams), named as a QuickTime sample description would name them.
const char* knowncodecname(AVCodecID id)
{
    switch (id) {
    case AV_CODEC_ID_MPEG1VIDEO: return "m1v ";
    case AV_CODEC_ID_MPEG2VIDEO: return "m2v1";
    case AV_CODEC_ID_MPEG4: return "mp4v";
    case AV_CODEC_ID_H264: return "avc1";
    case AV_CODEC_ID_HEVC: return "hvc1";
    case AV_CODEC_ID_MJPEG: return "jpeg";
    case AV_CODEC_ID_MP1: return ".mp1";
    case AV_CODEC_ID_MP2: return ".mp2";
    case AV_CODEC_ID_MP3: return ".mp3";
    case AV_CODEC_ID_AAC: return "mp4a";
    case AV_CODEC_ID_AC3: return "ac-3";
    case AV_CODEC_ID_PCM_S16BE: return "twos";
    case AV_CODEC_ID_PCM_S16LE: return "sowt";
    default: return nullptr;
    }
}

std::string codecname(const AVCodecParameters* p)
{
    // A tag from the container wins; then the fixed names above; then the library's QuickTime tag
    // tables; four spaces when nothing names the codec.
    if (p->codec_tag != 0)
        return fourcc(p->codec_tag);
    if (const char* known = knowncodecname(p->codec_id))
        return known;
    const AVCodecTag* const tables[] = {avformat_get_mov_video_tags(), avformat_get_mov_audio_tags(), nullptr};
    if (unsigned tag = av_codec_get_tag(tables, p->codec_id))
        return fourcc(tag);
    return "    ";
}

std::string mediatypeof(const AVStream* st)
{
    switch (st->codecpar->codec_type) {
    case AVMEDIA_TYPE_VIDEO: return "vide";
    case AVMEDIA_TYPE_AUDIO: return "soun";
    case AVMEDIA_TYPE_SUBTITLE: return "sbtl";
    default:
        // Other streams are named by their container tag when they have one.
        if (st->codecpar->codec_tag != 0)
            return fourcc(st->codecpar->codec_tag);  // e.g. "tmcd"
        return "data";
    }
}

bool playablevideo(const AVStream* st)
{
    const AVCodecParameters* p = st->codecpar;
    // Excludes cover art attached as a picture, streams with no size, ANSI art and codecs with no
    // decoder in this build.
    return !(st->disposition & AV_DISPOSITION_ATTACHED_PIC) && p->width > 0 && p->height > 0 &&
           p->codec_id != AV_CODEC_ID_ANSI && avcodec_find_decoder(p->codec_id) != nullptr;
}

bool playableaudio(const AVStream* st)
{
    return st->codecpar->sample_rate > 0 && st->codecpar->ch_layout.nb_channels > 0 &&
           avcodec_find_decoder(st->codecpar->codec_id) != nullptr;
}

int findstream(AVFormatContext* f, AVMediaType type, bool (*playable)(const AVStream*))
{
    int best = av_find_best_stream(f, type, -1, -1, nullptr, 0);
    // The library's choice is used only when it passes `playable`; otherwise the first playable
    // stream of the type in file order, and -1 when none is.
    if (best >= 0 && playable(f->streams[best]))
        return best;
    for (unsigned i = 0; i < f->nb_streams; ++i)
        if (f->streams[i]->codecpar->codec_type == type && playable(f->streams[i]))
            return static_cast<int>(i);
    return -1;
}

// The earliest presentation timestamp among the first video packets: the
// first picture, also where B-frames are sent before it is shown.
int64_t firstpts(AVFormatContext* f, int stream)
{
    ff::packet pkt = ff::makepacket();
    int64_t first = AV_NOPTS_VALUE;
    int seen = 0;
    // Stops after headpackets of this stream or headpacketlimit packets of any stream, whichever
    // comes first, or at a read error or the end of the file.
    for (int n = 0; n < headpacketlimit && seen < headpackets; ++n) {
        if (av_read_frame(f, pkt.get()) < 0)
            break;
        if (pkt->stream_index == stream) {
            ++seen;
            // The decode stamp stands in when a packet has no presentation stamp.
            int64_t ts = pkt->pts != AV_NOPTS_VALUE ? pkt->pts : pkt->dts;
            if (ts != AV_NOPTS_VALUE && (first == AV_NOPTS_VALUE || ts < first))
                first = ts;
        }
        av_packet_unref(pkt.get());
    }
    if (first == AV_NOPTS_VALUE)
        first = f->streams[stream]->start_time != AV_NOPTS_VALUE ? f->streams[stream]->start_time : 0;
    return first;
}

// Reads a file for its tables only: once the demuxer has read them, the
// reads of the samples' data give what was asked for without touching the
// file, so that walking every sample costs no more than its timestamps.
class tablereader {
public:
    explicit tablereader(const std::string& path) : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC))
    {
        if (fd_ < 0)
            return;
        struct stat info {};
        // A failed fstat leaves the size 0, so every read reports the end of the file.
        size_ = fstat(fd_, &info) == 0 ? info.st_size : 0;
        constexpr int buffersize = 1 << 16;
        // The buffer is allocated with av_malloc because the I/O context may reallocate it and
        // frees it with the library's allocator.
        auto* buffer = static_cast<unsigned char*>(av_malloc(buffersize));
        io_ = avio_alloc_context(buffer, buffersize, 0, this, &tablereader::read, nullptr, &tablereader::seek);
        // Without a context the buffer would have no owner, so it is freed here; io() then returns
        // null.
        if (!io_)
            av_free(buffer);
    }
    ~tablereader()
    {
        if (io_)
            av_freep(&io_->buffer);
        avio_context_free(&io_);
        if (fd_ >= 0)
            close(fd_);
    }
    tablereader(const tablereader&) = delete;
    tablereader& operator=(const tablereader&) = delete;

    AVIOContext* io() const { return io_; }
    void skipdata() { dataless_ = true; }

private:
    static int read(void* opaque, uint8_t* buffer, int size)
    {
        auto* r = static_cast<tablereader*>(opaque);
        // Reads are cut at the size found at open; at or past it the demuxer is told the file has
        // ended.
        const int64_t n = std::min<int64_t>(size, r->size_ - r->position_);
        if (n <= 0)
            return AVERROR_EOF;
        if (!r->dataless_) {
            // pread takes the offset explicitly, so position_ alone tracks where the demuxer
            // stands.
            const ssize_t got = pread(r->fd_, buffer, static_cast<size_t>(n), r->position_);
            if (got <= 0)
                return AVERROR_EOF;
            r->position_ += got;
            return static_cast<int>(got);
        }
        // Once skipdata() has been called, the demuxer is told the bytes were read while the
        // buffer is left as it was, so walking packets costs no disk reads.
        r->position_ += n;
        return static_cast<int>(n);
    }

    static int64_t seek(void* opaque, int64_t offset, int whence)
    {
        auto* r = static_cast<tablereader*>(opaque);
        // AVSEEK_FORCE is a hint and is masked off; AVSEEK_SIZE reports the size without moving.
        switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE: return r->size_;
        case SEEK_SET: r->position_ = offset; break;
        case SEEK_CUR: r->position_ += offset; break;
        case SEEK_END: r->position_ = r->size_ + offset; break;
        default: return -1;
        }
        return r->position_;
    }

    int fd_ = -1;
    int64_t size_ = 0;
    int64_t position_ = 0;
    bool dataless_ = false;
    AVIOContext* io_ = nullptr;
};

// The presentation timestamps of a stream's samples in a file whose
// container lists them all. The demuxer works them out from its tables
// (reordering, edit lists); no sample is read. Empty when it cannot.
std::vector<int64_t> presentationstamps(const std::string& path, const AVInputFormat* format, int stream)
{
    tablereader tables(path);
    if (!tables.io())
        return {};
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw)
        return {};
    raw->pb = tables.io();
    // On failure avformat_open_input frees the context it was given, so nothing is left to free
    // here.
    if (avformat_open_input(&raw, path.c_str(), format, nullptr) < 0)
        return {};
    ff::format f(raw);
    if (stream >= static_cast<int>(f->nb_streams))
        return {};
    // Every other stream is discarded so the demuxer yields only this stream's packets.
    for (unsigned i = 0; i < f->nb_streams; ++i)
        f->streams[i]->discard = static_cast<int>(i) == stream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    // The header and tables were read for real by the open above; from here only packet timestamps
    // matter.
    tables.skipdata();
    std::vector<int64_t> stamps;
    ff::packet pkt = ff::makepacket();
    while (av_read_frame(f.get(), pkt.get()) >= 0) {
        // Packets the demuxer flags for discarding, such as those an edit list cuts, and those
        // without a presentation stamp are not counted.
        if (pkt->stream_index == stream && !(pkt->flags & AV_PKT_FLAG_DISCARD) && pkt->pts != AV_NOPTS_VALUE)
            stamps.push_back(pkt->pts);
        av_packet_unref(pkt.get());
    }
    return stamps;
}

// Frame starts in movie time from a stream's timestamps, the first at 0.
std::vector<int64_t> framestarts(std::vector<int64_t> stamps, const movielayout& m)
{
    // Sorting puts the stamps in presentation order. The first is rebased onto startpts so that
    // tomovie() maps it to exactly 0.
    std::sort(stamps.begin(), stamps.end());
    std::vector<int64_t> starts;
    starts.reserve(stamps.size());
    for (int64_t stamp : stamps)
        starts.push_back(m.tomovie(m.startpts + stamp - stamps.front()));
    return starts;
}

bool evenlyspaced(const std::vector<int64_t>& starts, int64_t step)
{
    // An empty list counts as evenly spaced.
    for (size_t k = 0; k < starts.size(); ++k)
        if (starts[k] != static_cast<int64_t>(k) * step)
            return false;
    return true;
}

// QuickTime files list every sample in memory once opened: the frame starts
// come from that table, exact. The table holds decode times: while frames
// all last the same these are the presentation times shifted, and give the
// same starts; where the rate changes, B-frames put the decode times ahead
// of the presentation times, and only these say where each frame shows.
std::optional<frameindex> indexfromtable(const AVFormatContext* f, const AVStream* st, const movielayout& m,
                                         int64_t step)
{
    int entries = avformat_index_get_entries_count(st);
    // A stream with no index entries, or no stated frame count, has no usable table.
    if (entries <= 0 || st->nb_frames <= 0)
        return std::nullopt;
    std::vector<int64_t> stamps;
    stamps.reserve(static_cast<size_t>(entries));
    for (int i = 0; i < entries; ++i) {
        const AVIndexEntry* e = avformat_index_get_entry(const_cast<AVStream*>(st), i);
        // Entries the demuxer marks for discarding hold no frame that is shown.
        if (e && !(e->flags & AVINDEX_DISCARD_FRAME))
            stamps.push_back(e->timestamp);
    }
    if (stamps.empty())
        return std::nullopt;
    std::vector<int64_t> starts = framestarts(stamps, m);
    // Evenly spaced decode times give the same starts as the presentation times, so the second
    // pass over the file is needed only for uneven ones.
    if (evenlyspaced(starts, step))
        return frameindex::uniform(static_cast<int64_t>(starts.size()), step);
    std::vector<int64_t> shown = presentationstamps(m.path, f->iformat, st->index);
    // The presentation stamps replace the table's stamps only when both count the same samples;
    // otherwise the decode-time starts stand.
    if (shown.size() == stamps.size())
        starts = framestarts(std::move(shown), m);
    // The last frame is taken to last one nominal frame duration.
    int64_t end = starts.back() + step;
    return frameindex::fromstarts(std::move(starts), end);
}

// Other containers: evenly spaced frames over the stream's stated length.
frameindex indexfromlength(const AVFormatContext* f, const AVStream* st, const movielayout& m, int64_t step)
{
    int64_t length = 0;
    // The stream's own duration, in its time base, is preferred; the container's duration in
    // microseconds is the fallback.
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
        length = m.tomovie(m.startpts + st->duration);
    else if (f->duration != AV_NOPTS_VALUE && f->duration > 0)
        length = av_rescale_q(f->duration, AV_TIME_BASE_Q, AVRational{1, m.timescale});
    // Rounds to the nearest whole frame with at least one frame: length 10010 and step 1001 give
    // (10010 + 500) / 1001 = 10, while length 0 still gives 1.
    int64_t count = std::max<int64_t>(1, (length + step / 2) / step);
    return frameindex::uniform(count, step);
}

}  // namespace

int32_t choosetimescale(AVRational base, AVRational rate, int64_t& frameduration)
{
    if (rate.num <= 0 || rate.den <= 0)
        rate = AVRational{25, 1};
    // Reducing the rate keeps the numbers below small and the divisibility test exact.
    av_reduce(&rate.num, &rate.den, rate.num, rate.den, INT_MAX);
    // The stream's time base denominator is kept as the timescale when a frame is a whole number
    // of its units. Base 1/90000 at 30000/1001 fps: 90000*1001 is divisible by 30000, giving
    // timescale 90000 and 3003 per frame.
    if (base.num > 0 && base.den > 0 && (static_cast<int64_t>(base.den) * rate.den) % rate.num == 0) {
        frameduration = static_cast<int64_t>(base.den) * rate.den / rate.num;
        if (frameduration > 0)
            return base.den;
    }
    // Otherwise the frame rate itself becomes the timescale: base 1/1000 at 30000/1001 fails the
    // test above, giving timescale 30000 and 1001 per frame.
    frameduration = rate.den;
    return rate.num;
}

int64_t movielayout::tomovie(int64_t pts) const
{
    // Rounds to the nearest unit, halves away from zero; with AV_ROUND_PASS_MINMAX an INT64_MIN or
    // INT64_MAX difference passes through unchanged.
    return av_rescale_q_rnd(pts - startpts, base, AVRational{1, timescale},
                            static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
}

int64_t movielayout::tostream(int64_t t) const
{
    return startpts + av_rescale_q_rnd(t, AVRational{1, timescale}, base,
                                       static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
}

std::vector<trackinfo> describetracks(const AVFormatContext* f)
{
    std::vector<trackinfo> out;
    // One entry per stream, in the file's stream order, whether or not the stream is playable.
    for (unsigned i = 0; i < f->nb_streams; ++i) {
        const AVStream* st = f->streams[i];
        const AVCodecParameters* p = st->codecpar;
        trackinfo t;
        t.mediatype = mediatypeof(st);
        t.codec = codecname(p);
        if (p->codec_type == AVMEDIA_TYPE_VIDEO) {
            AVRational rate = framerateof(st);
            t.framerate = av_q2d(rate);
            const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(p->format));
            bool alpha = d && (d->flags & AV_PIX_FMT_FLAG_ALPHA);
            // The coded bits per pixel when the stream states them, otherwise 32 for a pixel
            // format with alpha and 24 without.
            t.depth = p->bits_per_coded_sample > 0 ? p->bits_per_coded_sample : (alpha ? 32 : 24);
            if (st->time_base.num > 0)
                t.frameduration = av_rescale_q(1, av_inv_q(rate), st->time_base);
        } else if (p->codec_type == AVMEDIA_TYPE_AUDIO) {
            t.samplerate = p->sample_rate;
            t.samplesize = p->bits_per_coded_sample > 0 ? p->bits_per_coded_sample
                         : p->bits_per_raw_sample > 0   ? p->bits_per_raw_sample
                                                        : 16;  // compressed sound decodes to 16-bit samples
            t.channels = p->ch_layout.nb_channels;
        }
        out.push_back(std::move(t));
    }
    return out;
}

std::optional<movielayout> readlayout(AVFormatContext* f, const std::string& path)
{
    movielayout m;
    m.path = path;
    m.videostream = findstream(f, AVMEDIA_TYPE_VIDEO, playablevideo);
    m.audiostream = findstream(f, AVMEDIA_TYPE_AUDIO, playableaudio);
    // Nothing is returned unless at least one stream is playable.
    if (m.videostream < 0 && m.audiostream < 0)
        return std::nullopt;
    m.tracks = describetracks(f);

    // When there is video, it sets the timescale, frames and duration, and the audio stream only
    // keeps its index.
    if (m.videostream >= 0) {
        const AVStream* st = f->streams[m.videostream];
        int64_t step = 0;
        m.base = st->time_base;
        m.timescale = choosetimescale(st->time_base, framerateof(st), step);
        m.width = st->codecpar->width;
        m.height = st->codecpar->height;
        // Base, timescale and startpts must be set before the index is built: tomovie(), which
        // builds it, reads all three.
        m.startpts = firstpts(f, m.videostream);
        std::optional<frameindex> table = indexfromtable(f, st, m, step);
        m.sampletable = table.has_value();
        const AVCodecDescriptor* codec = avcodec_descriptor_get(st->codecpar->codec_id);
        m.intraonly = codec && (codec->props & AV_CODEC_PROP_INTRA_ONLY);
        m.frames = table ? std::move(*table) : indexfromlength(f, st, m, step);
        // The movie lasts until the end of its last frame.
        m.duration = m.frames.end();
        return m;
    }

    const AVStream* st = f->streams[m.audiostream];
    m.base = st->time_base;
    // Audio alone is timed in samples, one unit per sample.
    m.timescale = st->codecpar->sample_rate;
    m.startpts = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
    // Without a stated duration from the stream or the container, m.duration is left as it was.
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
        m.duration = m.tomovie(m.startpts + st->duration);
    else if (f->duration != AV_NOPTS_VALUE && f->duration > 0)
        m.duration = av_rescale_q(f->duration, AV_TIME_BASE_Q, AVRational{1, m.timescale});
    return m;
}

}  // namespace vidrex
