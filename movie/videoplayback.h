#pragma once
// The two threads behind a movie's picture: the decoder keeps the frames
// around the play head in the cache, the presenter picks the frame for the
// clock's time, scales it to the view's size and publishes it.
#include <memory>

#include "movie/moviecore.h"

namespace vidrex {

// Both return when core->stopping is set.
void decodeloop(std::shared_ptr<moviecore> core);
void presentloop(std::shared_ptr<moviecore> core);

}  // namespace vidrex
