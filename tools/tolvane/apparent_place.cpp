#include "tools/tolvane/apparent_place.h"

#include <erfa.h>
#include <erfam.h>

#include <cmath>
#include <ctime>

namespace tolvane::cli {
namespace {

constexpr double HoursPerRadian = 12.0 / ERFA_DPI;

// The date as two-part UTC and TT Julian dates; false when ERFA refuses it.
bool julianDates(std::chrono::system_clock::time_point when, double& utc1, double& utc2,
                 double& tt1, double& tt2) {
    using namespace std::chrono;
    const auto sinceEpoch = duration_cast<microseconds>(when.time_since_epoch());
    const std::time_t wholeSeconds =
        static_cast<std::time_t>(std::floor(static_cast<double>(sinceEpoch.count()) / 1e6));
    const double fraction =
        static_cast<double>(sinceEpoch.count()) / 1e6 - static_cast<double>(wholeSeconds);
    std::tm utc{};
    if (::gmtime_r(&wholeSeconds, &utc) == nullptr) return false;
    double tai1 = 0.0, tai2 = 0.0;
    // A status of 1 is a date past the leap-second table: still the best there is.
    if (eraDtf2d("UTC", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min,
                 utc.tm_sec + fraction, &utc1, &utc2) < 0)
        return false;
    if (eraUtctai(utc1, utc2, &tai1, &tai2) < 0) return false;
    return eraTaitt(tai1, tai2, &tt1, &tt2) == 0;
}

}  // namespace

std::optional<EquatorialPlace> apparentPlace(EquatorialPlace catalogue,
                                             std::chrono::system_clock::time_point when) {
    double utc1 = 0.0, utc2 = 0.0, tt1 = 0.0, tt2 = 0.0;
    if (!julianDates(when, utc1, utc2, tt1, tt2)) return std::nullopt;
    double cirsRa = 0.0, cirsDec = 0.0, equationOfOrigins = 0.0;
    // No proper motion, parallax or radial velocity: a catalogue position as typed.
    // TT stands for TDB: they differ by under 2 ms.
    eraAtci13(catalogue.raHours / HoursPerRadian, catalogue.decDegrees * ERFA_DD2R, 0.0, 0.0, 0.0,
              0.0, tt1, tt2, &cirsRa, &cirsDec, &equationOfOrigins);
    // Counted from the equinox, not from the CIO.
    double apparentRaHours = eraAnp(cirsRa - equationOfOrigins) * HoursPerRadian;
    if (apparentRaHours >= 24.0) apparentRaHours -= 24.0;
    return EquatorialPlace{apparentRaHours, cirsDec * ERFA_DR2D};
}

std::optional<double> localSiderealHours(std::chrono::system_clock::time_point when,
                                         double eastLongitudeDegrees) {
    double utc1 = 0.0, utc2 = 0.0, tt1 = 0.0, tt2 = 0.0;
    if (!julianDates(when, utc1, utc2, tt1, tt2)) return std::nullopt;
    const double greenwich = eraGst06a(utc1, utc2, tt1, tt2);
    double hours = eraAnp(greenwich + eastLongitudeDegrees * ERFA_DD2R) * HoursPerRadian;
    if (hours >= 24.0) hours -= 24.0;
    return hours;
}

}  // namespace tolvane::cli
