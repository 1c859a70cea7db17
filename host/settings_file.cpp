/*
 * Loads settings once at construction, answers reads from document_ alone, and sends writes
 * through store(). A write checks the names and the text, takes the folder lock, loads the file
 * afresh, sets one key in that copy and replaces the file; only then does the copy become
 * document_. load() sorts what it finds into a LoadState, which decides whether a save may go
 * ahead. mutex_ guards document_ and lastError_; path_, damage_ and loadProblem_ do not change
 * after construction and are read without it.
 */
#include "host/settings_file.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/atomic_file.h"
#include "host/folder_lock.h"
#include "host/settings_errors.h"
#include "host/system_reason.h"

namespace tolvane::host {
namespace {

// A chain of symbolic links longer than this is taken as a loop, as the kernel does.
constexpr int MostLinksFollowed = 40;
// Other .damaged copies are kept too: .damaged, .damaged.2, ….
constexpr int MostDamagedCopies = 100;

// Loaded and Missing both leave a document a save can build on, the latter an empty one. Damaged
// and Refused carry a problem text instead.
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

struct FileKind {
    mode_t type;
    const char* name;
};

constexpr FileKind FileKinds[] = {
    {S_IFDIR, "a directory"},    {S_IFIFO, "a FIFO"},    {S_IFCHR, "a character device"},
    {S_IFBLK, "a block device"}, {S_IFSOCK, "a socket"},
};

// The type bits are compared as a whole, not tested one by one, because the codes share bits: a
// block device (octal 060000) contains the bit of a directory (040000).
const char* kindOf(mode_t mode) {
    for (const FileKind& kind : FileKinds) {
        if ((mode & S_IFMT) == kind.type) return kind.name;
    }
    return "a special file";
}

// The cast matters where char is signed: the bytes of a UTF-8 letter, 0x80 and up, would be
// negative and pass for control characters.
bool isControl(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
}

bool hasEdgeSpace(const std::string& text) {
    return !text.empty() && (text.front() == ' ' || text.back() == ' ');
}

// Null is tested first because a std::string cannot be built from it. The length is in bytes, so
// 25 two-byte letters make 50 and are refused.
bool isStorableName(const char* name) {
    if (name == nullptr) return false;
    const std::string text(name);
    if (text.empty() || text.size() > MaxSettingsNameLength || hasEdgeSpace(text)) return false;
    for (char c : text) {
        if (isControl(c) || std::strchr("[]=:;#", c) != nullptr) return false;
    }
    return true;
}

// The 1 is the '=' between key and value: a key of 10 bytes leaves 187 for the value. An empty
// value passes. "a;b" passes too, while "a ;b" is refused because its tail would be read back as a
// comment.
bool isStorableValue(const std::string& key, const std::string& value) {
    if (key.size() + 1 + value.size() > MaxSettingsLineLength || hasEdgeSpace(value)) return false;
    for (char c : value) {
        if (isControl(c)) return false;
    }
    return value.find(" ;") == std::string::npos;
}

// The file a path names once its symbolic links are followed (it may not exist yet).
bool followLinks(const std::string& path, std::string& target, std::string& problem) {
    target = path;
    for (int followed = 0; followed < MostLinksFollowed; ++followed) {
        char next[PATH_MAX];
        // readlink adds no terminating zero, so the text is built from the returned length.
        const ssize_t length = ::readlink(target.c_str(), next, sizeof next - 1);
        if (length < 0) {
            // No link there: a file, nothing, or a missing folder, which load and save explain.
            if (errno == EINVAL || errno == ENOENT || errno == ENOTDIR) return true;
            problem = "cannot be read (" + systemReason(errno) + ")";
            return false;
        }
        const std::string linked(next, static_cast<std::size_t>(length));
        // A relative link counts from the folder that holds it, not from the working directory:
        // /a/b pointing to c becomes /a/c.
        target = linked.front() == '/' ? linked : folderOf(target) + "/" + linked;
    }
    problem = "cannot be read (" + systemReason(ELOOP) + ")";
    return false;
}

// Appends until end of file. A read broken off by a signal is tried again; on any other failure
// errno is left for the caller to report.
bool readWhole(int fd, std::string& text) {
    char bytes[16384];
    for (;;) {
        const ssize_t got = ::read(fd, bytes, sizeof bytes);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        text.append(bytes, static_cast<std::size_t>(got));
    }
}

// Reads the file a resolved path names. Only a regular file is ever opened.
LoadOutcome load(const std::string& file) {
    LoadOutcome outcome;
    struct stat status {};
    // Only ENOENT means there is no file yet, and the outcome already starts as Missing with an
    // empty document. Any other failure is a refusal, so a file that may exist is not overwritten.
    if (::stat(file.c_str(), &status) != 0) {
        if (errno != ENOENT) {
            outcome.state = LoadState::Refused;
            outcome.problem = "cannot be read (" + systemReason(errno) + ")";
        }
        return outcome;
    }
    // Set before the checks, so each early return below is a refusal until the text has been read
    // and parsed.
    outcome.state = LoadState::Refused;
    if (!S_ISREG(status.st_mode)) {
        outcome.problem = std::string("is ") + kindOf(status.st_mode) + ", not a regular file";
        return outcome;
    }
    // Non-blocking, in case something else took the path meanwhile.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        outcome.problem = "cannot be read (" + systemReason(errno) + ")";
        return outcome;
    }
    std::string text;
    // The open descriptor is checked again because the path may name something else than it did at
    // the stat above.
    const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    const bool read = regular && readWhole(fd, text);
    // Kept now, since close may change errno before the message is made.
    const int readError = errno;
    ::close(fd);
    if (!regular) {
        outcome.problem = "is not a regular file";
        return outcome;
    }
    if (!read) {
        outcome.problem = "cannot be read (" + systemReason(readError) + ")";
        return outcome;
    }
    SettingsDocument::Parsed parsed = SettingsDocument::parse(text);
    if (parsed.damagedLine != 0) {
        outcome.state = LoadState::Damaged;
        outcome.problem =
            "is damaged: line " + std::to_string(parsed.damagedLine) + " " + parsed.damage;
        return outcome;
    }
    outcome.state = LoadState::Loaded;
    outcome.document = std::move(parsed.document);
    return outcome;
}

// The first of file.damaged, file.damaged.2, … that is free.
std::string setAsidePath(const std::string& file) {
    struct stat status {};
    // With .damaged and .damaged.2 present the result ends in .damaged.3. lstat is used so that a
    // dangling link also counts as taken, as does a name that cannot be examined. When all the
    // names are taken, the plain .damaged is returned.
    for (int copy = 1; copy <= MostDamagedCopies; ++copy) {
        const std::string candidate =
            file + ".damaged" + (copy == 1 ? "" : "." + std::to_string(copy));
        if (::lstat(candidate.c_str(), &status) != 0 && errno == ENOENT) return candidate;
    }
    return file + ".damaged";
}

// Takes the text only if it is a number to its end: "12abc" stops at 'a' and fails. The int range
// is tested apart from errno because long may be wider: 3000000000 can fit a long but not an int.
// value is untouched on failure.
bool parseInt(const std::string& text, int& value) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || parsed < INT_MIN || parsed > INT_MAX) return false;
    value = static_cast<int>(parsed);
    return true;
}

