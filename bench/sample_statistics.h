#pragma once
// Statistics over a benchmark's samples (its exchanges, or its repetitions).
#include <algorithm>
#include <cstddef>
#include <vector>

namespace tolvane::bench {

// The sample below which `share` of them lie (0.5: the median), nearest rank; 0 when empty.
inline double quantile(std::vector<double> samples, double share) {
    if (samples.empty()) return 0.0;
    std::sort(samples.begin(), samples.end());
    return samples[static_cast<std::size_t>(share * static_cast<double>(samples.size() - 1) + 0.5)];
}

inline double ninetiethPercentile(const std::vector<double>& samples) {
    return quantile(samples, 0.9);
}

inline double largest(const std::vector<double>& samples) {
    return samples.empty() ? 0.0 : *std::max_element(samples.begin(), samples.end());
}

}  // namespace tolvane::bench
