/*
 * Turns decimal hours and degrees into sexagesimal or signed text. The sexagesimal forms are
 * rounded to the last shown digit before they are split, so a carry runs up through minutes to the
 * whole part. Right ascension is wrapped into one turn first.
 */
#include "tools/tolvane/sky_angles.h"

#include <cmath>
#include <cstdio>

namespace tolvane::cli {
namespace {

struct Sexagesimal {
    bool negative;
    long whole;
    int minutes;
    double seconds;
};

// Rounded to the shown seconds first, so that 59.96 s never prints as "60.0s".
Sexagesimal split(double value, double secondsStep) {
    // Kept apart because whole cannot carry it: -0.5 degrees has a whole part of 0 and would lose
    // its minus.
    const bool negative = value < 0.0;
    double totalSeconds = std::round(std::fabs(value) * 3600.0 / secondsStep) * secondsStep;
    const long whole = static_cast<long>(totalSeconds / 3600.0);
    totalSeconds -= static_cast<double>(whole) * 3600.0;
    const int minutes = static_cast<int>(totalSeconds / 60.0);
    return {negative, whole, minutes, totalSeconds - minutes * 60.0};
}

}  // namespace

double rightAscensionShown(double hours, int decimals) {
    if (!std::isfinite(hours)) return hours;
    // The inner fmod keeps the sign of hours, hence the 24 added and the second fmod: -1.5 becomes
    // 22.5.
    const double wrapped = std::fmod(std::fmod(hours, 24.0) + 24.0, 24.0);
    const double step = std::pow(10.0, -decimals);
    // Rounding serves the test only; otherwise the wrapped value is returned unrounded.
    return std::round(wrapped / step) * step >= 24.0 ? 0.0 : wrapped;
}

std::string rightAscensionText(double hours) {
    if (!std::isfinite(hours)) return "?";
    Sexagesimal ra = split(std::fmod(std::fmod(hours, 24.0) + 24.0, 24.0), 0.1);
    // Rounding can reach 24 h after the wrap: 23.99999 h is 86399.964 s, which split rounds to
    // 86400.0 s.
    if (ra.whole >= 24) ra.whole -= 24;
    char text[32];
    std::snprintf(text, sizeof text, "%02ldh%02dm%04.1fs", ra.whole, ra.minutes, ra.seconds);
    return text;
}

std::string declinationText(double degrees) {
    if (!std::isfinite(degrees)) return "?";
    const Sexagesimal dec = split(degrees, 1.0);
    char text[32];
    std::snprintf(text, sizeof text, "%c%02ldd%02dm%02.0fs", dec.negative ? '-' : '+', dec.whole,
                  dec.minutes, dec.seconds);
    return text;
}

std::string siteText(double latitude, double eastLongitude) {
    char text[64];
    std::snprintf(text, sizeof text, "%g%c %g%c", std::fabs(latitude), latitude < 0 ? 'S' : 'N',
                  std::fabs(eastLongitude), eastLongitude < 0 ? 'W' : 'E');
    return text;
}

std::string hourAngleText(double hours) {
    char text[32];
    std::snprintf(text, sizeof text, "%+.2fh", hours);
    return text;
}

}  // namespace tolvane::cli
