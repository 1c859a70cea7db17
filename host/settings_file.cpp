/*
 * Keeps the settings in memory and answers every read from there; only a write goes back to the
 * disk. The constructor resolves links and loads the file once, and a file it cannot use leaves an
 * empty document, so reads fall back to the caller's defaults. Both writers end in store, which
 * reloads the file under a folder lock, changes one key, replaces the file and only then takes the
 * result into memory. One mutex guards the document and the last error, so reads wait while a save
 * is running.
 */
#include "host/settings_file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "host/atomic_file.h"
#include "host/folder_lock.h"
#include "host/settings_errors.h"
#include "host/settings_file_access.h"

namespace tolvane::host {
namespace {

// Other .damaged copies are kept too: .damaged, .damaged.2, ….
constexpr int MostDamagedCopies = 100;

enum class LoadState {
    Loaded,
    Missing,
    Damaged,  // a regular file that does not read as settings: set aside on the next save
    Refused,  // no regular file, or unreadable: never written
};

struct LoadOutcome {
    SettingsDocument document;
    LoadState state = LoadState::Missing;
    std::string problem;  // "is damaged at line 3: …", "is a FIFO, not a regular file"
};

bool isControl(char c) {
    // Through unsigned char, bytes of 0x80 and above stay positive, so UTF-8 text is not taken for
    // control characters where char is signed.
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
}

bool hasEdgeSpace(const std::string& text) {
    return !text.empty() && (text.front() == ' ' || text.back() == ' ');
}

bool isStorableName(const char* name) {
    if (name == nullptr) return false;
    const std::string text(name);
    if (text.empty() || text.size() > MaxSettingsNameLength || hasEdgeSpace(text)) return false;
    for (char c : text) {
        if (isControl(c) || std::strchr("[]=:;#", c) != nullptr) return false;
    }
    return true;
}

bool isStorableValue(const std::string& key, const std::string& value) {
    // The line is written as key=value, hence the 1: with a 10-byte key the value may take 198 -
    // 10 - 1 = 187 bytes.
    if (key.size() + 1 + value.size() > MaxSettingsLineLength || hasEdgeSpace(value)) return false;
    for (char c : value) {
        if (isControl(c)) return false;
    }
    return value.find(" ;") == std::string::npos;
}

// Reads the file a resolved path names. Only a regular file is ever opened.
LoadOutcome load(const std::string& file) {
    LoadOutcome outcome;
    std::string text;
    const FileRead read = readRegularFile(file, text, outcome.problem);
    if (read == FileRead::Missing) return outcome;
    if (read == FileRead::Refused) {
        outcome.state = LoadState::Refused;
        return outcome;
    }
    SettingsDocument::Parsed parsed = SettingsDocument::parse(text);
    if (parsed.damagedLine != 0) {
        outcome.state = LoadState::Damaged;
        outcome.problem =
            "is damaged: line " + std::to_string(parsed.damagedLine) + " " + parsed.damage;
        // The document stays empty: nothing read before the damaged line is used.
        return outcome;
    }
    outcome.state = LoadState::Loaded;
    outcome.document = std::move(parsed.document);
    return outcome;
}

// The first of file.damaged, file.damaged.2, … that is free.
std::string setAsidePath(const std::string& file) {
    for (int copy = 1; copy <= MostDamagedCopies; ++copy) {
        const std::string candidate =
            file + ".damaged" + (copy == 1 ? "" : "." + std::to_string(copy));
        if (nothingAt(candidate)) return candidate;
    }
    return file + ".damaged";
}

bool parseInt(const std::string& text, int& value) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    // *end catches trailing text, so "12x" is refused rather than read as 12; errno catches
    // numbers too large for long, and the two limits those that fit long but not int.
    if (errno != 0 || *end != '\0' || parsed < INT_MIN || parsed > INT_MAX) return false;
    value = static_cast<int>(parsed);
    return true;
}

}  // namespace

