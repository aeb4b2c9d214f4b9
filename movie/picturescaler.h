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
    // `threads` share out each picture; 0 takes one per core.
    explicit picturescaler(int threads = 1) : threads_(threads) {}
    ~picturescaler();
    picturescaler(const picturescaler&) = delete;
    picturescaler& operator=(const picturescaler&) = delete;

    // A null image when the picture cannot be converted.
    QImage scale(const AVFrame* picture, int width, int height);
    // Into an image of the size wanted (32 bits a pixel); false when the
    // picture cannot be converted.
    bool scaleinto(const AVFrame* picture, QImage& image);

private:
    // Sets up the scaler for pictures like `picture` into images of the
    // size given, unless it is set up so already.
    bool prepare(const AVFrame* picture, int format, bool fullrange, int width, int height);

    const int threads_;
    SwsContext* sws_ = nullptr;
    // What sws_ is set up for.
    int from_[3] = {0, 0, -1};  // width, height, pixel format
    int to_[2] = {0, 0};        // width, height
    int colours_[2] = {-1, -1};  // matrix, full range
};

}  // namespace vidrex
