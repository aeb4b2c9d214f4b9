#include "movie/videodecoder.h"

#include <algorithm>

namespace vidrex {
namespace {

// Packets a decoder may be fed in a row without a picture coming out before
// it counts as unable to make any: far more than any reordering or
// frame threading holds back.
constexpr int givingup = 100;
// Pictures a seek costs about as much as decoding, in a codec whose
// pictures refer to others.
constexpr int64_t seekcost = 8;

}  // namespace

std::unique_ptr<videodecoder> videodecoder::open(std::shared_ptr<const movielayout> layout, ff::format file,
                                                 const std::atomic<bool>& stop, int threads, bool framethreads)
{
    if (!layout || layout->videostream < 0)
        return nullptr;
    std::unique_ptr<videodecoder> d(new videodecoder);
    d->layout_ = std::move(layout);
    d->stop_ = &stop;
    if (!(file ? d->usefile(std::move(file)) : d->readfile()))
        return nullptr;
    const AVStream* st = d->file_->streams[d->layout_->videostream];
    d->codec_ = ff::opendecoder(st, threads, framethreads);
    if (!d->codec_)
        return nullptr;
    d->reorder_ = st->codecpar->video_delay;
    return d;
}

bool videodecoder::readfile()
{
    return usefile(ff::openfile(layout_->path, *stop_));
}

bool videodecoder::usefile(ff::format f)
{
    if (!f || layout_->videostream >= static_cast<int>(f->nb_streams))
        return false;
    for (unsigned i = 0; i < f->nb_streams; ++i)
        if (static_cast<int>(i) != layout_->videostream)
            f->streams[i]->discard = AVDISCARD_ALL;
    ff::stopat(f.get(), *stop_);
    file_ = std::move(f);
    return true;
}

void videodecoder::leaveout(sparing mode, int64_t before)
{
    // Only where every packet carries its timestamp: a picture without one
    // is numbered after the one before it, which a left-out picture would
    // make wrong.
    if (!layout_->sampletable)
        return;
    // A non-reference picture is one nothing refers to only where the
    // decoder says so exactly: H.264's reference marks, MPEG's B-pictures.
    // FFmpeg's HEVC decoder also leaves out pictures later ones refer to.
    const AVCodecID id = codec_->codec_id;
    const bool exact = id == AV_CODEC_ID_H264 || id == AV_CODEC_ID_MPEG1VIDEO || id == AV_CODEC_ID_MPEG2VIDEO ||
                       id == AV_CODEC_ID_MPEG4;
    sparing_ = mode == sparing::nonreference && !exact ? sparing::none : mode;
    sparebefore_ = before >= 0 && exact
                       ? layout_->tostream(layout_->frames.start(std::min(before, layout_->frames.count() - 1)))
                       : AV_NOPTS_VALUE;
}

void videodecoder::endafter(int64_t frame)
{
    if (frame < 0)
        endafter_ = AV_NOPTS_VALUE;  // nothing was held back from the decoder unless cut_
    else if (layout_->sampletable)
        endafter_ = layout_->tostream(layout_->frames.start(std::min(frame, layout_->frames.count() - 1)));
}

bool videodecoder::meetsleftout(sparing mode, int64_t firstkept) const
{
    const int64_t from = position();
    switch (mode) {
    case sparing::none:
        return from < 0 || leftoutthrough() >= std::max(from, firstkept) || referencesleftout_;
    case sparing::nonreference:
        return referencesleftout_;
    case sparing::nonkey:
        break;
    }
    return false;
}

int64_t videodecoder::leftoutthrough() const
{
    return markedahead_.empty() ? leftoutbefore_ : std::max(leftoutbefore_, *markedahead_.rbegin());
}

void videodecoder::lookatfirstonly()
{
    firstonly_ = file_->streams[layout_->videostream]->codecpar->field_order == AV_FIELD_PROGRESSIVE;
}

AVDiscard videodecoder::skipfor(const AVPacket* p) const
{
    if (sparing_ == sparing::nonkey)
        return AVDISCARD_NONKEY;
    if (sparing_ == sparing::nonreference)
        return AVDISCARD_NONREF;
    if (sparebefore_ != AV_NOPTS_VALUE && p->pts != AV_NOPTS_VALUE && p->pts < sparebefore_)
        return AVDISCARD_NONREF;
    return AVDISCARD_DEFAULT;
}

void videodecoder::noteleftout(const AVPacket* p, AVDiscard skip)
{
    if (p->flags & AV_PKT_FLAG_KEY) {
        referencesleftout_ = false;  // nothing after a key picture refers to what came before it
        return;
    }
    if (skip == AVDISCARD_DEFAULT)
        return;
    // Sparing needs every packet's timestamp; one without counts as the last frame.
    const int64_t frame = p->pts != AV_NOPTS_VALUE ? layout_->frames.nearest(layout_->tomovie(p->pts))
                                                   : layout_->frames.count() - 1;
    if (frame <= last_)
        leftoutbefore_ = std::max(leftoutbefore_, frame);
    else
        markedahead_.insert(frame);
    referencesleftout_ = referencesleftout_ || skip == AVDISCARD_NONKEY;
}

void videodecoder::notecameout(int64_t frame)
{
    // Pictures come out in the order they show: a marked frame before this
    // one that has not come out never will, and this one was not left out.
    for (auto it = markedahead_.begin(); it != markedahead_.end() && *it <= frame; it = markedahead_.erase(it))
        if (*it < frame)
            leftoutbefore_ = std::max(leftoutbefore_, *it);
}

bool videodecoder::decodeone(AVFrame* f)
{
    AVCodecContext* c = codec_.get();
    for (;;) {
        int r = avcodec_receive_frame(c, f);
        if (r == 0) {
            fedwithoutpicture_ = 0;
            return true;
        }
        if (r == AVERROR_EOF || (r == AVERROR(EAGAIN) && drained_)) {
            exhausted_ = !cut_;
            return false;
        }
        if (fedwithoutpicture_ > givingup)
            return false;
        if (r != AVERROR(EAGAIN)) {
            // A picture that failed to decode; with frame threads its error
            // comes out here, in its place. It costs that picture, nothing
            // more: the pictures after it still come.
            ++fedwithoutpicture_;
            continue;
        }
        if (av_read_frame(file_.get(), packet_.get()) < 0) {
            avcodec_send_packet(c, nullptr);
            drained_ = true;
            continue;
        }
        if (packet_->stream_index == layout_->videostream && endafter_ != AV_NOPTS_VALUE &&
            packet_->dts != AV_NOPTS_VALUE && packet_->dts > endafter_) {
            // Decoded after the last frame wanted is shown: nothing wanted needs it.
            av_packet_unref(packet_.get());
            avcodec_send_packet(c, nullptr);
            drained_ = cut_ = true;
            continue;
        }
        bool usable = packet_->stream_index == layout_->videostream &&
                      (!waitkeypacket_ || (packet_->flags & AV_PKT_FLAG_KEY));
        if (usable) {
            waitkeypacket_ = false;
            // Read by the decoder as the packet goes in, frame threads or not.
            c->skip_frame = skipfor(packet_.get());
            if (c->skip_frame == AVDISCARD_DEFAULT || (packet_->flags & AV_PKT_FLAG_KEY))
                ++fedwithoutpicture_;
            noteleftout(packet_.get(), c->skip_frame);
            avcodec_send_packet(c, packet_.get());  // a damaged packet costs its picture, nothing more
            if (firstonly_) {
                avcodec_send_packet(c, nullptr);
                drained_ = cut_ = true;
            }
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
        if (k >= frames.count()) {
            exhausted_ = true;
            break;  // more pictures than the index holds: nothing to show them at
        }
        if (f->key_frame || f->pict_type == AV_PICTURE_TYPE_I) {
            if (lastkey_ >= 0)
                keyspacing_ = std::max(keyspacing_, k - lastkey_);
            lastkey_ = k;
        }
        last_ = k;
        notecameout(k);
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
    if (ended_ || cut_ || last_ < 0)
        return -1;  // nothing to go on from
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
    restart();
    return r >= 0;
}

void videodecoder::restart()
{
    avcodec_flush_buffers(codec_.get());
    pending_.reset();
    pendingframe_ = -1;
    last_ = -1;
    lastkey_ = -1;
    drained_ = false;
    ended_ = false;
    exhausted_ = false;
    fedwithoutpicture_ = 0;
    sparing_ = sparing::none;
    sparebefore_ = AV_NOPTS_VALUE;
    endafter_ = AV_NOPTS_VALUE;
    cut_ = false;
    leftoutbefore_ = -1;
    markedahead_.clear();
    referencesleftout_ = false;
    waitkeypacket_ = true;
    waitkeyframe_ = true;
}

bool videodecoder::seekpays(int64_t frame, int64_t spacing) const
{
    const int64_t from = position();
    if (from < 0 || from > frame)
        return true;
    if (!layout_->sampletable)
        return frame - from > spacing;
    // The keyframe a seek would start from, by the index, which lists decode
    // times: they come the reordering before the times frames show at.
    AVStream* st = file_->streams[layout_->videostream];
    const int64_t decodetime = layout_->frames.start(std::max<int64_t>(0, frame - reorder_));
    const int entry = av_index_search_timestamp(st, layout_->tostream(decodetime), AVSEEK_FLAG_BACKWARD);
    const AVIndexEntry* key = entry >= 0 ? avformat_index_get_entry(st, entry) : nullptr;
    if (!key)
        return false;
    const int64_t keyframe = layout_->frames.frameat(layout_->tomovie(key->timestamp)) + reorder_;
    // A seek stops the decoder's threads and fills them again: it pays when
    // it skips more pictures than that costs, which for pictures that stand
    // alone is none.
    return keyframe - from > (layout_->intraonly ? 0 : seekcost);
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
        if (!got && t == 0 && readfile()) {
            // Some formats cannot go back to their start (a still image is
            // read once); a fresh reading of the file begins there.
            restart();
            got = next(first, k);
        }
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
