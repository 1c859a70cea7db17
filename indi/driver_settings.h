#pragma once
// The plug-in's persisted settings, kept in INDI's configuration file: the port
// is DEVICE_PORT, the clock-and-site push at link is a switch of the Options tab.
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "tolvane/x2/host_services.h"

namespace tolvane::indi {

// Shared by the INDI driver (which saves them with its configuration) and the
// settings store the plug-in reads them through.
struct DriverSettings {
    std::mutex mutex;
    std::string portName;
    bool pushClockAndSiteAtLink = false;
    // The speed each port last linked at, for the driver's life: a reconnect tries it first.
    std::map<std::string, std::string> linkSpeeds;
};

// Error of a write to a key this store does not keep.
inline constexpr int UnknownSettingsKey = 10501;

class DriverSettingsStore final : public SettingsStoreInterface {
public:
    explicit DriverSettingsStore(std::shared_ptr<DriverSettings> settings)
        : settings_(std::move(settings)) {}
    int readInt(const char* section, const char* key, int& defaultValue) override;
    int writeInt(const char* section, const char* key, int& value) override;
    int readText(const char* section, const char* key, const char* defaultText, char* buffer,
                 int bufferSize) override;
    int writeText(const char* section, const char* key, const char* text) override;

private:
    std::shared_ptr<DriverSettings> settings_;
};

}  // namespace tolvane::indi
