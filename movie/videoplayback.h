#pragma once
// The two threads behind a movie's picture: the decoder keeps the frames
// around the play head in the cache, the presenter picks the frame for the
// clock's time, scales it to the view's size and publishes it.
#include <memory>

#include "movie/ffutil.h"
#include "movie/moviecore.h"

namespace vidrex {

// What the movie's opening already read: its reading of the file and the
// first picture it decoded from it, which the decoder goes on from instead
// of doing it all again. Empty, the decoder reads the file itself.
struct openingwork {
    ff::format file;
    ff::frame first;
    int64_t firstframe = -1;
};

// Both return when core->stopping is set.
void decodeloop(std::shared_ptr<moviecore> core, openingwork opening);
void presentloop(std::shared_ptr<moviecore> core);

}  // namespace vidrex
