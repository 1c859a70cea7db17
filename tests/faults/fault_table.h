#pragma once
// The faults tried and how the driver came through them, as a printed table.
#include <string>
#include <vector>

namespace tolvane::faults {

struct FaultOutcome {
    std::string family;
    std::string fault;
    std::string command;  // whose reply was spoiled
    int result = 0;
    int expected = 0;
    long elapsedMs = 0;
    std::string problems;  // empty: survived
    std::string wireLog;   // what the mount heard and said, kept when the case failed

    bool survived() const { return problems.empty(); }
};

// One line per outcome under a heading, columns aligned.
std::string faultTable(const std::vector<FaultOutcome>& outcomes);

}  // namespace tolvane::faults
