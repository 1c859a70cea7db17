#pragma once
// The short mode of bench/run (TOLVANE_BENCH_SHORT=1): every benchmark runs once with
// the fewest iterations, to prove that it runs; its figures mean nothing.
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace tolvane::bench {

inline bool shortRun() {
    const char* value = std::getenv("TOLVANE_BENCH_SHORT");
    return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}

inline int repetitions(int full) { return shortRun() ? 1 : full; }
inline std::int64_t iterations(std::int64_t full, std::int64_t brief) {
    return shortRun() ? brief : full;
}

}  // namespace tolvane::bench
