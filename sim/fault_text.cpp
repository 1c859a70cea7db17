/*
 * Takes the text apart from the back: "short@:GEP#/2" loses "/2", then "@:GEP#", and what remains
 * must name a fault kind.
 */
#include "sim/fault_text.h"

#include <string>

namespace tolvane::sim {

std::optional<FaultRule> parseFaultText(std::string_view text) {
    FaultRule rule;
    // The search starts at "@" when there is one, so a slash before it is not taken as the start
    // of a count.
    const std::size_t slash =
        text.find('/', text.find('@') == std::string_view::npos ? 0 : text.find('@'));
    if (slash != std::string_view::npos) {
        const std::string_view count = text.substr(slash + 1);
        // Six digits at most keep stoi within int. A count of 0 is accepted and gives a rule that
        // is already spent.
        if (count.empty() || count.size() > 6 ||
            count.find_first_not_of("0123456789") != std::string_view::npos)
            return std::nullopt;
        rule.count = std::stoi(std::string(count));
        text = text.substr(0, slash);
    }
    const std::size_t at = text.find('@');
    if (at != std::string_view::npos) {
        rule.command = std::string(text.substr(at + 1));
        if (rule.command.empty() || rule.command.front() != ':') return std::nullopt;
        text = text.substr(0, at);
    }
    const std::optional<FaultKind> kind = faultKindNamed(text);
    if (!kind) return std::nullopt;
    rule.kind = *kind;
    return rule;
}

}  // namespace tolvane::sim
