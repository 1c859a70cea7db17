#pragma once
// RA and Dec, a site and an hour angle as a person reads them.
#include <string>

namespace tolvane::cli {

inline constexpr double DegreesPerHour = 15.0;

// hours in 0…24, where 24 is 0 once shown with decimals places (23.9999999 is 0.000000).
double rightAscensionShown(double hours, int decimals);

// "05h35m17.0s", in the form the goto command reads back.
std::string rightAscensionText(double hours);
// "-05d23m28s".
std::string declinationText(double degrees);

// "45.5N 7.25E": a site as a sentence names it.
std::string siteText(double latitude, double eastLongitude);
// "+1.50h", "-0.25h": an hour angle, west of the meridian positive.
std::string hourAngleText(double hours);

}  // namespace tolvane::cli
