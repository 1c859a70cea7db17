#pragma once
// RA and Dec as a person reads them, and the angle between two sky positions.
#include <string>

namespace tolvane::cli {

// "05h35m17.0s", in the form the goto command reads back.
std::string rightAscensionText(double hours);
// "-05d23m28s".
std::string declinationText(double degrees);

// "45.5N 7.25E": a site as a sentence names it.
std::string siteText(double latitude, double eastLongitude);
// "+1.50h", "-0.25h": an hour angle, west of the meridian positive.
std::string hourAngleText(double hours);

// The altitude in degrees of RA, Dec at a latitude when localSiderealHours is on the meridian.
double altitudeDegrees(double raHours, double decDegrees, double latitude,
                       double localSiderealHours);

// Great-circle angle in degrees between two positions (RA in hours, Dec in degrees).
double separationDegrees(double raHours1, double decDegrees1, double raHours2, double decDegrees2);

}  // namespace tolvane::cli
