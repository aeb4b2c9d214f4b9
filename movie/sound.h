#pragma once
// A movie's sound: played through SDL2 while the rate is near normal forward
// play, silent at every other rate. The sound follows the movie's clock,
// never the other way round, so that a machine without a sound device
// plays movies exactly as one with it, only silently.
#include <memory>

#include "movie/moviecore.h"

namespace vidrex {

// The thread; returns when core->stopping is set, or at once when the movie
// has no sound or the machine no sound device.
void soundloop(std::shared_ptr<moviecore> core);

// Whether sound plays at this rate (16.16): normal play and trims near it.
bool audiblerate(int32_t rate);

}  // namespace vidrex
