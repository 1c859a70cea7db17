#pragma once
// Persisted settings in an INI file: [Section] then key=value lines, integers
// and texts. Every write replaces the whole file atomically, under a lock on its
// folder, from what is on disk then: comments, unknown keys and other programs' keys are kept.
// A path that is a symbolic link is written through to its target.
#include <iosfwd>
#include <mutex>
#include <string>
#include <vector>

#include "host/settings_document.h"
#include "tolvane/x2/host_services.h"

namespace tolvane::host {

// $XDG_CONFIG_HOME/tolvane/settings.ini, else ~/.config/tolvane/settings.ini; on Windows
// %APPDATA%\Tolvane\settings.ini.
std::string defaultSettingsPath();

class SettingsFile final : public SettingsStoreInterface {
public:
    // Reads the file now. A missing file is an empty store. A damaged or unreadable
    // one, or one that is no regular file (never opened, so a FIFO cannot block),
    // gives the defaults and one warning on warnings (none when null; standard error
    // when not given).
    explicit SettingsFile(std::string path);
    SettingsFile(std::string path, std::ostream* warnings);

    int readInt(const char* section, const char* key, int& defaultValue) override;
    // 0, or a settings_error code; the file is untouched on error.
    int writeInt(const char* section, const char* key, int& value) override;
    // 0, Truncated when the text was cut to fit, or BadArgument.
    int readText(const char* section, const char* key, const char* defaultText, char* buffer,
                 int bufferSize) override;
    int writeText(const char* section, const char* key, const char* text) override;

    const std::string& path() const { return path_; }
    // What is wrong with the file, as "the settings file P is damaged at line 3: …"
    // ("" when it loaded or did not exist).
    const std::string& damage() const { return damage_; }
    // The warning given at start: the damage and what becomes of it ("" when none).
    const std::string& loadProblem() const { return loadProblem_; }
    // The reason of the last failed write, one sentence ("" when none failed).
    std::string lastError() const;
    // The headers and settings as read, with their lines.
    std::vector<SettingsDocument::Entry> entries() const;

private:
    int store(const char* section, const char* key, const std::string& value);

    const std::string path_;
    std::string damage_;
    std::string loadProblem_;
    mutable std::mutex mutex_;
    SettingsDocument document_;
    std::string lastError_;
};

}  // namespace tolvane::host
