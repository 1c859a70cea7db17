#pragma once
// Reading the RA and Dec a person types: decimal ("5.588 -5.391"), colon-separated
// ("05:35:17 -05:23:28"), blank-separated ("05 35 17") or with unit marks
// ("05h35m17s -05d23m28s", upper or lower case; "°" or "º" for degrees).
#include <string>
#include <string_view>

namespace tolvane::cli {

struct AngleArgument {
    double value = 0.0;   // hours for RA, degrees for Dec
    std::string problem;  // empty when the text was read; else one sentence
    bool ok() const { return problem.empty(); }
};

// RA in hours, 0 <= RA < 24.
AngleArgument readRightAscension(std::string_view text);
// Dec in degrees, -90 <= Dec <= +90.
AngleArgument readDeclination(std::string_view text);
// An hour angle in hours, west of the meridian positive, -24 <= HA < 24.
AngleArgument readHourAngle(std::string_view text);

}  // namespace tolvane::cli
