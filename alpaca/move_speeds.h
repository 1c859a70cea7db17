#pragma once
// The mount's open-loop speeds and guide speed in degrees per second, read
// from the plug-in once, before any request: no request waits for the line.
#include <vector>

#include "host/plugin_mount.h"

namespace tolvane::alpaca {

struct MoveSpeeds {
    std::vector<double> jog;  // by the plug-in's rate index, slowest first
    double guide = 0.0;
};

// Needs no link.
MoveSpeeds readMoveSpeeds(host::PluginMount& plugin);

// The rate index of a MoveAxis rate (either sign), or -1 when it is none of the speeds.
int rateIndexOf(const MoveSpeeds& speeds, double degreesPerSecond);

}  // namespace tolvane::alpaca
