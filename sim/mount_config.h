#pragma once
// How a simulated mount comes out of the box.
#include <optional>
#include <string>

namespace tolvane::sim {

struct MountConfig {
    std::string modelCode = "0120";                  // 4 characters, the ":MountInfo#" answer
    std::string mainboardFirmware = "20261201MBRD";  // 12 characters, ":FW1#"
    std::string handsetFirmware = "20261115HCTL";    // 12 characters, ":FW2#"
    double latitudeDegrees = 45.5;
    double longitudeDegrees = 7.25;  // east positive, as the mount counts it
    int gpsState = 1;                // 0 missing, 1 no data yet, 2 data valid
    int timeSource = 2;              // 0 unknown, 1 RS232/Ethernet, 2 hand controller, 3 GPS
    int utcOffsetMinutes = 0;
    bool daylightSaving = false;
    // The mount's clock at start, ms since J2000 (2000-01-01 12:00 UTC); empty: the system clock.
    std::optional<double> startMillisSinceJ2000;
    double slewDegreesPerSecond = 8.0;
    // The mount's time (sky, slews, moves) runs this many times faster than the clock's.
    double timeScale = 1.0;
    int altitudeLimitDegrees = 0;
    int meridianTreatment = 1;  // 0 stop at the limit, 1 flip
    int meridianDegrees = 5;
    // Park position; empty altitude: pointing at the visible pole.
    std::optional<double> parkAltitudeDegrees;
    double parkAzimuthDegrees = 0.0;
    bool startParked = false;  // else the mount starts at its zero position
    // Reports the RA it stopped at while it does not track, as some firmware does,
    // instead of the RA drifting at the sidereal rate.
    bool raHeldWhenStill = false;
    // The search for the mechanical zero swings the axes out to their sensors and
    // back: it takes this long at least, wherever it starts, in mount seconds.
    double zeroSearchSeconds = 3.0;
};

}  // namespace tolvane::sim
