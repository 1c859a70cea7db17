#pragma once
// Whether Qt can start on a display: Qt aborts the process when none of the
// platforms it tries starts, so the dialog host asks first.
#include <functional>
#include <string>

namespace tolvane::qtgui {

inline constexpr char NoDisplayMessage[] =
    "the settings dialog needs a display; set DISPLAY or run under a desktop session";

// Reads one environment variable; null when unset.
using EnvironmentLookup = std::function<const char*(const char*)>;

// What can be found out about the machine, one question each.
struct PlatformProbes {
    std::function<bool(const std::string& platform)> pluginInstalled;  // "xcb", "offscreen"…
    std::function<bool()> xDisplayReachable;                           // the one DISPLAY names
    std::function<bool()> waylandDisplayReachable;  // the one WAYLAND_DISPLAY names
};

// The platforms, in order, that Qt tries: QT_QPA_PLATFORM's list when set, else
// Wayland in a Wayland session and X11 when DISPLAY is set.
// "" when one of them can start; else one sentence ending in NoDisplayMessage.
std::string displayProblem(const EnvironmentLookup& variable, const PlatformProbes& probes);

// The probes on this machine: Qt's plug-in folders, and a real connection to the
// X server or Wayland compositor, closed at once.
PlatformProbes systemPlatformProbes();

}  // namespace tolvane::qtgui
