#pragma once
// The short mode of bench/run (TOLVANE_BENCH_SHORT=1), what CI runs: the figures it
// judges get enough samples for a stable median on a loaded machine; the others run
// once with the fewest iterations, to prove that they run.
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace tolvane::bench {

inline bool shortRun() {
    const char* value = std::getenv("TOLVANE_BENCH_SHORT");
    return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}

inline int repetitions(int full, int brief = 1) { return shortRun() ? brief : full; }
inline std::int64_t iterations(std::int64_t full, std::int64_t brief) {
    return shortRun() ? brief : full;
}

}  // namespace tolvane::bench
