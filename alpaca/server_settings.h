#pragma once
// What the server keeps in the settings file beside the plug-in's own keys:
// the device's UniqueID, made once, and the site's elevation, which the mount
// does not hold. The plug-in's store reads the port --port names in place of the
// stored PortName, and writes through to the file.
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "host/settings_file.h"
#include "tolvane/x2/host_services.h"

namespace tolvane::alpaca {

inline constexpr char AlpacaSection[] = "Alpaca";
inline constexpr char UniqueIdKey[] = "UniqueID";
inline constexpr char SiteElevationKey[] = "SiteElevation";
inline constexpr char ListenKey[] = "Listen";

class ServerSettings {
public:
    // Reads the file now; a damaged one gives the defaults and file().loadProblem().
    explicit ServerSettings(const std::string& path);

    // The stored UniqueID, made and stored on first use. "" with problem set
    // when it cannot be stored (it would change at every start).
    std::string uniqueId(std::string& problem);
    std::optional<double> siteElevation();
    // The stored address to serve on, as --listen takes it; "" when none is stored.
    std::string listen();
    // "" or why it was not stored.
    std::string storeSiteElevation(double metres);

    // The port the plug-in opens at the next link: the override, else the stored PortName.
    std::string portName();
    // Writes PortName; "" or why not.
    std::string storePortName(const std::string& port);
    // --port, or the built-in simulator's device: read in place of PortName, never stored.
    void overridePortName(std::string port);
    bool portOverridden();

    // The store the plug-in gets; it shares this object's file and override.
    std::unique_ptr<SettingsStoreInterface> pluginStore();
    host::SettingsFile& file() { return *file_; }

private:
    std::shared_ptr<host::SettingsFile> file_;
    std::shared_ptr<std::mutex> overrideMutex_ = std::make_shared<std::mutex>();
    std::shared_ptr<std::string> portOverride_ = std::make_shared<std::string>();
};

}  // namespace tolvane::alpaca
