#include "movie/videodecoder.h"

#include <algorithm>

namespace vidrex {

std::unique_ptr<videodecoder> videodecoder::open(std::shared_ptr<const movielayout> layout, ff::format file, int threads)
{
    if (!layout || layout->videostream < 0)
        return nullptr;
    std::unique_ptr<videodecoder> d(new videodecoder);
    d->file_ = std::move(file);
    if (!d->file_ || layout->videostream >= static_cast<int>(d->file_->nb_streams))
        return nullptr;
    AVStream* st = d->file_->streams[layout->videostream];
    for (unsigned i = 0; i < d->file_->nb_streams; ++i)
        if (static_cast<int>(i) != layout->videostream)
            d->file_->streams[i]->discard = AVDISCARD_ALL;
    d->codec_ = ff::opendecoder(st, threads);
    if (!d->codec_)
        return nullptr;
    d->layout_ = std::move(layout);
    return d;
}

bool videodecoder::decodeone(AVFrame* f)
{
    AVCodecContext* c = codec_.get();
    for (;;) {
        int r = avcodec_receive_frame(c, f);
        if (r == 0)
            return true;
        if (r != AVERROR(EAGAIN) || drained_)
            return false;
        if (av_read_frame(file_.get(), packet_.get()) < 0) {
            avcodec_send_packet(c, nullptr);
            drained_ = true;
            continue;
        }
        bool usable = packet_->stream_index == layout_->videostream &&
                      (!waitkeypacket_ || (packet_->flags & AV_PKT_FLAG_KEY));
        if (usable) {
            waitkeypacket_ = false;
            avcodec_send_packet(c, packet_.get());  // a damaged packet costs its picture, nothing more
        }
        av_packet_unref(packet_.get());
    }
}

bool videodecoder::next(ff::frame& picture, int64_t& frame)
{
    if (pending_) {
        picture = std::move(pending_);
        frame = pendingframe_;
        pendingframe_ = -1;
        return true;
    }
    if (ended_)
        return false;
    const frameindex& frames = layout_->frames;
    ff::frame f = ff::makeframe();
    while (decodeone(f.get())) {
        if (waitkeyframe_) {
            if (!f->key_frame && f->pict_type != AV_PICTURE_TYPE_I) {
                av_frame_unref(f.get());
                continue;
            }
            waitkeyframe_ = false;
        }
        int64_t k;
        if (f->best_effort_timestamp != AV_NOPTS_VALUE)
            k = frames.nearest(layout_->tomovie(f->best_effort_timestamp));
        else if (last_ >= 0)
            k = last_ + 1;
        else {
            av_frame_unref(f.get());
            continue;
        }
        if (last_ >= 0 && k <= last_)
            k = last_ + 1;  // a repeated or muddled stamp: count on from the last picture
        if (k >= frames.count())
            break;  // more pictures than the index holds: nothing to show them at
        if (f->key_frame || f->pict_type == AV_PICTURE_TYPE_I) {
            if (lastkey_ >= 0)
                keyspacing_ = std::max(keyspacing_, k - lastkey_);
            lastkey_ = k;
        }
        last_ = k;
        frame = k;
        picture = std::move(f);
        return true;
    }
    ended_ = true;
    return false;
}

int64_t videodecoder::position() const
{
    if (pending_)
        return pendingframe_;
    if (ended_ || last_ < 0)
        return -1;
    return last_ + 1;
}

bool videodecoder::reseek(int64_t t)
{
    int r = -1;
    // To the very start by byte where the format allows: a program stream's
    // timestamp search lands past its first keyframe.
    if (t <= 0 && !(file_->iformat->flags & AVFMT_NO_BYTE_SEEK))
        r = av_seek_frame(file_.get(), -1, 0, AVSEEK_FLAG_BYTE);
    if (r < 0)
        r = av_seek_frame(file_.get(), layout_->videostream, layout_->tostream(t), AVSEEK_FLAG_BACKWARD);
    avcodec_flush_buffers(codec_.get());
    pending_.reset();
    pendingframe_ = -1;
    last_ = -1;
    lastkey_ = -1;
    drained_ = false;
    ended_ = false;
    waitkeypacket_ = true;
    waitkeyframe_ = true;
    return r >= 0;
}

bool videodecoder::seek(int64_t frame)
{
    const frameindex& frames = layout_->frames;
    if (frames.empty())
        return false;
    frame = std::clamp<int64_t>(frame, 0, frames.count() - 1);
    const int64_t target = frames.start(frame);
    // Where a seek lands on any packet, start a keyframe's distance early so
    // that the next keyframe comes before the frame, not after it.
    int64_t backoff = 0;
    if (!layout_->sampletable && keyspacing_ > 0)
        backoff = target - frames.start(std::max<int64_t>(0, frame - keyspacing_));
    for (;;) {
        const int64_t t = std::max<int64_t>(0, target - backoff);
        if (!reseek(t) && t > 0) {
            backoff = target;  // try once more from the very start
            continue;
        }
        ff::frame first;
        int64_t k = -1;
        bool got = next(first, k);
        if (got && (k <= frame || t == 0)) {
            pending_ = std::move(first);
            pendingframe_ = k;
            last_ = k;
            return true;
        }
        if (t == 0) {
            ended_ = true;
            return false;
        }
        // Landed after the frame, or on nothing: start a keyframe earlier.
        backoff = std::max<int64_t>(backoff * 2, layout_->timescale);
    }
}

}  // namespace vidrex
