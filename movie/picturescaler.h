#pragma once
// Turns decoded pictures into 32-bit images of any size. One per thread:
// it keeps the scaler FFmpeg set up for the last sizes and formats.
#include <QImage>

extern "C" {
struct AVFrame;
struct SwsContext;
}

namespace vidrex {

class picturescaler {
public:
    // `threads` share out each picture that takes more than a plain
    // conversion; 0 takes one per core.
    explicit picturescaler(int threads = 1) : threads_(threads) {}
    ~picturescaler();
    picturescaler(const picturescaler&) = delete;
    picturescaler& operator=(const picturescaler&) = delete;

    // Into an image of the size wanted (32 bits a pixel); false when the
    // picture cannot be converted. An image not made by newimage() is
    // replaced by one that is, of the same size.
    bool scaleinto(const AVFrame* picture, QImage& image);

    // An image to scale into. FFmpeg's fast conversions write whole blocks
    // of 64 bytes, past the end of a row that is not a multiple of them, so
    // its rows are padded as FFmpeg pads its own pictures.
    static QImage newimage(QSize size);

private:
    // Sets up the scaler for pictures like `picture` into images of the
    // size given, unless it is set up so already.
    bool prepare(const AVFrame* picture, int format, bool fullrange, int width, int height);

    // The sizes and formats a scaler is set up for.
    struct shape {
        int fromwidth = 0, fromheight = 0, fromformat = -1, towidth = 0, toheight = 0;
        bool operator==(const shape&) const = default;
    };

    const int threads_;
    SwsContext* sws_ = nullptr;
    shape shape_;
    int matrix_ = -1;     // the colours it is set up for
    int fullrange_ = -1;
};

}  // namespace vidrex
