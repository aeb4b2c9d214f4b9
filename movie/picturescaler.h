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
    picturescaler() = default;
    ~picturescaler();
    picturescaler(const picturescaler&) = delete;
    picturescaler& operator=(const picturescaler&) = delete;

    // Into an image of the size wanted (32 bits a pixel); false when the
    // picture cannot be converted.
    bool scaleinto(const AVFrame* picture, QImage& image);

private:
    SwsContext* sws_ = nullptr;
};

}  // namespace vidrex
