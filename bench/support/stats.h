#pragma once
// The summaries every benchmark prints its samples by.
#include <algorithm>
#include <cmath>
#include <vector>

namespace vidrex::bench {

// The nearest-rank percentile, `p` from 0 to 1: a sample that was measured,
// never one interpolated between two. 0 for no samples.
inline double percentile(std::vector<double> samples, double p)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    const auto rank = static_cast<size_t>(std::ceil(p * static_cast<double>(samples.size())));
    return samples[std::clamp<size_t>(rank, 1, samples.size()) - 1];
}

inline double median(std::vector<double> samples)
{
    return percentile(std::move(samples), 0.5);
}

}  // namespace vidrex::bench
