/*
 * Answers the plug-in's settings calls from a record shared with the driver, holding its mutex for
 * the whole of each call. Section and key together choose the field. A read that matches nothing
 * hands back the caller's default, while a write that matches nothing changes nothing and returns
 * UnknownSettingsKey.
 */
#include "indi/driver_settings.h"

#include <cstring>

#include "tolvane/x2/settings_keys.h"

namespace tolvane::indi {
namespace {

bool is(const char* section, const char* key, const char* wanted) {
    return section != nullptr && key != nullptr && std::strcmp(section, SettingsSection) == 0 &&
           std::strcmp(key, wanted) == 0;
}

bool isLinkSpeed(const char* section, const char* key) {
    // The size less 1 leaves out the terminating null, so a key matches whatever follows the
    // prefix.
    return section != nullptr && key != nullptr && std::strcmp(section, SettingsSection) == 0 &&
           std::strncmp(key, LinkSpeedKeyPrefix, sizeof LinkSpeedKeyPrefix - 1) == 0;
}

void copyText(const std::string& text, char* buffer, int bufferSize) {
    if (buffer == nullptr || bufferSize <= 0) return;
    std::strncpy(buffer, text.c_str(), static_cast<std::size_t>(bufferSize) - 1);
    // strncpy adds no null when the text fills its count: "abcdef" into 4 bytes copies "abc", and
    // this line ends it.
    buffer[bufferSize - 1] = '\0';
}

}  // namespace

int DriverSettingsStore::readInt(const char* section, const char* key, int& defaultValue) {
    std::lock_guard<std::mutex> lock(settings_->mutex);
    if (is(section, key, SetDateTimeKey)) return settings_->pushClockAndSiteAtLink ? 1 : 0;
    return defaultValue;
}

int DriverSettingsStore::writeInt(const char* section, const char* key, int& value) {
    std::lock_guard<std::mutex> lock(settings_->mutex);
    if (!is(section, key, SetDateTimeKey)) return UnknownSettingsKey;
    // Any nonzero value is kept as true, so a written 5 reads back as 1.
    settings_->pushClockAndSiteAtLink = value != 0;
    return 0;
}

int DriverSettingsStore::readText(const char* section, const char* key, const char* defaultText,
                                  char* buffer, int bufferSize) {
    std::lock_guard<std::mutex> lock(settings_->mutex);
    std::string text = defaultText ? defaultText : "";
    // An empty port name counts as not set, and the caller's default stands.
    if (is(section, key, PortNameKey) && !settings_->portName.empty()) text = settings_->portName;
    if (isLinkSpeed(section, key)) {
        const auto found = settings_->linkSpeeds.find(key);
        if (found != settings_->linkSpeeds.end()) text = found->second;
    }
    copyText(text, buffer, bufferSize);
    return 0;
}

int DriverSettingsStore::writeText(const char* section, const char* key, const char* text) {
    std::lock_guard<std::mutex> lock(settings_->mutex);
    if (text != nullptr && isLinkSpeed(section, key)) {
        // The full key, prefix included, is the map key, so readText finds the entry with the same
        // string.
        settings_->linkSpeeds[key] = text;
        return 0;
    }
    if (!is(section, key, PortNameKey) || text == nullptr) return UnknownSettingsKey;
    settings_->portName = text;
    return 0;
}

}  // namespace tolvane::indi
