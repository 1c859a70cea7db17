/*
 * Applies the sources in a fixed order, and the first that fits wins: a given port beats both
 * --sim and demo, and the stored port comes last. With none, the answer carries a sentence saying
 * how to choose one.
 */
#include "tools/tolvane/mount_choice.h"

namespace tolvane::cli {

MountChoice chooseMount(const LinkOptions& link, Subcommand subcommand,
                        const std::string& storedPort, const std::string& settingsPath,
                        const std::string& settingsDamage) {
    if (link.portGiven) return {MountSource::GivenPort, link.port, ""};
    if (link.simulator || subcommand == Subcommand::Demo) return {MountSource::Simulator, "", ""};
    // Must precede the stored port: an empty name from an unreadable file does not mean that none
    // was stored.
    if (!settingsDamage.empty()) {
        return {MountSource::None, "",
                settingsDamage +
                    ", so the port stored there is unknown: give --port DEVICE or --sim, "
                    "or mend or remove the file"};
    }
    if (!storedPort.empty()) return {MountSource::StoredPort, storedPort, ""};
    return {MountSource::None, "",
            "no mount was chosen: give --port DEVICE (tolvane ports lists them), store one with "
            "tolvane config set port DEVICE (\"PortName\" in section [Tolvane] of " +
                settingsPath + "), or give --sim for the built-in simulator"};
}

}  // namespace tolvane::cli