// Tries HOME, then the user's password entry, then the working directory. The entry's strings lie
// in the local buffer, so the folder is copied out by the return.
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

// XDG_CONFIG_HOME=/x gives /x/tolvane/settings.ini; with it unset and HOME=/home/u the result is
// /home/u/.config/tolvane/settings.ini.
std::string defaultSettingsPath() {
    // Relative values of XDG_CONFIG_HOME are to be ignored.
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    const std::string base = configHome != nullptr && configHome[0] == '/'
                                 ? std::string(configHome)
                                 : homeFolder() + "/.config";
    return base + "/tolvane/settings.ini";
}

SettingsFile::SettingsFile(std::string path) : SettingsFile(std::move(path), &std::cerr) {}

SettingsFile::SettingsFile(std::string path, std::ostream* warnings) : path_(std::move(path)) {
    std::string file;
    LoadOutcome outcome;
    // A link chain that cannot be followed is treated like an unreadable file, with its reason
    // already in outcome.problem.
    if (!followLinks(path_, file, outcome.problem)) outcome.state = LoadState::Refused;
    else outcome = load(file);
    if (outcome.state == LoadState::Loaded) document_ = std::move(outcome.document);
    // Past this line document_ is still empty, which is what makes every read fall back to its
    // default.
    if (outcome.state != LoadState::Damaged && outcome.state != LoadState::Refused) return;

    damage_ = "the settings file " + path_ + " " + outcome.problem;
    loadProblem_ = damage_ + "; using the defaults " +
                   (outcome.state == LoadState::Damaged
                        ? "(it is kept as " + file + ".damaged when a setting is next saved)"
                        : std::string("(nothing is saved there)"));
    if (warnings != nullptr) *warnings << "tolvane: warning: " << loadProblem_ << '\n';
}

