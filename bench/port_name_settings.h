/*
 * Answers a driver's settings calls from memory. Text reads look at the key alone and ignore the
 * first argument, and writes return 0 and store nothing, so later reads are unaffected by them.
 */
#pragma once
// A settings store that names one port and otherwise answers the defaults.
#include <cstring>
#include <string>

#include "tolvane/x2/host_services.h"
#include "tolvane/x2/settings_keys.h"

namespace tolvane::bench {

class PortNameSettings final : public SettingsStoreInterface {
public:
    explicit PortNameSettings(std::string portName) : portName_(std::move(portName)) {}

    int readInt(const char*, const char*, int& defaultValue) override { return defaultValue; }
    int writeInt(const char*, const char*, int&) override { return 0; }
    int readText(const char*, const char* key, const char* defaultText, char* buffer,
                 int bufferSize) override {
        // With no room for the terminator nothing is written; for a size of 0 the subtraction
        // below would wrap to a huge count.
        if (bufferSize <= 0) return 0;
        const char* text = std::strcmp(key, PortNameKey) == 0 ? portName_.c_str() : defaultText;
        std::strncpy(buffer, text, static_cast<std::size_t>(bufferSize) - 1);
        // strncpy adds no terminator when the text fills its count: size 4 and "COM10" leave "COM"
        // and this zero.
        buffer[bufferSize - 1] = '\0';
        return 0;
    }
    int writeText(const char*, const char*, const char*) override { return 0; }

private:
    std::string portName_;
};

}  // namespace tolvane::bench
