#include "movie/picturescaler.h"

#include <cstdint>
#include <cstdlib>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include "movie/ffutil.h"

namespace vidrex {
namespace {

// FFmpeg still marks full-range JPEG pictures by their own pixel formats.
AVPixelFormat plainformat(AVPixelFormat f, bool& fullrange)
{
    switch (f) {
    case AV_PIX_FMT_YUVJ420P: fullrange = true; return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P: fullrange = true; return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P: fullrange = true; return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P: fullrange = true; return AV_PIX_FMT_YUV440P;
    default: return f;
    }
}

// Whether FFmpeg converts such pictures at their own size on its fast
// path: about 0.75 ms for 1080p on one thread, where each slice thread
// costs a third of a millisecond to set up for the first picture and saves
// little on later ones.
bool plainconversion(AVPixelFormat from, int fromwidth, int fromheight, int towidth, int toheight)
{
    return (from == AV_PIX_FMT_YUV420P || from == AV_PIX_FMT_YUV422P) && fromwidth == towidth &&
           fromheight == toheight;
}

int matrixof(const AVFrame* f)
{
    switch (f->colorspace) {
    case AVCOL_SPC_BT709: return SWS_CS_ITU709;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL: return SWS_CS_BT2020;
    case AVCOL_SPC_SMPTE240M: return SWS_CS_SMPTE240M;
    case AVCOL_SPC_UNSPECIFIED: return f->height > 576 ? SWS_CS_ITU709 : SWS_CS_ITU601;  // what players assume
    default: return SWS_CS_ITU601;
    }
}

// How FFmpeg aligns and pads the rows of the pictures it writes.
constexpr int rowalign = 64;

bool padded(const QImage& image)
{
    return image.bytesPerLine() % rowalign == 0 && reinterpret_cast<uintptr_t>(image.constBits()) % rowalign == 0;
}

}  // namespace

QImage picturescaler::newimage(QSize size)
{
    if (size.isEmpty())
        return {};
    const qsizetype row = (qsizetype(size.width()) * 4 + rowalign - 1) / rowalign * rowalign;
    void* memory = std::aligned_alloc(rowalign, size_t(row) * size_t(size.height()));
    if (!memory)
        return {};
    return QImage(static_cast<uchar*>(memory), size.width(), size.height(), row, QImage::Format_RGB32, std::free,
                  memory);
}

picturescaler::~picturescaler()
{
    sws_freeContext(sws_);
}

bool picturescaler::prepare(const AVFrame* f, int format, bool fullrange, int width, int height)
{
    const shape wanted{f->width, f->height, format, width, height};
    if (!sws_ || shape_ != wanted) {
        sws_freeContext(sws_);
        sws_ = sws_alloc_context();
        shape_ = wanted;
        matrix_ = -1;
        if (!sws_)
            return false;
        av_opt_set_int(sws_, "srcw", f->width, 0);
        av_opt_set_int(sws_, "srch", f->height, 0);
        av_opt_set_int(sws_, "src_format", format, 0);
        av_opt_set_int(sws_, "dstw", width, 0);
        av_opt_set_int(sws_, "dsth", height, 0);
        av_opt_set_int(sws_, "dst_format", AV_PIX_FMT_RGB32, 0);
        av_opt_set_int(sws_, "sws_flags", SWS_BILINEAR, 0);
        const bool plain = plainconversion(AVPixelFormat(format), f->width, f->height, width, height);
        av_opt_set_int(sws_, "threads", plain ? 1 : threads_, 0);
        if (sws_init_context(sws_, nullptr, nullptr) < 0) {
            sws_freeContext(sws_);
            sws_ = nullptr;
            return false;
        }
    }
    const int matrix = matrixof(f);
    if (matrix != matrix_ || int(fullrange) != fullrange_) {
        sws_setColorspaceDetails(sws_, sws_getCoefficients(matrix), fullrange ? 1 : 0,
                                 sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
        matrix_ = matrix;
        fullrange_ = int(fullrange);
    }
    return true;
}

bool picturescaler::scaleinto(const AVFrame* f, QImage& image)
{
    if (!f || image.isNull() || image.format() != QImage::Format_RGB32 || f->width <= 0 || f->height <= 0)
        return false;
    if (!padded(image) || !image.isDetached())
        image = newimage(image.size());
    if (image.isNull())
        return false;
    bool fullrange = f->color_range == AVCOL_RANGE_JPEG;
    AVPixelFormat from = plainformat(static_cast<AVPixelFormat>(f->format), fullrange);
    if (!prepare(f, from, fullrange, image.width(), image.height()))
        return false;
    // The image's memory, lent to FFmpeg for the length of the call.
    ff::frame to = ff::makeframe();
    if (!to)
        return false;
    to->buf[0] = av_buffer_create(image.bits(), static_cast<size_t>(image.sizeInBytes()), [](void*, uint8_t*) {},
                                  nullptr, 0);
    if (!to->buf[0])
        return false;
    to->data[0] = image.bits();
    to->linesize[0] = static_cast<int>(image.bytesPerLine());
    to->width = image.width();
    to->height = image.height();
    to->format = AV_PIX_FMT_RGB32;
    // The picture's own format, under the name the scaler was set up with.
    ff::frame picture = ff::makeframe();
    if (!picture || av_frame_ref(picture.get(), f) < 0)
        return false;
    picture->format = from;
    return sws_scale_frame(sws_, to.get(), picture.get()) >= 0;
}

}  // namespace vidrex
