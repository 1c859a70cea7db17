#pragma once
// Catalogue coordinates (J2000, as star atlases and catalogues give them) turned into
// the apparent place of a date, the RA and Dec the mount works in (JNow: true equator
// and equinox of the date, with aberration and light deflection).
#include <chrono>

namespace tolvane::cli {

struct EquatorialPlace {
    double raHours = 0.0;
    double decDegrees = 0.0;
};

EquatorialPlace apparentPlace(EquatorialPlace catalogue,
                              std::chrono::system_clock::time_point when);

}  // namespace tolvane::cli
