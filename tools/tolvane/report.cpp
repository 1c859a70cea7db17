#include "tools/tolvane/report.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

namespace tolvane::cli {

void Report::add(const std::string& name, const std::string& text) {
    fields_.push_back({name, text, text});
}

void Report::add(const std::string& name, bool yes) {
    fields_.push_back({name, yes ? "yes" : "no", yes});
}

void Report::add(const std::string& name, double number, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, number);
    fields_.push_back({name, text, number});
}

void Report::note(const std::string& name, const std::string& text) {
    fields_.push_back({name, text, nullptr});
}

void Report::print(std::ostream& out, bool json) const {
    if (json) {
        nlohmann::ordered_json object = nlohmann::ordered_json::object();
        for (const Field& field : fields_) {
            if (field.value.is_null()) continue;
            std::string key = field.name;
            std::replace(key.begin(), key.end(), ' ', '_');
            object[key] = field.value;
        }
        // A mount's text may hold bytes that are not UTF-8: shown as U+FFFD, not thrown.
        out << object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
            << "\n";
        return;
    }
    std::size_t width = 0;
    for (const Field& field : fields_) width = std::max(width, field.name.size());
    for (const Field& field : fields_) {
        out << field.name << ":" << std::string(width - field.name.size() + 1, ' ') << field.text
            << "\n";
    }
}

}  // namespace tolvane::cli
