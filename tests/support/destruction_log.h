#pragma once
#include <string>
#include <vector>

namespace tolvane::testing {

// Fakes append their name here when destroyed, so tests can check the order.
using DestructionLog = std::vector<std::string>;

inline void noteDestruction(DestructionLog* log, const char* name) {
    if (log != nullptr) log->push_back(name);
}

}  // namespace tolvane::testing
