#pragma once
// The families of host operations the suite spoils, each with the command whose
// reply it spoils, the result the host must see for every fault class, the cached
// fields the failed exchange must leave alone and the exchange that must work after.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/faults/fault_case.h"
#include "tests/faults/fault_classes.h"

namespace tolvane::faults {

// What a case remembers between its steps.
struct CaseMemory {
    double ra = 0.0;
    double dec = 0.0;
    double number = 0.0;
    bool flag = false;
    bool answer = false;
    std::uint64_t bytesHeard = 0;
    std::chrono::steady_clock::time_point actStarted;
};

struct Family {
    const char* name;
    std::string command;  // whole, or a head without '#'
    int replyLength;
    // Links and fills the caches the fault must not touch.
    std::function<void(FaultCase&, CaseMemory&)> prepare;
    // The host call under the fault: its result as the host sees it.
    std::function<int(FaultCase&, CaseMemory&)> act;
    // The result the host must see; garbage is what the simulator sent.
    std::function<int(FaultClass, const std::string& garbage)> expected;
    // Right after the call: the cache, as the host can see it without new traffic.
    std::function<void(FaultCase&, CaseMemory&, FaultClass, const std::string& garbage)> checkCache;
    // Once the fault has cleared: the next exchange works and tells the mount's truth.
    std::function<void(FaultCase&, CaseMemory&)> recover;
};

const std::vector<Family>& families();

}  // namespace tolvane::faults
