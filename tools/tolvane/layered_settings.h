#pragma once
// The settings store handed to the driver: the settings file, with values set for
// this run only laid over it. Those are read first and never saved.
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "tolvane/x2/host_services.h"

namespace tolvane::cli {

class LayeredSettings final : public SettingsStoreInterface {
public:
    explicit LayeredSettings(std::unique_ptr<SettingsStoreInterface> file);

    void layInt(const std::string& section, const std::string& key, int value);
    void layText(const std::string& section, const std::string& key, std::string text);

    int readInt(const char* section, const char* key, int& defaultValue) override;
    // Goes to the file; the value laid for this run gives way to what was written.
    int writeInt(const char* section, const char* key, int& value) override;
    int readText(const char* section, const char* key, const char* defaultText, char* buffer,
                 int bufferSize) override;
    int writeText(const char* section, const char* key, const char* text) override;

private:
    using Key = std::pair<std::string, std::string>;
    std::unique_ptr<SettingsStoreInterface> file_;
    std::map<Key, int> ints_;
    std::map<Key, std::string> texts_;
};

}  // namespace tolvane::cli
