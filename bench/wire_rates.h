#pragma once
// Rates of commands in a wire log read back.
#include <algorithm>
#include <vector>

namespace tolvane::bench {

// The most of the times (seconds, in order) that fall within any one second.
inline int busiestSecond(const std::vector<double>& times) {
    int busiest = 0;
    std::size_t first = 0;
    for (std::size_t last = 0; last < times.size(); ++last) {
        while (times[last] - times[first] >= 1.0) ++first;
        busiest = std::max(busiest, static_cast<int>(last - first + 1));
    }
    return busiest;
}

}  // namespace tolvane::bench
