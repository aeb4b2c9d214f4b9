#pragma once
// TimeCodeTrackModul: the frame-rate measurement of a movie.
#include "movie/movie.h"

namespace vidrex::TimeCodeTrackModul {

// Frames per second: the time scale over the duration of the second video
// sample. A movie of one video frame measures by that frame; no video, or a
// sample of no duration, measures 0.
double VideoFPS(const movie& m);

}  // namespace vidrex::TimeCodeTrackModul
