/*
 * An in-memory settings store keyed by section and key. Reads fall back to the caller's default,
 * and writes update a map and also append the key to a list, so repeated writes of one key stay
 * visible although the map holds only the last value. Two switches make reads or text writes
 * throw.
 */
#pragma once
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tolvane/x2/host_services.h"
#include "tests/support/destruction_log.h"

namespace tolvane::testing {

// Settings in memory; records every write.
class FakeSettingsStore final : public SettingsStoreInterface {
public:
    using Key = std::pair<std::string, std::string>;

    explicit FakeSettingsStore(DestructionLog* log = nullptr) : log_(log) {}
    ~FakeSettingsStore() override { noteDestruction(log_, "settings"); }

    int readInt(const char* section, const char* key, int& defaultValue) override {
        if (throwOnRead) throw std::runtime_error("settings unreadable");
        // find, unlike operator[], adds no entry for a missing key, so ints holds only what was
        // written or preset.
        auto found = ints.find({section, key});
        return found != ints.end() ? found->second : defaultValue;
    }
    int writeInt(const char* section, const char* key, int& value) override {
        ints[{section, key}] = value;
        intWrites.push_back({section, key});
        return 0;
    }
    int readText(const char* section, const char* key, const char* defaultText, char* buffer,
                 int bufferSize) override {
        if (throwOnRead) throw std::runtime_error("settings unreadable");
        auto found = texts.find({section, key});
        const std::string value = found != texts.end() ? found->second : std::string(defaultText);
        // Leaves before bufferSize - 1 could turn negative and become a huge size_t.
        if (bufferSize <= 0) return 0;
        // Long values are cut to fit: "abcdefg" with a bufferSize of 5 arrives as "abcd". strncpy
        // adds no terminator when it cuts, hence the next line.
        std::strncpy(buffer, value.c_str(), static_cast<std::size_t>(bufferSize - 1));
        buffer[bufferSize - 1] = '\0';
        return 0;
    }
    int writeText(const char* section, const char* key, const char* text) override {
        // Throws before the map or the list changes, so a refused write leaves no trace.
        if (refuseTextWrites) throw std::runtime_error("settings read-only");
        texts[{section, key}] = text;
        textWrites.push_back({section, key});
        return 0;
    }

    std::map<Key, int> ints;
    std::map<Key, std::string> texts;
    std::vector<Key> intWrites;
    std::vector<Key> textWrites;
    bool throwOnRead = false;
    bool refuseTextWrites = false;

private:
    DestructionLog* log_;
};

}  // namespace tolvane::testing
