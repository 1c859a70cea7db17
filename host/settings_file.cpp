#include "host/settings_file.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <system_error>

#include <ini.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/atomic_file.h"
#include "host/settings_errors.h"

namespace tolvane::host {
namespace {

// The reader keeps 49 bytes of a name and reads lines of up to 198 bytes whole.
constexpr std::size_t MaxNameLength = 49;
constexpr std::size_t MaxLineLength = 198;

enum class LoadState { Loaded, Missing, Damaged };

struct LoadOutcome {
    SettingsFile::Contents contents;
    LoadState state = LoadState::Missing;
    std::string problem;
};

bool isControl(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
}

bool hasEdgeSpace(const std::string& text) {
    return !text.empty() && (text.front() == ' ' || text.back() == ' ');
}

bool isStorableName(const char* name) {
    if (name == nullptr) return false;
    const std::string text(name);
    if (text.empty() || text.size() > MaxNameLength || hasEdgeSpace(text)) return false;
    for (char c : text) {
        if (isControl(c) || std::strchr("[]=:;#", c) != nullptr) return false;
    }
    return true;
}

bool isStorableValue(const std::string& key, const std::string& value) {
    if (key.size() + 1 + value.size() > MaxLineLength || hasEdgeSpace(value)) return false;
    for (char c : value) {
        if (isControl(c)) return false;
    }
    return value.find(" ;") == std::string::npos;
}

SettingsFile::Section& sectionNamed(SettingsFile::Contents& contents, const std::string& name) {
    for (auto& section : contents) {
        if (section.name == name) return section;
    }
    contents.push_back({name, {}});
    return contents.back();
}

void setEntry(SettingsFile::Contents& contents, const std::string& section, const std::string& key,
              const std::string& value) {
    auto& entries = sectionNamed(contents, section).entries;
    for (auto& entry : entries) {
        if (entry.key == key) {
            entry.value = value;
            return;
        }
    }
    entries.push_back({key, value});
}

int collectEntry(void* user, const char* section, const char* key, const char* value) {
    setEntry(*static_cast<SettingsFile::Contents*>(user), section, key, value);
    return 1;
}

std::string reason(int systemError) {
    return std::error_code(systemError, std::system_category()).message();
}

LoadOutcome load(const std::string& path) {
    LoadOutcome outcome;
    FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr) {
        if (errno != ENOENT) {
            outcome.state = LoadState::Damaged;
            outcome.problem = "cannot be read (" + reason(errno) + ")";
        }
        return outcome;
    }
    struct stat status {};
    if (::fstat(::fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) {
        outcome.state = LoadState::Damaged;
        outcome.problem = "is not a regular file";
    } else {
        const int errorLine = ini_parse_file(file, collectEntry, &outcome.contents);
        if (errorLine != 0 || std::ferror(file)) {
            outcome.state = LoadState::Damaged;
            outcome.problem = errorLine > 0 ? "is damaged at line " + std::to_string(errorLine)
                                            : "cannot be read";
        } else {
            outcome.state = LoadState::Loaded;
        }
    }
    std::fclose(file);
    if (outcome.state == LoadState::Damaged) outcome.contents.clear();
    return outcome;
}

std::string render(const SettingsFile::Contents& contents) {
    std::string text;
    for (const auto& section : contents) {
        if (section.entries.empty()) continue;
        if (!text.empty()) text += '\n';
        // Keys read before any [section] line stay before the first one.
        if (!section.name.empty()) text += "[" + section.name + "]\n";
        for (const auto& entry : section.entries) text += entry.key + "=" + entry.value + "\n";
    }
    return text;
}

bool parseInt(const std::string& text, int& value) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || parsed < INT_MIN || parsed > INT_MAX) return false;
    value = static_cast<int>(parsed);
    return true;
}

std::string homeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') return home;
    passwd entry{};
    passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr) {
        return found->pw_dir;
    }
    return ".";
}

}  // namespace

std::string defaultSettingsPath() {
    // Relative values of XDG_CONFIG_HOME are to be ignored.
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    const std::string base = configHome != nullptr && configHome[0] == '/'
                                 ? std::string(configHome)
                                 : homeFolder() + "/.config";
    return base + "/tolvane/settings.ini";
}

SettingsFile::SettingsFile(std::string path) : path_(std::move(path)) {
    auto outcome = load(path_);
    contents_ = std::move(outcome.contents);
    if (outcome.state == LoadState::Damaged) {
        loadProblem_ = "the settings file " + path_ + " " + outcome.problem +
                       "; using the defaults (it is kept as " + path_ +
                       ".damaged when a setting is next saved)";
        std::cerr << "tolvane: warning: " << loadProblem_ << '\n';
    }
}

std::string SettingsFile::lastError() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return lastError_;
}

const std::string* SettingsFile::find(const char* section, const char* key) const {
    if (section == nullptr || key == nullptr) return nullptr;
    for (const auto& candidate : contents_) {
        if (candidate.name != section) continue;
        for (const auto& entry : candidate.entries) {
            if (entry.key == key) return &entry.value;
        }
    }
    return nullptr;
}

int SettingsFile::readInt(const char* section, const char* key, int& defaultValue) {
    std::lock_guard<std::mutex> hold(mutex_);
    int value = defaultValue;
    const std::string* stored = find(section, key);
    if (stored != nullptr && parseInt(*stored, value)) return value;
    return defaultValue;
}

int SettingsFile::readText(const char* section, const char* key, const char* defaultText,
                           char* buffer, int bufferSize) {
    if (buffer == nullptr || bufferSize < 1) return settings_error::BadArgument;
    std::lock_guard<std::mutex> hold(mutex_);
    const std::string* stored = find(section, key);
    // The caller may pass one buffer as both default and output: copy before writing.
    const std::string text = stored != nullptr ? *stored : (defaultText != nullptr ? defaultText : "");
    const std::size_t room = static_cast<std::size_t>(bufferSize) - 1;
    const std::size_t length = text.size() < room ? text.size() : room;
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return length < text.size() ? settings_error::Truncated : 0;
}

int SettingsFile::writeInt(const char* section, const char* key, int& value) {
    return store(section, key, std::to_string(value));
}

int SettingsFile::writeText(const char* section, const char* key, const char* text) {
    if (text == nullptr) return settings_error::BadArgument;
    return store(section, key, text);
}

int SettingsFile::store(const char* section, const char* key, const std::string& value) {
    std::lock_guard<std::mutex> hold(mutex_);
    if (section == nullptr || key == nullptr) return settings_error::BadArgument;
    if (!isStorableName(section) || !isStorableName(key)) {
        lastError_ = settingsErrorText(settings_error::RefusedName);
        return settings_error::RefusedName;
    }
    if (!isStorableValue(key, value)) {
        lastError_ = settingsErrorText(settings_error::RefusedValue);
        return settings_error::RefusedValue;
    }
    // Start from what is on disk now, so keys another program saved meanwhile are kept.
    auto onDisk = load(path_);
    const bool damaged = onDisk.state == LoadState::Damaged;
    Contents updated = damaged ? contents_ : std::move(onDisk.contents);
    setEntry(updated, section, key, value);

    std::string error;
    if (!replaceFileAtomically(path_, render(updated), damaged ? path_ + ".damaged" : "", error)) {
        lastError_ = "the settings file could not be saved: " + error;
        return settings_error::WriteFailed;
    }
    contents_ = std::move(updated);
    return 0;
}

}  // namespace tolvane::host
