/*
 * Gathers named results in the order they are added and prints them either as aligned text lines
 * or as one JSON object. Each adding method stores a text, a JSON value and two flags that decide
 * which form shows the field; print only reads them, so everything must be added before it runs.
 * The port and the simulator flag are kept apart from the fields and appear in JSON only.
 */
#include "tools/tolvane/report.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ostream>

namespace tolvane::cli {
namespace {

void printJson(std::ostream& out, const nlohmann::ordered_json& object) {
    // A mount's text may hold bytes that are not UTF-8: shown as U+FFFD, not thrown.
    out << object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
}

}  // namespace

void Report::add(const std::string& name, const std::string& text) {
    fields_.push_back({name, text, text});
}

void Report::add(const std::string& name, bool yes) {
    fields_.push_back({name, yes ? "yes" : "no", yes});
}

void Report::add(const std::string& name, double number, int decimals) {
    char text[64];
    // Text longer than 63 characters is cut here, while the JSON value keeps full precision:
    // 12.3456 with 2 decimals is "12.35" in text and 12.3456 in JSON.
    std::snprintf(text, sizeof text, "%.*f", decimals, number);
    fields_.push_back({name, text, number});
}

void Report::add(const std::string& name, const std::string& text, nlohmann::json value) {
    fields_.push_back({name, text, std::move(value)});
}

void Report::note(const std::string& name, const std::string& text) {
    fields_.push_back({name, text, nullptr, false});
}

void Report::data(const std::string& name, nlohmann::json value) {
    fields_.push_back({name, "", std::move(value), true, false});
}

void Report::identify(const std::string& port, bool simulated) {
    port_ = port;
    simulated_ = simulated;
}

std::string Report::jsonKey(const std::string& name) {
    std::string key = name;
    for (char& c : key) {
        // "park state" and "Park-State" both become "park_state"; in print, the later of two
        // fields with the same key replaces the earlier value.
        if (c == ' ' || c == '-') c = '_';
        else c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return key;
}

void Report::print(std::ostream& out, bool json) const {
    if (json) {
        nlohmann::ordered_json object = nlohmann::ordered_json::object();
        // port_ stays null until identify is called, so a report about no mount has neither key.
        if (!port_.is_null()) {
            object["port"] = port_;
            object["simulated"] = simulated_;
        }
        for (const Field& field : fields_) {
            if (field.inJson) object[jsonKey(field.name)] = field.value;
        }
        printJson(out, object);
        return;
    }
    std::size_t width = 0;
    for (const Field& field : fields_) {
        if (field.shown) width = std::max(width, field.name.size());
    }
    for (const Field& field : fields_) {
        if (!field.shown) continue;
        // Pads after the colon so values line up: beside "ra hours" (8), "ra" gets 8 - 2 + 1 = 7
        // spaces.
        out << field.name << ":" << std::string(width - field.name.size() + 1, ' ') << field.text
            << "\n";
    }
}

void Report::printFailure(std::ostream& out, const std::string& sentence, int exitCode) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object["error"] = sentence;
    object["exit_code"] = exitCode;
    printJson(out, object);
}

}  // namespace tolvane::cli
