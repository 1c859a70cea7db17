#include "tools/tolvane/apparent_place.h"

#include <erfa.h>
#include <erfam.h>

#include "host/sky_time.h"

namespace tolvane::cli {
namespace {

constexpr double HoursPerRadian = 12.0 / ERFA_DPI;

}  // namespace

EquatorialPlace apparentPlace(EquatorialPlace catalogue,
                              std::chrono::system_clock::time_point when) {
    const host::JulianDateParts tt = host::terrestrialTimeOf(when);
    double cirsRa = 0.0, cirsDec = 0.0, equationOfOrigins = 0.0;
    // No proper motion, parallax or radial velocity: a catalogue position as typed.
    // TT stands for TDB: they differ by under 2 ms.
    eraAtci13(catalogue.raHours / HoursPerRadian, catalogue.decDegrees * ERFA_DD2R, 0.0, 0.0, 0.0,
              0.0, tt.midnight, tt.fraction, &cirsRa, &cirsDec, &equationOfOrigins);
    // Counted from the equinox, not from the CIO.
    double apparentRaHours = eraAnp(cirsRa - equationOfOrigins) * HoursPerRadian;
    if (apparentRaHours >= 24.0) apparentRaHours -= 24.0;
    return EquatorialPlace{apparentRaHours, cirsDec * ERFA_DR2D};
}

}  // namespace tolvane::cli
