#pragma once
// A host's tracking request, in the plug-in's terms.

namespace tolvane::host {

struct TrackingRequest {
    enum class Rate {
        Sidereal,       // resumeSiderealTracking
        Shortfall,      // applyTrackingRates with value arcseconds per second short of sidereal
        PluginsChoice,  // applyTrackingRates leaving the rate to the plug-in (the King rate)
        CustomRatio,    // startCustomTracking at value times sidereal
    };
    bool on = true;  // off: haltTracking, the rate unused
    Rate rate = Rate::Sidereal;
    double value = 0.0;
};

}  // namespace tolvane::host
