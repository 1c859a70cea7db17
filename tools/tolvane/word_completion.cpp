/*
 * Works out what may come next on a half-typed command line by replaying its finished words
 * against the CLI11 definition, without running the parser. The replay in completionsOn tracks the
 * chain of subcommand levels entered, the values still owed to an option and the plain words given
 * at the last level. That state picks the source of candidates: words registered for a value, long
 * option names, or subcommand names together with the words for the position due. ValueWords finds
 * registered words by the option's address, so registration and completion must use the same App
 * objects.
 */
#include "tools/tolvane/word_completion.h"

#include <CLI/CLI.hpp>

#include <algorithm>

namespace tolvane::cli {
namespace {

bool startsWith(const std::string& text, const std::string& head) {
    // A text shorter than head compares unequal, and an empty head matches everything, so an empty
    // prefix keeps all words.
    return text.compare(0, head.size(), head) == 0;
}

// Options of a subcommand include those of the levels above it (the program falls through).
const CLI::Option* optionNamed(const std::vector<const CLI::App*>& levels,
                               const std::string& word) {
    for (const CLI::App* level : levels) {
        for (const CLI::Option* option : level->get_options()) {
            // Positions are skipped because check_name can also match a position's bare name, and
            // a plain word spelled like it would then pass for an option.
            if (option->nonpositional() && option->check_name(word)) return option;
        }
    }
    return nullptr;
}

const CLI::App* subcommandNamed(const CLI::App& level, const std::string& word) {
    // Without a filter CLI11 lists only the subcommands already parsed; the always-true filter
    // asks for the defined ones.
    for (const CLI::App* subcommand : level.get_subcommands([](const CLI::App*) { return true; })) {
        if (subcommand->check_name(word)) return subcommand;
    }
    return nullptr;
}

// The position that takes the next plain word at this level, when one does.
const CLI::Option* positionDue(const CLI::App& level, std::size_t given) {
    const CLI::Option* last = nullptr;
    for (const CLI::Option* option : level.get_options()) {
        if (option->nonpositional()) continue;
        const auto most = static_cast<std::size_t>(std::max(1, option->get_items_expected_max()));
        if (given < most) return option;
        // Reached only when given >= most, so the unsigned count cannot wrap. With positions
        // taking 1 and 3 words and given = 2, the first leaves 1, and 1 < 3 picks the second.
        given -= most;
        last = option;
    }
    // A position that takes the rest (config set's VALUE…).
    if (last != nullptr && last->get_items_expected_max() > 1) return last;
    return nullptr;
}

std::vector<std::string> matching(const std::vector<std::string>& words,
                                  const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& word : words)
        if (startsWith(word, prefix)) found.push_back(word);
    return found;
}

}  // namespace

void ValueWords::offer(const CLI::Option* option, std::vector<std::string> words) {
    // A fixed list is stored as a function that ignores the earlier values, so lookup has one form
    // to handle. A second offer for the same option replaces the first.
    words_[option] = [words = std::move(words)](const std::vector<std::string>&) { return words; };
}

void ValueWords::offer(const CLI::Option* option, WordsFor words) {
    words_[option] = std::move(words);
}

std::vector<std::string> ValueWords::wordsFor(const CLI::Option* option,
                                              const std::vector<std::string>& earlier) const {
    const auto found = words_.find(option);
    return found == words_.end() ? std::vector<std::string>{} : found->second(earlier);
}

std::vector<std::string> completionsOn(const CLI::App& app, const ValueWords& values,
                                       const std::vector<std::string>& before,
                                       const std::string& prefix) {
    std::vector<const CLI::App*> levels{&app};
    int valuesDue = 0;
    const CLI::Option* valueOf = nullptr;
    std::vector<std::string> positions;  // plain words given at the last level
    for (const std::string& word : before) {
        // Tested first, so a word owed to an option counts as its value even when it is spelled
        // like a subcommand or an option.
        if (valuesDue > 0) {
            --valuesDue;
        } else if (const CLI::Option* option = optionNamed(levels, word)) {
            // The minimum counts, so a flag owes nothing and optional values are not waited for.
            valuesDue = std::max(0, option->get_items_expected_min());
            valueOf = option;
        } else if (const CLI::App* subcommand = subcommandNamed(*levels.back(), word)) {
            levels.push_back(subcommand);
            // Positions are counted per level; words given to the parent must not use up those of
            // the subcommand.
            positions.clear();
        } else {
            positions.push_back(word);
        }
    }
    std::vector<std::string> candidates;
    if (valuesDue > 0) {
        candidates = matching(values.wordsFor(valueOf, {}), prefix);
    } else if (startsWith(prefix, "-")) {
        for (const CLI::App* level : levels) {
            for (const CLI::Option* option : level->get_options()) {
                for (const std::string& name : option->get_lnames()) {
                    // A prefix of "-" or "--" matches every long name, while "-v" matches none,
                    // since the second character differs.
                    if (startsWith("--" + name, prefix)) candidates.push_back("--" + name);
                }
            }
        }
    } else {
        for (const CLI::App* subcommand :
             levels.back()->get_subcommands([](const CLI::App*) { return true; })) {
            std::vector<std::string> names = subcommand->get_aliases();
            names.push_back(subcommand->get_name());
            for (const std::string& name : names) {
                if (startsWith(name, prefix)) candidates.push_back(name);
            }
        }
        if (const CLI::Option* position = positionDue(*levels.back(), positions.size())) {
            const std::vector<std::string> words =
                matching(values.wordsFor(position, positions), prefix);
            candidates.insert(candidates.end(), words.begin(), words.end());
        }
    }
    std::sort(candidates.begin(), candidates.end());
    // unique drops only neighbours, hence the sort before it; an option name defined at two levels
    // would otherwise appear twice.
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    return candidates;
}

}  // namespace tolvane::cli
