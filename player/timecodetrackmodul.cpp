#include "player/timecodetrackmodul.h"

namespace vidrex::TimeCodeTrackModul {

double VideoFPS(const movie& m)
{
    videosample first;
    if (!m.nextvideosample(0, first))
        return 0;
    // The second sample is the one measured; the first of a file is the one
    // an edit most often leaves short (a guess at why). A single frame has
    // only its own length to go by.
    videosample second;
    const int64_t duration = m.nextvideosample(first.duration, second) ? second.duration : first.duration;
    if (duration <= 0)
        return 0;
    return static_cast<double>(m.timescale()) / static_cast<double>(duration);
}

}  // namespace vidrex::TimeCodeTrackModul
