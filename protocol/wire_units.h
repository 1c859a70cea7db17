#pragma once
// Conversions between host units (hours, degrees, Julian days) and the mount's
// wire numbers. Angles travel as whole 0.01 arcseconds (360,000 per degree),
// computed in double precision: a value goes out as its nearest wire unit, so
// 48.1 degrees is 17316000, however its double falls.
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace tolvane::wire {

inline constexpr double J2000 = 2451545.0;
// Latitude field of the status reply counts from the south pole: 90 degrees.
inline constexpr std::int32_t LatitudeOffsetUnits = 32400000;

inline constexpr double UnitsPerDegree = 360000.0;
inline constexpr double UnitsPerHour = 15.0 * UnitsPerDegree;
// The whole circle, in units: 24 hours, 360 degrees.
inline constexpr std::int32_t CircleUnits = 129600000;

// The nearest whole number (halves away from zero); empty when the value is not
// finite or does not fit 32 bits.
inline std::optional<std::int32_t> nearestInt32(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    const double nearest = std::round(value);
    if (nearest < static_cast<double>(std::numeric_limits<std::int32_t>::min()) ||
        nearest > static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::nullopt;
    return static_cast<std::int32_t>(nearest);
}

inline std::optional<std::int32_t> degreesToUnits(double degrees) {
    return nearestInt32(degrees * UnitsPerDegree);
}

// Hours of arc (RA, park azimuth): 24 hours to the circle.
inline std::optional<std::int32_t> hoursToUnits(double hours) {
    return nearestInt32(hours * UnitsPerHour);
}

inline double unitsToDegrees(double units) { return units * 0.01 / 60.0 / 60.0; }

inline double unitsToHours(double units) { return units * 0.01 * 24.0 / 360.0 / 60.0 / 60.0; }

// Milliseconds since Julian date 2451545.0, before rounding.
inline double millisSinceJ2000(double julianDate) { return (julianDate - J2000) * 86400000.0; }

inline constexpr long long powerOfTen(int digits) {
    long long value = 1;
    for (int i = 0; i < digits; ++i) value *= 10;
    return value;
}

// True when value prints as exactly `digits` zero-padded digits with no sign.
inline constexpr bool fitsUnsignedField(long long value, int digits) {
    return value >= 0 && value < powerOfTen(digits);
}

// True when value prints as a sign followed by exactly `digits` zero-padded digits.
inline constexpr bool fitsSignedField(long long value, int digits) {
    return value > -powerOfTen(digits) && value < powerOfTen(digits);
}

}  // namespace tolvane::wire
