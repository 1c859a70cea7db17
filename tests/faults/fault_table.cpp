/*
 * Formats fault outcomes as a text table: one heading line, then one row per outcome in the order
 * given.
 */
#include "tests/faults/fault_table.h"

#include <cstdio>

namespace tolvane::faults {

std::string faultTable(const std::vector<FaultOutcome>& outcomes) {
    std::string table;
    char line[512];
    std::snprintf(line, sizeof line, "%-16s %-14s %-8s %7s %9s %9s  %s\n", "family", "fault",
                  "command", "result", "expected", "elapsed", "survived");
    table += line;
    for (const FaultOutcome& row : outcomes) {
        const std::string verdict = row.survived() ? "yes" : "NO: " + row.problems;
        // Six digits and " ms" fill nine columns, the width of the elapsed heading; the verdict
        // comes last because its length varies.
        std::snprintf(line, sizeof line, "%-16s %-14s %-8s %7d %9d %6ld ms  %s\n",
                      row.family.c_str(), row.fault.c_str(), row.command.c_str(), row.result,
                      row.expected, row.elapsedMs, verdict.c_str());
        table += line;
    }
    return table;
}

}  // namespace tolvane::faults
