#pragma once
// Persisted settings in an INI file: [Section] then key=value lines, integers
// and texts. Every write replaces the whole file atomically.
#include <mutex>
#include <string>
#include <vector>

#include "tolvane/x2/host_services.h"

namespace tolvane::host {

// $XDG_CONFIG_HOME/tolvane/settings.ini, else ~/.config/tolvane/settings.ini.
std::string defaultSettingsPath();

class SettingsFile final : public SettingsStoreInterface {
public:
    // Reads the file now. A missing file is an empty store; a damaged or unreadable
    // one gives the defaults and one warning on standard error.
    explicit SettingsFile(std::string path);

    int readInt(const char* section, const char* key, int& defaultValue) override;
    // 0, or a settings_error code; the file is untouched on error.
    int writeInt(const char* section, const char* key, int& value) override;
    // 0, Truncated when the text was cut to fit, or BadArgument.
    int readText(const char* section, const char* key, const char* defaultText, char* buffer,
                 int bufferSize) override;
    int writeText(const char* section, const char* key, const char* text) override;

    const std::string& path() const { return path_; }
    // Why the file was not used at start ("" when it loaded or did not exist).
    const std::string& loadProblem() const { return loadProblem_; }
    // The reason of the last failed write, one sentence.
    std::string lastError() const;

    struct Entry {
        std::string key;
        std::string value;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };
    using Contents = std::vector<Section>;

private:
    int store(const char* section, const char* key, const std::string& value);
    const std::string* find(const char* section, const char* key) const;

    const std::string path_;
    std::string loadProblem_;
    mutable std::mutex mutex_;
    Contents contents_;
    std::string lastError_;
};

}  // namespace tolvane::host