// Returns a copy, because another thread's failing write may replace the text once the lock is
// released.
std::string SettingsFile::lastError() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return lastError_;
}

std::vector<SettingsDocument::Entry> SettingsFile::entries() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return document_.entries();
}

// A missing key, a null name and a stored text that is no int all give the default. defaultValue
// itself is not changed.
int SettingsFile::readInt(const char* section, const char* key, int& defaultValue) {
    if (section == nullptr || key == nullptr) return defaultValue;
    std::lock_guard<std::mutex> hold(mutex_);
    int value = defaultValue;
    const std::string* stored = document_.find(section, key);
    if (stored != nullptr && parseInt(*stored, value)) return value;
    return defaultValue;
}

// The text is cut by bytes to leave room for the ending zero: "hello" into a buffer of 5 gives
// "hell" and Truncated. A null section or key falls back to the default text, and a null default
// to an empty one.
int SettingsFile::readText(const char* section, const char* key, const char* defaultText,
                           char* buffer, int bufferSize) {
    if (buffer == nullptr || bufferSize < 1) return settings_error::BadArgument;
    std::lock_guard<std::mutex> hold(mutex_);
    const std::string* stored =
        section != nullptr && key != nullptr ? document_.find(section, key) : nullptr;
    // The caller may pass one buffer as both default and output: copy before writing.
    const std::string text =
        stored != nullptr ? *stored : (defaultText != nullptr ? defaultText : "");
    const std::size_t room = static_cast<std::size_t>(bufferSize) - 1;
    const std::size_t length = text.size() < room ? text.size() : room;
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return length < text.size() ? settings_error::Truncated : 0;
}

// The decimal text written here is what parseInt reads back.
int SettingsFile::writeInt(const char* section, const char* key, int& value) {
    return store(section, key, std::to_string(value));
}

int SettingsFile::writeText(const char* section, const char* key, const char* text) {
    if (text == nullptr) return settings_error::BadArgument;
    return store(section, key, text);
}

// Does the work of both writes, under mutex_ from start to end. A null name returns before
// lastError_ is touched, and a success does not clear the reason of an earlier failure.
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
    if (!followLinks(path_, file, problem)) return failed(problem);
    if (!makeFolders(folderOf(file), problem)) return failed(problem);

    // Start from what is on disk now, so keys another program saved meanwhile are kept.
    const FolderLock lock(folderOf(file));
    if (!lock.held()) return failed(lock.problem());
    // Loaded only once the lock is held, and the lock is kept until return, so another program
    // that takes the same lock cannot save between this read and the replacement.
    LoadOutcome onDisk = load(file);
    if (onDisk.state == LoadState::Refused) return failed("it " + onDisk.problem);
    const bool damaged = onDisk.state == LoadState::Damaged;
    // A damaged file gives no usable keys, so the save starts from the last good document in
    // memory. A missing file starts from an empty one, even if document_ still holds keys.
    SettingsDocument updated = damaged ? document_ : std::move(onDisk.document);
    updated.set(section, key, value);

    // The path for keeping the old file is worked out only when that file is damaged.
    if (!replaceFileAtomically(file, updated.render(), damaged ? setAsidePath(file) : "", problem))
        return failed(problem);
    // Taken over only after the file is in place, so a failed save leaves reads on the old values.
    document_ = std::move(updated);
    return 0;
}

}  // namespace tolvane::host
