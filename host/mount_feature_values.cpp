/*
 * Turns typed text into checked park, altitude limit and meridian values. Each public reader goes
 * through a range-checking helper and hands back an empty string on success, or a sentence naming
 * the refused input. The caller's value changes only when the whole input passes.
 */
#include "host/mount_feature_values.h"

#include "host/typed_number.h"

#include <cmath>
#include <iterator>

namespace tolvane::host {
namespace {

// The whole text as a finite number of degrees.
bool readDecimal(std::string_view text, double& number) {
    return readTypedNumber(text, number, Unit::Degrees) && std::isfinite(number);
}

std::string readDegrees(std::string_view text, const char* what, DegreeRange range,
                        double& degrees, ShownText shown) {
    // Both ends of the range are accepted. A number out of range, such as altitude 95, is already
    // in degrees when the refusal returns, so callers pass a scratch value.
    if (readDecimal(text, degrees) && degrees >= range.low && degrees <= range.high) return "";
    return std::string(what) + " " + shown(text) + " is not a number of degrees from " +
           rangeText(range);
}

std::string readWholeDegrees(std::string_view text, const char* what, DegreeRange range,
                             int& degrees, ShownText shown) {
    double number = 0.0;
    // The floor comparison refuses 45.5 instead of letting the cast cut it to 45, and the range
    // check keeps the cast within int.
    if (readDecimal(text, number) && number == std::floor(number) && number >= range.low &&
        number <= range.high) {
        degrees = static_cast<int>(number);
        return "";
    }
    return std::string(what) + " " + shown(text) + " is not a whole number of degrees from " +
           rangeText(range);
}

}  // namespace

std::string rangeText(DegreeRange range) {
    return std::to_string(range.low) + " to " + std::to_string(range.high);
}

std::string readParkPosition(std::string_view azimuth, std::string_view altitude,
                             ParkPosition& position, ShownText shown) {
    // Filled apart from position, so a good azimuth followed by a bad altitude leaves the caller's
    // old pair whole.
    ParkPosition read;
    std::string problem =
        readDegrees(azimuth, "azimuth", ParkAzimuthRange, read.azimuthDegrees, shown);
    if (problem.empty())
        problem = readDegrees(altitude, "altitude", ParkAltitudeRange, read.altitudeDegrees, shown);
    if (problem.empty()) position = read;
    return problem;
}

std::string readAltitudeLimit(std::string_view degrees, int& limit, ShownText shown) {
    return readWholeDegrees(degrees, "altitude limit", AltitudeLimitRange, limit, shown);
}

std::string readMeridianTreatment(std::string_view treatment, std::string_view degrees,
                                  MeridianTreatment& meridian, ShownText shown) {
    MeridianTreatment read;
    // Marks no match, since the default 0 is itself the code for stop.
    read.treatment = -1;
    // The index of the matching name is the code, so "flip" gives 1; the match is exact, and
    // "Flip" is refused.
    for (std::size_t code = 0; code < std::size(MeridianTreatmentNames); ++code)
        if (treatment == MeridianTreatmentNames[code]) read.treatment = static_cast<int>(code);
    if (read.treatment < 0)
        return "meridian takes stop or flip, not \"" + shown(treatment) + "\"";
    std::string problem = readWholeDegrees(degrees, "degrees past the meridian", PastMeridianRange,
                                           read.degreesPastMeridian, shown);
    if (problem.empty()) meridian = read;
    return problem;
}

}  // namespace tolvane::host
