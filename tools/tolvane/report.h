#pragma once
// What a subcommand found, in order: printed as "name: value" lines, or as one
// JSON object with --json (blanks in names become "_").
#include <iosfwd>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tolvane::cli {

class Report {
public:
    void add(const std::string& name, const std::string& text);
    void add(const std::string& name, const char* text) { add(name, std::string(text)); }
    void add(const std::string& name, bool yes);
    // Printed with the given decimals; exact in JSON.
    void add(const std::string& name, double number, int decimals);
    // Texts the person reads; left out of JSON, where the numbers stand.
    void note(const std::string& name, const std::string& text);

    bool empty() const { return fields_.empty(); }
    void print(std::ostream& out, bool json) const;

private:
    struct Field {
        std::string name;
        std::string text;
        nlohmann::json value;  // null: text only
    };
    std::vector<Field> fields_;
};

}  // namespace tolvane::cli
