#pragma once
// Catalogue coordinates (J2000, as star atlases and catalogues give them) turned into
// the apparent place of a date, the RA and Dec the mount works in (JNow: true equator
// and equinox of the date, with aberration and light deflection).
#include <chrono>
#include <optional>

namespace tolvane::cli {

struct EquatorialPlace {
    double raHours = 0.0;
    double decDegrees = 0.0;
};

// Empty when the date is one the IAU's routines cannot take.
std::optional<EquatorialPlace> apparentPlace(EquatorialPlace catalogue,
                                             std::chrono::system_clock::time_point when);

// The local apparent sidereal time in hours (0 to 24) at an east-positive longitude:
// the RA on the meridian, in the same JNow the mount counts. UTC stands for UT1
// (under a second apart). Empty for a date the routines cannot take.
std::optional<double> localSiderealHours(std::chrono::system_clock::time_point when,
                                         double eastLongitudeDegrees);

}  // namespace tolvane::cli
