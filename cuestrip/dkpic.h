#pragma once
// dkpic: one cue of the cue array, the movie frame it marks. Nothing ever
// draws a cue record itself (the marks draw their own thumbnails), so only
// the frame is kept.
#include <array>
#include <cstdint>

namespace vidrex {

struct dkpic {
    int32_t frms = -1;  // the cue's movie frame; -1 = empty slot
};

// Slots 0 to 256. The array keeps them all for the whole run, so every
// movie has room for as many cues as its cue file holds.
constexpr int32_t cueslots = 257;
using cuearraytype = std::array<dkpic, cueslots>;

}  // namespace vidrex