SettingsFile::SettingsFile(std::string path) : SettingsFile(std::move(path), &std::cerr) {}

SettingsFile::SettingsFile(std::string path, std::ostream* warnings) : path_(std::move(path)) {
    std::string file;
    LoadOutcome outcome;
    if (!followLinks(path_, file, outcome.problem)) outcome.state = LoadState::Refused;
    else outcome = load(file);
    if (outcome.state == LoadState::Loaded) document_ = std::move(outcome.document);
    if (outcome.state != LoadState::Damaged && outcome.state != LoadState::Refused) return;

    damage_ = "the settings file " + path_ + " " + outcome.problem;
    loadProblem_ = damage_ + "; using the defaults " +
                   (outcome.state == LoadState::Damaged
                        ? "(it is kept as " + file + ".damaged when a setting is next saved)"
                        : std::string("(nothing is saved there)"));
    if (warnings != nullptr) *warnings << "tolvane: warning: " << loadProblem_ << '\n';
}

std::string SettingsFile::lastError() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return lastError_;
}

std::vector<SettingsDocument::Entry> SettingsFile::entries() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return document_.entries();
}

int SettingsFile::readInt(const char* section, const char* key, int& defaultValue) {
    if (section == nullptr || key == nullptr) return defaultValue;
    std::lock_guard<std::mutex> hold(mutex_);
    int value = defaultValue;
    const std::string* stored = document_.find(section, key);
    // A stored text that is no int counts as absent: the caller gets the default, not an error.
    if (stored != nullptr && parseInt(*stored, value)) return value;
    return defaultValue;
}

int SettingsFile::readText(const char* section, const char* key, const char* defaultText,
                           char* buffer, int bufferSize) {
    if (buffer == nullptr || bufferSize < 1) return settings_error::BadArgument;
    std::lock_guard<std::mutex> hold(mutex_);
    const std::string* stored =
        section != nullptr && key != nullptr ? document_.find(section, key) : nullptr;
    // The caller may pass one buffer as both default and output: copy before writing.
    const std::string text =
        stored != nullptr ? *stored : (defaultText != nullptr ? defaultText : "");
    // One byte is kept for the terminator: with bufferSize 4, "COM10" is stored as "COM" and
    // Truncated is returned.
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

// The checks come first, so a refused name or value never touches the disk. The mutex is held
// throughout, across the file work too, which keeps two threads' saves from interleaving.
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
    const auto failed = [this](const std::string& why) {
        lastError_ = "the settings file " + path_ + " could not be saved: " + why;
        return settings_error::WriteFailed;
    };
    std::string file;
    std::string problem;
    // The link's target is what gets locked, read and replaced, so a symbolic link at path_ itself
    // survives the save.
    if (!followLinks(path_, file, problem)) return failed(problem);
    if (!makeFolders(folderOf(file), problem)) return failed(problem);

    // Start from what is on disk now, so keys another program saved meanwhile are kept.
    const FolderLock lock(folderOf(file));
    if (!lock.held()) return failed(lock.problem());
    // Read only after the lock is held; read earlier, a key that another program saved in between
    // would be lost on replacement.
    LoadOutcome onDisk = load(file);
    if (onDisk.state == LoadState::Refused) return failed("it " + onDisk.problem);
    const bool damaged = onDisk.state == LoadState::Damaged;
    // A damaged file offers nothing to build on, so the save starts from the settings in memory:
    // those of the last good load or save, or none if the file was already damaged at start.
    SettingsDocument updated = damaged ? document_ : std::move(onDisk.document);
    updated.set(section, key, value);

    if (!replaceFileAtomically(file, updated.render(), damaged ? setAsidePath(file) : "", problem))
        return failed(problem);
    // Reached only once the file is in place, so a failed save leaves reads answering with the old
    // values. This also brings in keys other programs wrote since the last load.
    document_ = std::move(updated);
    return 0;
}

}  // namespace tolvane::host
