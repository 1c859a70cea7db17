/*
 * Reads the option text word by word as name and value pairs and turns the one known name into a
 * DTR setting, stopping at the first pair it does not accept.
 */
#include "host/serial_line_options.h"

#include <algorithm>
#include <string_view>

namespace tolvane::host {

bool parseSerialOptions(const char* options, int& dtrControl) {
    dtrControl = -1;
    if (options == nullptr) return true;
    std::string_view rest(options);
    auto nextWord = [&rest]() {
        const auto start = rest.find_first_not_of(" \t");
        if (start == std::string_view::npos) {
            rest = {};
            return std::string_view{};
        }
        rest.remove_prefix(start);
        // find_first_of gives npos for the last word; taking the smaller of that and the remaining
        // length keeps remove_prefix within the text.
        const auto end = std::min(rest.find_first_of(" \t"), rest.size());
        const auto word = rest.substr(0, end);
        rest.remove_prefix(end);
        return word;
    };
    for (auto name = nextWord(); !name.empty(); name = nextWord()) {
        const auto value = nextWord();
        if (name != "-DTR_CONTROL") return false;
        if (value == "0") {
            dtrControl = 0;
        } else if (value == "1") {
            dtrControl = 1;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace tolvane::host
