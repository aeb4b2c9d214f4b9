#pragma once
// The paging of the twelve marks over the cue array: the slider's value is
// the slot shown by the first mark. The page can start at the last cue
// before the first empty slot at most, and the slider reaches a little past
// it, so that the operator sees where the cues end.
#include <cstdint>
#include <span>

#include "cuestrip/dkpic.h"

namespace vidrex {

// The slider's end, and the last page start the step buttons go to.
constexpr int32_t lastpage = 248;

// The first slot from 0 to 248 without a cue; 249 when all of them hold one.
int32_t firstemptyslot(std::span<const dkpic> cues);
// The slider's end for that slot.
int32_t pagemaximum(int32_t emptyslot);
// The page start a slider value comes to: no later than the slot before
// the empty one, and not below 0.
int32_t pagestart(int32_t value, int32_t emptyslot);

}  // namespace vidrex
