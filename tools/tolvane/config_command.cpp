// config show|set|unset: the stored port, site and time push, without editing the file.
#include <cstdio>
#include <cstring>

#include "host/observing_site.h"
#include "host/settings_document.h"
#include "host/settings_file.h"
#include "tools/common/exit_codes.h"
#include "tools/tolvane/argument_checks.h"
#include "tools/tolvane/echoed_argument.h"
#include "sim/wire_log.h"
#include "tolvane/x2/settings_keys.h"
#include "tools/tolvane/subcommands.h"

namespace tolvane::cli {
namespace {

constexpr int PortNameSize = 1000;

using Store = host::SettingsFile;

// Each stored setting by the name the command gives it.
struct ConfigKey {
    const char* name;
    std::size_t values;  // how many VALUE words set takes
    const char* valueForm;
    const std::vector<std::string>* valueWords;  // null: any
    // "" or one sentence; a refused value sets refused.
    std::string (*set)(Store&, const std::vector<std::string>&, bool& refused);
    // Returns 0 when the store took the change; saved turns another result into a sentence.
    int (*unset)(Store&);
    // Also run after a set or unset, so the report gives what the store reads back, not what was
    // typed.
    void (*show)(Store&, Report&);
};

// The write is an argument here, so it has already run when lastError is asked about it.
std::string saved(Store& store, int result) { return result == 0 ? "" : store.lastError(); }

// The buffer starts zeroed and the fallback is "", so a setting that is not there comes back as an
// empty string, the same as one blanked by unsetPort.
std::string storedPort(Store& store) {
    char name[PortNameSize] = {};
    store.readText(SettingsSection, PortNameKey, "", name, PortNameSize);
    return name;
}

// Sets refused only for a value that cannot be stored. A failed write leaves it false, and from
// that runConfig picks the exit code.
std::string setPort(Store& store, const std::vector<std::string>& values, bool& refused) {
    const std::string& port = values[0];
    // An empty path is what unsetPort writes for no port, and a line break would split the entry
    // over two lines of the file.
    if (port.empty() || port.find_first_of("\r\n") != std::string::npos) {
        refused = true;
        return "port " + quotedEcho(port) + " is not a device path, such as /dev/ttyUSB0";
    }
    // "PortName=" and the path on one line of the file.
    const std::size_t longest = host::MaxSettingsLineLength - std::strlen(PortNameKey) - 1;
    // The path gets what the key and the "=" leave of one line: with the eight letters of
    // PortName, nine bytes less than the limit. A path of exactly that length still passes.
    if (port.size() > longest) {
        refused = true;
        return "port " + quotedEcho(port) + " is " + std::to_string(port.size()) +
               " bytes long; the settings file holds a path of at most " +
               std::to_string(longest);
    }
    return saved(store, store.writeText(SettingsSection, PortNameKey, port.c_str()));
}

// Blanks the value instead of removing the key; showPort then reports no port.
int unsetPort(Store& store) { return store.writeText(SettingsSection, PortNameKey, ""); }

void showPort(Store& store, Report& report) {
    const std::string port = storedPort(store);
    // The text form goes through printableBytes, while the JSON form holds the path as stored, or
    // null when there is none.
    report.add("port", port.empty() ? "(none: give --port or --sim)" : sim::printableBytes(port),
               port.empty() ? nlohmann::json(nullptr) : nlohmann::json(port));
}

std::string setSite(Store& store, const std::vector<std::string>& values, bool& refused) {
    // Indexing both words relies on runConfig having compared their number with the two in the
    // table.
    const auto site = readSite(values[0], values[1]);
    if (!site.ok()) {
        refused = true;
        return site.problem;
    }
    return saved(store, host::storeSite(store, site.value));
}

int unsetSite(Store& store) { return host::forgetSite(store); }

void showSite(Store& store, Report& report) {
    host::ObservingSite site;
    std::string problem;
    switch (host::readStoredSite(store, site, problem)) {
    case host::StoredSite::Stored: {
        char text[96];
        // Six decimals of a degree are about 0.1 m on the ground; the JSON values are not rounded.
        std::snprintf(text, sizeof text, "%.6f %.6f (latitude, longitude east-positive)",
                      site.latitude, site.eastLongitude);
        report.add("site", text,
                   nlohmann::json{{"latitude", site.latitude}, {"longitude", site.eastLongitude}});
        return;
    }
    case host::StoredSite::Missing:
        report.add("site", "(none)", nullptr);
        return;
    // JSON gets null here as for a missing site, so only the text tells the two apart.
    case host::StoredSite::Invalid:
        report.add("site", "unusable: " + problem, nullptr);
        return;
    }
}

std::string setPush(Store& store, const std::vector<std::string>& values, bool& refused) {
    const auto on = readOnOff(values[0]);
    if (!on.ok()) {
        refused = true;
        return "push-time-site " + on.problem;
    }
    int value = on.value ? 1 : 0;
    return saved(store, store.writeInt(SettingsSection, SetDateTimeKey, value));
}

// Writes a blank, not the 0 that setPush stores for off.
int unsetPush(Store& store) { return store.writeText(SettingsSection, SetDateTimeKey, ""); }

void showPush(Store& store, Report& report) {
    int off = 0;
    const bool on = store.readInt(SettingsSection, SetDateTimeKey, off) != 0;
    report.add("push time site", on ? "on (time and site pushed at every link)" : "off", on);
}

// The order of the rows is the order in which show lists the settings. A new row reaches show,
// set, unset and the name list by itself, but the refusal in runConfig spells the names out and
// has to be extended by hand.
constexpr ConfigKey ConfigKeys[] = {
    {"port", 1, "DEVICE", nullptr, setPort, unsetPort, showPort},
    {"site", 2, "LAT LON", nullptr, setSite, unsetSite, showSite},
    {"push-time-site", 1, "on|off", &OnOffWords, setPush, unsetPush, showPush},
};

// Matches the whole name, case included. The pointer leads into the constant table, so it stays
// valid.
const ConfigKey* configKey(const std::string& name) {
    for (const ConfigKey& key : ConfigKeys) {
        if (name == key.name) return &key;
    }
    return nullptr;
}

}  // namespace

std::vector<std::string> configKeyNames() {
    std::vector<std::string> names;
    for (const ConfigKey& key : ConfigKeys) names.emplace_back(key.name);
    return names;
}

// Empty both for an unknown name and for a setting whose value is free text.
std::vector<std::string> configValueWords(const std::string& name) {
    const ConfigKey* key = configKey(name);
    return key != nullptr && key->valueWords != nullptr ? *key->valueWords
                                                        : std::vector<std::string>{};
}

std::string runConfig(const Request& request, Report& report, int& exitCode) {
    const std::string path =
        request.link.settingsPath.empty() ? host::defaultSettingsPath() : request.link.settingsPath;
    Store store(path);
    // Set ahead for the early refusals and left as it is when show succeeds: the returned
    // sentence, not this code, tells whether the command worked.
    exitCode = exit_code::BadUsage;
    if (request.configAction == ConfigAction::Show) {
        report.add("settings file", path);
        for (const ConfigKey& key : ConfigKeys) key.show(store, report);
        return "";
    }
    const ConfigKey* key = configKey(request.configKey);
    if (key == nullptr)
        return "\"" + echoed(request.configKey) +
               "\" is not a setting: give port, site or push-time-site";
    if (request.configAction == ConfigAction::Unset) {
        exitCode = exit_code::Failed;
        const std::string problem = saved(store, key->unset(store));
        if (!problem.empty()) return problem;
    } else {
        // Guards the setters, which index the words unchecked. "config set site 45.5" brings one
        // word where two are due and is answered with "config set site takes LAT LON".
        if (request.configValues.size() != key->values)
            return std::string("config set ") + key->name + " takes " + key->valueForm;
        bool refused = false;
        const std::string problem = key->set(store, request.configValues, refused);
        if (!problem.empty()) {
            exitCode = refused ? exit_code::BadUsage : exit_code::Failed;
            return problem;
        }
    }
    report.add("settings file", path);
    key->show(store, report);
    return "";
}

}  // namespace tolvane::cli
