/*
 * Maps movie times to frame numbers and back, for frames either all of one length, computed from
 * step_, or of differing lengths listed in starts_ and searched by binary search. An index with no
 * frames answers -1 or 0.
 */
#include "movie/frameindex.h"

#include <algorithm>

namespace vidrex {

frameindex frameindex::uniform(int64_t count, int64_t duration)
{
    frameindex f;
    if (count > 0 && duration > 0) {
        f.count_ = count;
        f.step_ = duration;
        // A non-positive count or duration leaves the index empty.
        f.end_ = count * duration;
    }
    return f;
}

frameindex frameindex::fromstarts(std::vector<int64_t> starts, int64_t end)
{
    frameindex f;
    if (starts.empty())
        return f;
    f.count_ = static_cast<int64_t>(starts.size());
    // The end is kept past the last start so the last frame's length is at least 1.
    f.end_ = std::max(end, starts.back() + 1);
    f.starts_ = std::move(starts);
    return f;
}

int64_t frameindex::start(int64_t frame) const
{
    if (step_ > 0)
        return frame * step_;
    return starts_[static_cast<size_t>(frame)];
}

int64_t frameindex::frameat(int64_t t) const
{
    if (count_ == 0)
        return -1;
    if (t <= 0)
        return 0;
    if (step_ > 0)
        return std::min(t / step_, count_ - 1);
    auto it = std::upper_bound(starts_.begin(), starts_.end(), t);
    // upper_bound finds the first start after t; the frame before it holds t. Starts {0, 3, 7}, t
    // 5: the bound is index 2, so frame 1.
    return std::max<int64_t>(0, (it - starts_.begin()) - 1);
}

int64_t frameindex::nearest(int64_t t) const
{
    int64_t k = frameat(t);
    if (k < 0 || k + 1 >= count_)
        return k;
    // A tie goes to the earlier frame. Step 1001, t 1500: 499 from frame 1, 502 from frame 2, so
    // frame 1.
    return (t - start(k) <= start(k + 1) - t) ? k : k + 1;
}

int64_t frameindex::firstfrom(int64_t t) const
{
    if (t <= 0)
        return 0;
    // Rounds up: step 1001, t 1002 gives frame 2.
    if (step_ > 0)
        return std::min(count_, (t + step_ - 1) / step_);
    return std::lower_bound(starts_.begin(), starts_.end(), t) - starts_.begin();
}

}  // namespace vidrex
