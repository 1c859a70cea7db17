/*
 * Stores one speed per port in the host's settings, under a key hashed from the port name. The
 * value repeats the name, so a read can tell whether it belongs to this port. Reading answers 0
 * for whatever does not fit.
 */
#include "plugin/link_speed_memory.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "protocol/serial_line.h"
#include "protocol/shielded_call.h"
#include "tolvane/x2/settings_keys.h"

namespace tolvane {
namespace {

constexpr int StoredTextSize = 1100;

// FNV-1a: any port name gives a short key that every store takes.
std::uint32_t nameHash(const char* name) {
    std::uint32_t hash = 2166136261u;
    // Unsigned bytes keep the key the same whether or not plain char is signed.
    for (const unsigned char* byte = reinterpret_cast<const unsigned char*>(name); *byte != 0;
         ++byte)
        hash = (hash ^ *byte) * 16777619u;
    return hash;
}

// "<speed> <port name>": the name guards against another port's hash.
std::string storedText(int baudRate, const char* portName) {
    return std::to_string(baudRate) + " " + portName;
}

// For port "COM3", "9600 COM3" gives 9600 if isBaudRate accepts it; "9600 COM4", "COM3" and "9600"
// all give 0.
int baudRateOf(const char* text, const char* portName) {
    char* end = nullptr;
    const long baudRate = std::strtol(text, &end, 10);
    if (end == text || *end != ' ' || std::strcmp(end + 1, portName) != 0) return 0;
    if (!serial_line::isBaudRate(static_cast<int>(baudRate))) return 0;
    return static_cast<int>(baudRate);
}

}  // namespace

std::string linkSpeedKey(const char* portName) {
    // Eight digits and the terminator; %08x pads, so a hash of 0x1a2b becomes "00001a2b".
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(nameHash(portName)));
    return std::string(LinkSpeedKeyPrefix) + hex;
}

int rememberedBaudRate(SettingsStoreInterface* settings, const char* portName) noexcept {
    if (settings == nullptr || portName == nullptr) return 0;
    return shielded(0, [&] {
        char text[StoredTextSize] = {};
        if (settings->readText(SettingsSection, linkSpeedKey(portName).c_str(), "", text,
                               StoredTextSize) != 0)
            return 0;
        // strtol and strcmp need a terminator, even if the store filled the whole buffer.
        text[StoredTextSize - 1] = '\0';
        return baudRateOf(text, portName);
    });
}

void rememberBaudRate(SettingsStoreInterface* settings, const char* portName, int remembered,
                      int linkedBaudRate) noexcept {
    if (settings == nullptr || portName == nullptr) return;
    // The link came up at the speed tried first, so there is nothing new to store.
    if (linkedBaudRate == serial_line::tryOrder(remembered)[0]) return;
    shielded(0, [&] {
        return settings->writeText(SettingsSection, linkSpeedKey(portName).c_str(),
                                   storedText(linkedBaudRate, portName).c_str());
    });
}

}  // namespace tolvane
