#pragma once
// RA and Dec as a person reads them, and the angle between two sky positions.
#include <string>

namespace tolvane::cli {

// "05h35m17.0s", in the form the goto command reads back.
std::string rightAscensionText(double hours);
// "-05d23m28s".
std::string declinationText(double degrees);

// Great-circle angle in degrees between two positions (RA in hours, Dec in degrees).
double separationDegrees(double raHours1, double decDegrees1, double raHours2, double decDegrees2);

}  // namespace tolvane::cli
