#include "cuestrip/paging.h"

#include <algorithm>

namespace vidrex {

namespace {

// The slider reaches this far past the first empty slot; from an empty
// slot of 238 on it reaches its end.
constexpr int32_t reachpastgap = 7;
constexpr int32_t fullreach = 238;

}  // namespace

int32_t firstemptyslot(std::span<const dkpic> cues)
{
    const auto searched = cues.first(std::min<size_t>(cues.size(), lastpage + 1));
    const auto empty = std::find_if(searched.begin(), searched.end(), [](const dkpic& c) { return c.frms == -1; });
    return static_cast<int32_t>(empty - searched.begin());
}

int32_t pagemaximum(int32_t emptyslot)
{
    return emptyslot < fullreach ? emptyslot + reachpastgap : lastpage;
}

int32_t pagestart(int32_t value, int32_t emptyslot)
{
    return emptyslot - 1 < value ? std::max(0, emptyslot - 1) : value;
}

}  // namespace vidrex
