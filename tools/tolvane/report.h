#pragma once
// What a subcommand found, in order: printed as "name: value" lines, or as one
// JSON object with --json, its keys in snake_case ("ra hours" is "ra_hours").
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
    // text for people, value in JSON (a number, an enum's name, an object, null).
    void add(const std::string& name, const std::string& text, nlohmann::json value);
    // Texts the person reads; left out of JSON, where the numbers stand.
    void note(const std::string& name, const std::string& text);
    // Values for scripts only; left out of the text.
    void data(const std::string& name, nlohmann::json value);
    // The mount the report is about: leads the JSON object as "port" and "simulated".
    void identify(const std::string& port, bool simulated);

    bool empty() const { return fields_.empty(); }
    void print(std::ostream& out, bool json) const;

    // A failure as scripts read it with --json: {"error": sentence, "exit_code": code}.
    static void printFailure(std::ostream& out, const std::string& sentence, int exitCode);

    // "ra hours" → "ra_hours", "plug-in" → "plug_in".
    static std::string jsonKey(const std::string& name);

private:
    struct Field {
        std::string name;
        std::string text;
        nlohmann::json value;
        bool inJson = true;
        bool shown = true;  // in the text form
    };
    std::vector<Field> fields_;
    nlohmann::json port_;
    bool simulated_ = false;
};

}  // namespace tolvane::cli
