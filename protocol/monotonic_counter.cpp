#include "protocol/monotonic_counter.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <time.h>
#endif

namespace tolvane {
namespace {

#if defined(_WIN32)
class PerformanceCounter final : public MonotonicCounter {
public:
    std::int64_t frequency() const override {
        LARGE_INTEGER value;
        QueryPerformanceFrequency(&value);
        return value.QuadPart;
    }
    std::int64_t now() const override {
        LARGE_INTEGER value;
        QueryPerformanceCounter(&value);
        return value.QuadPart;
    }
};
#else
class PerformanceCounter final : public MonotonicCounter {
public:
    std::int64_t frequency() const override { return 1000000000; }
    std::int64_t now() const override {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
    }
};
#endif

}  // namespace

const MonotonicCounter& systemCounter() {
    static const PerformanceCounter counter;
    return counter;
}

}  // namespace tolvane
