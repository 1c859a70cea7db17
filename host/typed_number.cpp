/*
 * Reads typed text by peeling off what std::from_chars does not take, then requiring it to consume
 * all the rest. The degree sign goes first, from the end, then one leading sign, which is applied
 * to the result last. With Unit::Degrees, "−12.5°" becomes 12.5 and then -12.5.
 */
#include "host/typed_number.h"

#include <charconv>
#include <string>

namespace tolvane::host {
namespace {

constexpr std::string_view UnicodeMinus = "\u2212";
constexpr std::string_view DegreeSigns[] = {"\u00B0", "\u00BA"};

bool startsWith(std::string_view text, std::string_view head) {
    return text.substr(0, head.size()) == head;
}

}  // namespace

bool readTypedNumber(std::string_view text, double& number, Unit unit) {
    if (unit == Unit::Degrees) {
        for (std::string_view sign : DegreeSigns) {
            // The strict comparison leaves a lone degree sign in place, to be refused as no
            // number.
            if (text.size() > sign.size() && text.substr(text.size() - sign.size()) == sign) {
                text.remove_suffix(sign.size());
                break;
            }
        }
    }
    bool negative = false;
    if (startsWith(text, UnicodeMinus)) {
        text.remove_prefix(UnicodeMinus.size());
        negative = true;
    } else if (startsWith(text, "-")) {
        text.remove_prefix(1);
        negative = true;
    } else if (startsWith(text, "+")) {
        text.remove_prefix(1);
    }
    // A sign stands once, before digits.
    if (text.empty() || text.front() == '+' || text.front() == '-') return false;
    double read = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), read);
    // An end short of the text means trailing characters, as in "5x"; number is left untouched on
    // every refusal.
    if (error != std::errc() || end != text.data() + text.size()) return false;
    number = negative ? -read : read;
    return true;
}

}  // namespace tolvane::host
