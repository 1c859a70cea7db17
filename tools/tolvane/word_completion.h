#pragma once
// Completion of a command line from its own definition: whatever the parser takes
// is what Tab offers.
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace tolvane::cli {

// After the words before, the names of the subcommands and (for a prefix starting
// with "-") the options that start with prefix, sorted. Nothing where a value is
// due (an option's argument, a position): the caller's own completion applies.
std::vector<std::string> completionsOn(const CLI::App& app, const std::vector<std::string>& before,
                                       const std::string& prefix);

}  // namespace tolvane::cli
