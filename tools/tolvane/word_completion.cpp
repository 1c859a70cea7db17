#include "tools/tolvane/word_completion.h"

#include <CLI/CLI.hpp>

#include <algorithm>

namespace tolvane::cli {
namespace {

bool startsWith(const std::string& text, const std::string& head) {
    return text.compare(0, head.size(), head) == 0;
}

// Options of a subcommand include those of the levels above it (the program falls through).
const CLI::Option* optionNamed(const std::vector<const CLI::App*>& levels,
                               const std::string& word) {
    for (const CLI::App* level : levels) {
        for (const CLI::Option* option : level->get_options()) {
            if (option->nonpositional() && option->check_name(word)) return option;
        }
    }
    return nullptr;
}

const CLI::App* subcommandNamed(const CLI::App& level, const std::string& word) {
    for (const CLI::App* subcommand : level.get_subcommands([](const CLI::App*) { return true; })) {
        if (subcommand->check_name(word)) return subcommand;
    }
    return nullptr;
}

}  // namespace

std::vector<std::string> completionsOn(const CLI::App& app, const std::vector<std::string>& before,
                                       const std::string& prefix) {
    std::vector<const CLI::App*> levels{&app};
    int valuesDue = 0;
    for (const std::string& word : before) {
        if (valuesDue > 0) {
            --valuesDue;
        } else if (const CLI::Option* option = optionNamed(levels, word)) {
            valuesDue = std::max(0, option->get_items_expected_min());
        } else if (const CLI::App* subcommand = subcommandNamed(*levels.back(), word)) {
            levels.push_back(subcommand);
        }
    }
    std::vector<std::string> candidates;
    if (valuesDue > 0) return candidates;
    if (startsWith(prefix, "-")) {
        for (const CLI::App* level : levels) {
            for (const CLI::Option* option : level->get_options()) {
                for (const std::string& name : option->get_lnames()) {
                    if (startsWith("--" + name, prefix)) candidates.push_back("--" + name);
                }
            }
        }
    } else {
        for (const CLI::App* subcommand :
             levels.back()->get_subcommands([](const CLI::App*) { return true; })) {
            if (startsWith(subcommand->get_name(), prefix))
                candidates.push_back(subcommand->get_name());
        }
    }
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    return candidates;
}

}  // namespace tolvane::cli
