#pragma once
// The text of a settings file as its lines: "[Section]" headers, key=value settings,
// and everything else (comments, blank lines) kept as written. Setting a key changes
// or adds one line; every other line is written back unchanged.
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

namespace tolvane::host {

// The longest line the file holds, without its line break; longer is damage.
inline constexpr std::size_t MaxSettingsLineLength = 198;
// The longest section or key name.
inline constexpr std::size_t MaxSettingsNameLength = 49;

class SettingsDocument {
public:
    struct Parsed;
    // Reads text in one pass. A line that is no header, setting, comment or blank,
    // that is too long, or that holds bytes that are not text is damage.
    static Parsed parse(const std::string& text);

    // The value of the key's last setting in the section; null when there is none.
    const std::string* find(const std::string& section, const std::string& key) const;
    // Changes the key's last setting, else adds one at the end of its section, else
    // adds the section at the end.
    void set(const std::string& section, const std::string& key, const std::string& value);
    std::string render() const;

    // A header or a setting, with its line in the file (from 1).
    struct Entry {
        int line = 0;
        std::string section;  // of a setting: "" before any header
        std::string key;      // "" for a header
        std::string value;
    };
    std::vector<Entry> entries() const;

private:
    struct Line {
        std::string text;
        std::string section;  // the section a setting or header belongs to
        std::string key;      // empty: not a setting
        std::string value;
        bool header = false;
    };
    void index(std::size_t from);

    bool utf8Mark_ = false;  // a byte-order mark led the file, and leads it again
    std::vector<Line> lines_;
    // section + '\n' + key: the line of its last setting.
    std::unordered_map<std::string, std::size_t> settings_;
    // section: its last header or setting line, where a new key goes after.
    std::unordered_map<std::string, std::size_t> sectionEnds_;
};

struct SettingsDocument::Parsed {
    SettingsDocument document;
    int damagedLine = 0;  // 0: none
    std::string damage;   // what is wrong with it
};

}  // namespace tolvane::host
