/*
 * Answers a read from the values laid for this run and, where a key has none, from the file's
 * store. A write drops the laid value and goes to the file, so the next read of that key gives
 * what the file holds. Integers and texts lie in separate maps, so laying one leaves the other
 * kind under the same key alone.
 */
#include "tools/tolvane/layered_settings.h"

#include <cstring>

#include "host/settings_errors.h"

namespace tolvane::cli {

LayeredSettings::LayeredSettings(std::unique_ptr<SettingsStoreInterface> file)
    : file_(std::move(file)) {}

void LayeredSettings::layInt(const std::string& section, const std::string& key, int value) {
    ints_[{section, key}] = value;
}

void LayeredSettings::layText(const std::string& section, const std::string& key,
                              std::string text) {
    texts_[{section, key}] = std::move(text);
}

int LayeredSettings::readInt(const char* section, const char* key, int& defaultValue) {
    if (section == nullptr || key == nullptr) return defaultValue;
    const auto laid = ints_.find({section, key});
    if (laid != ints_.end()) return laid->second;
    return file_->readInt(section, key, defaultValue);
}

int LayeredSettings::writeInt(const char* section, const char* key, int& value) {
    // The laid value goes even if the write to the file then fails.
    if (section != nullptr && key != nullptr) ints_.erase({section, key});
    return file_->writeInt(section, key, value);
}

int LayeredSettings::readText(const char* section, const char* key, const char* defaultText,
                              char* buffer, int bufferSize) {
    // A null name cannot become a map key, and a size below 1 would make room wrap to a huge
    // number; the file's store decides what such a call returns.
    if (section == nullptr || key == nullptr || buffer == nullptr || bufferSize < 1)
        return file_->readText(section, key, defaultText, buffer, bufferSize);
    const auto laid = texts_.find({section, key});
    if (laid == texts_.end()) return file_->readText(section, key, defaultText, buffer, bufferSize);
    // One byte is kept for the terminator: a bufferSize of 5 takes 4 bytes of a longer text, ends
    // it at buffer[4] and returns Truncated.
    const std::size_t room = static_cast<std::size_t>(bufferSize) - 1;
    const std::size_t length = laid->second.size() < room ? laid->second.size() : room;
    std::memmove(buffer, laid->second.data(), length);
    buffer[length] = '\0';
    return length < laid->second.size() ? host::settings_error::Truncated : 0;
}

int LayeredSettings::writeText(const char* section, const char* key, const char* text) {
    if (section != nullptr && key != nullptr) texts_.erase({section, key});
    return file_->writeText(section, key, text);
}

}  // namespace tolvane::cli
