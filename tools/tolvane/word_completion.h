#pragma once
// Completion of a command line from its own definition: whatever the parser takes
// is what Tab offers.
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace tolvane::cli {

// The words a value may be (a position, or an option's argument), registered where
// the option is defined. earlier: the values already given to the same subcommand,
// for a value whose words depend on them (config set push-time-site on|off).
using WordsFor = std::function<std::vector<std::string>(const std::vector<std::string>& earlier)>;
class ValueWords {
public:
    void offer(const CLI::Option* option, std::vector<std::string> words);
    void offer(const CLI::Option* option, WordsFor words);
    // Empty when nothing is registered.
    std::vector<std::string> wordsFor(const CLI::Option* option,
                                      const std::vector<std::string>& earlier) const;

private:
    std::map<const CLI::Option*, WordsFor> words_;
};

// After the words before, the names of the subcommands and (for a prefix starting
// with "-") the options that start with prefix, sorted; where a value is due, the
// words registered for it, else nothing (the caller's own completion applies).
std::vector<std::string> completionsOn(const CLI::App& app, const ValueWords& values,
                                       const std::vector<std::string>& before,
                                       const std::string& prefix);

}  // namespace tolvane::cli
