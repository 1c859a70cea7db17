/*
 * Reads and writes the server's own values and the plug-in's PortName in one settings file, with
 * an in-memory port that stands in for the stored one on reading. ServerSettings and PluginStore
 * hold the same file, mutex and override through shared pointers, so an override set later also
 * reaches a store already handed out. The mutex covers the override string alone: file calls are
 * made after it is released. Storing functions answer "" for success and the file's last error
 * otherwise.
 */
#include "alpaca/server_settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "tolvane/x2/settings_keys.h"

namespace tolvane::alpaca {
namespace {

constexpr int TextSize = 1000;

// A missing key comes back as "", the default passed here, and the callers below take that for
// "not stored".
std::string readText(SettingsStoreInterface& store, const char* section, const char* key) {
    char text[TextSize] = {};
    store.readText(section, key, "", text, TextSize);
    return text;
}

// A random (version 4) UUID.
std::string newUuid() {
    std::random_device entropy;
    // Drawn as unsigned because the standard's distribution is not defined for character types;
    // both ends, 0 and 255, are included.
    std::uniform_int_distribution<unsigned> byte(0, 255);
    unsigned char bytes[16];
    for (unsigned char& b : bytes) b = static_cast<unsigned char>(byte(entropy));
    // The version goes in the high four bits and the random low four stay: 0xab becomes 0x4b.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);
    // The variant takes the top two bits: 0xff becomes 0xbf, so this group starts with 8, 9, a or
    // b.
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);
    // 32 hex digits, 4 hyphens and the terminator.
    char text[37];
    std::snprintf(text, sizeof text,
                  "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                  bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7],
                  bytes[8], bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14],
                  bytes[15]);
    return text;
}

// The plug-in's view of the file: PortName as overridden.
class PluginStore final : public SettingsStoreInterface {
public:
    PluginStore(std::shared_ptr<host::SettingsFile> file, std::shared_ptr<std::mutex> mutex,
                std::shared_ptr<std::string> portOverride)
        : file_(std::move(file)), mutex_(std::move(mutex)), override_(std::move(portOverride)) {}

    int readInt(const char* section, const char* key, int& defaultValue) override {
        return file_->readInt(section, key, defaultValue);
    }
    int writeInt(const char* section, const char* key, int& value) override {
        return file_->writeInt(section, key, value);
    }
    int readText(const char* section, const char* key, const char* defaultText, char* buffer,
                 int bufferSize) override {
        if (isPortName(section, key) && buffer != nullptr && bufferSize > 0) {
            std::lock_guard<std::mutex> lock(*mutex_);
            if (!override_->empty()) {
                // Cuts a port longer than the caller's buffer and still terminates it.
                std::snprintf(buffer, static_cast<std::size_t>(bufferSize), "%s",
                              override_->c_str());
                return 0;
            }
        }
        return file_->readText(section, key, defaultText, buffer, bufferSize);
    }
    // A PortName written here reaches the file even while overridden; reading it back through this
    // store still gives the override.
    int writeText(const char* section, const char* key, const char* text) override {
        return file_->writeText(section, key, text);
    }

private:
    // The null tests come first, since strcmp needs two real strings; the match is case-sensitive.
    static bool isPortName(const char* section, const char* key) {
        return section != nullptr && key != nullptr && std::strcmp(section, SettingsSection) == 0 &&
               std::strcmp(key, PortNameKey) == 0;
    }

    std::shared_ptr<host::SettingsFile> file_;
    std::shared_ptr<std::mutex> mutex_;
    std::shared_ptr<std::string> override_;
};

}  // namespace

ServerSettings::ServerSettings(const std::string& path)
    : file_(std::make_shared<host::SettingsFile>(path, nullptr)) {}

// A new id is returned only once it is in the file, so no caller sees one that the next start
// would not find.
std::string ServerSettings::uniqueId(std::string& problem) {
    std::string id = readText(*file_, AlpacaSection, UniqueIdKey);
    if (!id.empty()) return id;
    id = newUuid();
    if (file_->writeText(AlpacaSection, UniqueIdKey, id.c_str()) != 0) {
        problem = "the device's UniqueID cannot be stored: " + file_->lastError();
        return "";
    }
    return id;
}

std::string ServerSettings::listen() { return readText(*file_, AlpacaSection, ListenKey); }

std::optional<double> ServerSettings::siteElevation() {
    const std::string text = readText(*file_, AlpacaSection, SiteElevationKey);
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const double metres = std::strtod(text.c_str(), &end);
    // The whole text must be a number: "1200.5" is taken, while "1200 m" stops at the space and
    // counts as no elevation.
    if (*end != '\0') return std::nullopt;
    return metres;
}

std::string ServerSettings::storeSiteElevation(double metres) {
    char text[32];
    // Kept to a tenth of a metre: 1234.56 is stored, and later read, as 1234.6.
    std::snprintf(text, sizeof text, "%.1f", metres);
    if (file_->writeText(AlpacaSection, SiteElevationKey, text) != 0) return file_->lastError();
    return "";
}

std::string ServerSettings::portName() {
    {
        std::lock_guard<std::mutex> lock(*overrideMutex_);
        if (!portOverride_->empty()) return *portOverride_;
    }
    return readText(*file_, SettingsSection, PortNameKey);
}

std::string ServerSettings::storePortName(const std::string& port) {
    if (file_->writeText(SettingsSection, PortNameKey, port.c_str()) != 0)
        return file_->lastError();
    return "";
}

// An empty port ends the override, and reads go back to the stored PortName.
void ServerSettings::overridePortName(std::string port) {
    std::lock_guard<std::mutex> lock(*overrideMutex_);
    *portOverride_ = std::move(port);
}

bool ServerSettings::portOverridden() {
    std::lock_guard<std::mutex> lock(*overrideMutex_);
    return !portOverride_->empty();
}

std::unique_ptr<SettingsStoreInterface> ServerSettings::pluginStore() {
    return std::make_unique<PluginStore>(file_, overrideMutex_, portOverride_);
}

}  // namespace tolvane::alpaca
