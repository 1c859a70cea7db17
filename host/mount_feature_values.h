#pragma once
// The values a person gives the mount's features (the park position, the altitude
// limit, the meridian treatment), read from text and checked before anything
// reaches the mount. Each reader answers "" and fills the value, or one sentence
// that repeats the typed text through shown (a caller's escaping, if any).
#include <string>
#include <string_view>

#include "host/shown_text.h"

namespace tolvane::host {

struct DegreeRange {
    int low;
    int high;
};

inline constexpr DegreeRange ParkAzimuthRange{0, 360};
inline constexpr DegreeRange ParkAltitudeRange{0, 90};
// Whole degrees, as the mount takes them.
inline constexpr DegreeRange AltitudeLimitRange{-89, 89};
inline constexpr DegreeRange PastMeridianRange{0, 89};

// By the plug-in's code: 0 stop at the limit, 1 flip there.
inline constexpr const char* MeridianTreatmentNames[] = {"stop", "flip"};

struct ParkPosition {
    double azimuthDegrees = 0.0;
    double altitudeDegrees = 0.0;
};

struct MeridianTreatment {
    int treatment = 0;
    int degreesPastMeridian = 0;
};

// "-89 to 89".
std::string rangeText(DegreeRange range);

std::string readParkPosition(std::string_view azimuth, std::string_view altitude,
                             ParkPosition& position, ShownText shown = plainText);
std::string readAltitudeLimit(std::string_view degrees, int& limit, ShownText shown = plainText);
std::string readMeridianTreatment(std::string_view treatment, std::string_view degrees,
                                  MeridianTreatment& meridian, ShownText shown = plainText);

}  // namespace tolvane::host
