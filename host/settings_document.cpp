/*
 * Parses settings text into a list of lines, looks values up, changes them and renders the text
 * again. lines_ holds the whole file, comments and blanks included, so lines that set() leaves
 * alone keep their text. Two maps hold positions in lines_: settings_ for each section and key,
 * sectionEnds_ for where a new key goes. Whatever adds or moves lines must call index()
 * afterwards, or lookups reach the wrong line.
 */
#include "host/settings_document.h"

#include <algorithm>

namespace tolvane::host {
namespace {

constexpr char Utf8Mark[] = "\xEF\xBB\xBF";

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string trimmed(const std::string& text, std::size_t from, std::size_t to) {
    while (from < to && isBlank(text[from])) ++from;
    while (to > from && isBlank(text[to - 1])) --to;
    return text.substr(from, to - from);
}

// Tabs aside, a control byte (a NUL among them) is no text a person wrote.
bool holdsControlBytes(const std::string& line) {
    for (char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\t') || byte == 0x7f) return true;
    }
    return false;
}

// A parsed name cannot contain a newline, because lines are split there, so different pairs get
// different keys: "a" with "bc" stays apart from "ab" with "c".
std::string settingKey(const std::string& section, const std::string& key) {
    return section + '\n' + key;
}

}  // namespace

// Stops at the first damaged line and returns its number and the reason, without the lines read so
// far.
SettingsDocument::Parsed SettingsDocument::parse(const std::string& text) {
    Parsed parsed;
    std::vector<Line>& lines = parsed.document.lines_;
    std::string section;
    parsed.document.utf8Mark_ = text.compare(0, 3, Utf8Mark) == 0;
    std::size_t start = parsed.document.utf8Mark_ ? 3 : 0;
    // Room for every line at once: growing as it reads would move them all, again and again.
    lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    int number = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        ++number;
        Line line;
        line.text = text.substr(start, end - start);
        start = end + 1;
        if (!line.text.empty() && line.text.back() == '\r') line.text.pop_back();

        const auto damaged = [&](std::string what) {
            Parsed refused;
            refused.damagedLine = number;
            refused.damage = std::move(what);
            return refused;
        };
        if (line.text.size() > MaxSettingsLineLength)
            return damaged("is longer than " + std::to_string(MaxSettingsLineLength) + " bytes");
        if (holdsControlBytes(line.text)) return damaged("holds bytes that are not text");

        const std::string content = trimmed(line.text, 0, line.text.size());
        if (content.empty() || content[0] == ';' || content[0] == '#') {
            line.section = section;
        } else if (content[0] == '[') {
            const std::size_t close = content.find(']');
            if (close == std::string::npos) return damaged("is a section header without its ']'");
            const std::string name = trimmed(content, 1, close);
            if (name.empty() || name.size() > MaxSettingsNameLength)
                return damaged("names a section that is empty or longer than " +
                               std::to_string(MaxSettingsNameLength) + " bytes");
            section = name;
            line.section = section;
            line.header = true;
        } else {
            // The first separator wins: "a:b=c" is key "a" with value "b=c".
            const std::size_t separator = content.find_first_of("=:");
            if (separator == std::string::npos) return damaged("is not a setting (key=value)");
            line.key = trimmed(content, 0, separator);
            if (line.key.empty() || line.key.size() > MaxSettingsNameLength)
                return damaged("names a key that is empty or longer than " +
                               std::to_string(MaxSettingsNameLength) + " bytes");
            std::string value = content.substr(separator + 1);
            // A ';' after a blank starts a comment.
            for (std::size_t at = 1; at < value.size(); ++at) {
                // For "a;b ; note" the first ';' follows 'b' and stays; the one at position 4
                // follows a blank, so the value becomes "a;b".
                if (value[at] == ';' && isBlank(value[at - 1])) {
                    value.resize(at);
                    break;
                }
            }
            line.value = trimmed(value, 0, value.size());
            line.section = section;
        }
        lines.push_back(std::move(line));
    }
    parsed.document.index(0);
    return parsed;
}

// From 0 it rebuilds both maps. A higher start only adds the lines from there on, which is right
// only while earlier positions have not moved. Later lines overwrite earlier ones, so of duplicate
// keys the last one counts.
void SettingsDocument::index(std::size_t from) {
    if (from == 0) {
        settings_.clear();
        sectionEnds_.clear();
        settings_.reserve(lines_.size());
    }
    for (std::size_t at = from; at < lines_.size(); ++at) {
        const Line& line = lines_[at];
        if (line.key.empty() && !line.header) continue;
        // Comments and blank lines are skipped above, so a new key lands after the section's last
        // setting or header, not after the comments that trail it.
        sectionEnds_[line.section] = at;
        if (!line.key.empty()) settings_[settingKey(line.section, line.key)] = at;
    }
}

std::vector<SettingsDocument::Entry> SettingsDocument::entries() const {
    std::vector<Entry> found;
    for (std::size_t at = 0; at < lines_.size(); ++at) {
        const Line& line = lines_[at];
        // Headers are listed too, with an empty key. Comments and blanks still count towards the
        // line number.
        if (line.header || !line.key.empty())
            found.push_back({static_cast<int>(at) + 1, line.section, line.key, line.value});
    }
    return found;
}

// Null means the key is absent; a key without a value gives an empty string. The pointer leads
// into lines_, so a later set() can invalidate it.
const std::string* SettingsDocument::find(const std::string& section,
                                          const std::string& key) const {
    const auto found = settings_.find(settingKey(section, key));
    return found == settings_.end() ? nullptr : &lines_[found->second].value;
}

void SettingsDocument::set(const std::string& section, const std::string& key,
                           const std::string& value) {
    Line line{key + "=" + value, section, key, value, false};
    const auto existing = settings_.find(settingKey(section, key));
    if (existing != settings_.end()) {
        // Position, section and key stay the same, so neither map needs an update. The line's old
        // text, a trailing comment included, is replaced.
        lines_[existing->second] = std::move(line);
        return;
    }
    const auto sectionEnd = sectionEnds_.find(section);
    if (sectionEnd != sectionEnds_.end()) {
        const std::size_t at = sectionEnd->second + 1;
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
        // The insert moved the lines behind it by one, so their stored positions are stale.
        index(0);
        return;
    }
    // From here on lines are only appended, so the existing positions hold and indexing the new
    // lines is enough.
    const std::size_t from = lines_.size();
    if (!lines_.empty() && !trimmed(lines_.back().text, 0, lines_.back().text.size()).empty())
        lines_.push_back({"", lines_.back().section, "", "", false});
    lines_.push_back({"[" + section + "]", section, "", "", true});
    lines_.push_back(std::move(line));
    index(from);
}

// Lines end in a plain '\n' here, even if the parsed text used CRLF or had no final newline.
std::string SettingsDocument::render() const {
    std::string text = utf8Mark_ ? Utf8Mark : "";
    for (const Line& line : lines_) {
        text += line.text;
        text += '\n';
    }
    return text;
}

}  // namespace tolvane::host
