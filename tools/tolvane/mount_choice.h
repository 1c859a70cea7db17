#pragma once
// Which mount a run talks to: the --port, the built-in simulator (--sim, or demo
// without --port), or the stored "PortName". Never the simulator by default.
#include <string>

#include "tools/tolvane/request.h"

namespace tolvane::cli {

enum class MountSource { GivenPort, StoredPort, Simulator, None };

struct MountChoice {
    MountSource source = MountSource::None;
    std::string port;     // the device, for GivenPort and StoredPort
    std::string problem;  // for None: how to give a port
};

// storedPort is the settings file's "PortName" ("" when none), read from settingsPath.
// settingsDamage says why that file could not be read ("" when it could): the port
// it stored is then unknown, and only --port, --sim or demo choose a mount.
MountChoice chooseMount(const LinkOptions& link, Subcommand subcommand,
                        const std::string& storedPort, const std::string& settingsPath,
                        const std::string& settingsDamage);

}  // namespace tolvane::cli
