/*
 * Finds serial adapters by merging two views of the device folder into one map keyed by device
 * path: the adapter names in the folder itself, and the links under serial/by-id resolved to their
 * targets. runPorts turns the sorted list into text notes for people and one JSON array for
 * scripts.
 */
#include "tools/tolvane/serial_devices.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>

#include "tools/tolvane/subcommands.h"

namespace tolvane::cli {
namespace {

namespace fs = std::filesystem;

constexpr const char* AdapterPrefixes[] = {"ttyUSB", "ttyACM"};

bool isAdapterName(const std::string& name) {
    for (const char* prefix : AdapterPrefixes) {
        if (name.rfind(prefix, 0) == 0) return true;
    }
    return false;
}

}  // namespace

std::vector<SerialDevice> serialDevices(const std::string& devices) {
    std::map<std::string, std::string> byPath;  // device → by-id name
    std::error_code error;
    // With an error code, a folder that cannot be opened yields no entries instead of an
    // exception.
    for (const auto& entry : fs::directory_iterator(devices, error)) {
        // Indexing alone creates the entry, with an empty by-id name.
        if (isAdapterName(entry.path().filename().string())) byPath[entry.path().string()];
    }
    const fs::path byIdFolder = fs::path(devices) / "serial" / "by-id";
    for (const auto& entry : fs::directory_iterator(byIdFolder, error)) {
        std::error_code unresolved;
        // Resolving the link gives the key that the first loop stored, provided devices is itself
        // a resolved path. Dangling links are skipped.
        const fs::path target = fs::canonical(entry.path(), unresolved);
        if (unresolved) continue;
        std::string& name = byPath[target.string()];
        // Folder order is unspecified, so the alphabetically first of several links is kept.
        if (name.empty() || entry.path().string() < name) name = entry.path().string();
    }
    std::vector<SerialDevice> found;
    for (const auto& [path, byId] : byPath) found.push_back({path, byId});
    return found;
}

std::string runPorts(const Request&, Report& report, int&) {
    const std::vector<SerialDevice> found = serialDevices();
    nlohmann::json list = nlohmann::json::array();
    for (const SerialDevice& device : found) {
        report.note(device.path,
                    device.byId.empty() ? "(no /dev/serial/by-id/ name)" : device.byId);
        list.push_back({{"device", device.path},
                        {"by_id", device.byId.empty() ? nlohmann::json(nullptr)
                                                      : nlohmann::json(device.byId)}});
    }
    if (found.empty())
        report.note("ports", "no serial adapter found (is the mount's cable plugged in?)");
    report.data("ports", list);
    return "";
}

}  // namespace tolvane::cli
