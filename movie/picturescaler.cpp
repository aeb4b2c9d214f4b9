#include "movie/picturescaler.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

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

}  // namespace

picturescaler::~picturescaler()
{
    sws_freeContext(sws_);
}

bool picturescaler::scaleinto(const AVFrame* f, QImage& image)
{
    const int width = image.width(), height = image.height();
    if (!f || image.isNull() || image.format() != QImage::Format_RGB32 || f->width <= 0 || f->height <= 0)
        return false;
    bool fullrange = f->color_range == AVCOL_RANGE_JPEG;
    AVPixelFormat from = plainformat(static_cast<AVPixelFormat>(f->format), fullrange);
    sws_ = sws_getCachedContext(sws_, f->width, f->height, from, width, height, AV_PIX_FMT_RGB32, SWS_BILINEAR,
                                nullptr, nullptr, nullptr);
    if (!sws_)
        return false;
    const int* coefficients = sws_getCoefficients(matrixof(f));
    sws_setColorspaceDetails(sws_, coefficients, fullrange ? 1 : 0, sws_getCoefficients(SWS_CS_DEFAULT), 1, 0,
                             1 << 16, 1 << 16);
    uint8_t* planes[4] = {image.bits(), nullptr, nullptr, nullptr};
    int strides[4] = {static_cast<int>(image.bytesPerLine()), 0, 0, 0};
    sws_scale(sws_, f->data, f->linesize, 0, f->height, planes, strides);
    return true;
}

}  // namespace vidrex
