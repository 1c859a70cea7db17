#pragma once
// The mount's replies decoded by character position, from the reply text alone.
// Each decoder takes the reply as the exchange hands it over (its closing '#'
// removed) and answers nothing unless every numeric field has the characters its
// format allows and a value in its range: garbage, or a late reply of another
// command, is never read as the mount's state.
#include <optional>
#include <string>
#include <string_view>

namespace tolvane {

// The length of each reply as its decoder takes it; on the wire a reply has
// its closing '#' more (the model code aside, which has none).
inline constexpr int StatusReplyLength = 23;
inline constexpr int PositionReplyLength = 20;
inline constexpr int MeridianReplyLength = 3;
inline constexpr int AltitudeLimitReplyLength = 3;
inline constexpr int ParkPositionReplyLength = 17;
inline constexpr int TimeZoneReplyLength = 18;
inline constexpr int FirmwareReplyLength = 12;
inline constexpr int ModelCodeLength = 4;
// What the exchange reads for a reply that ends in '#'.
constexpr int withClosingMark(int length) { return length + 1; }

// ":GLS#": the site, GPS, system state, tracking rate and time source.
struct StatusReply {
    double longitudeDegrees;  // the mount's sign: east positive
    double latitudeDegrees;
    int gpsState;
    int systemState;
    int trackingRateCode;
    int timeSource;
};

// ":GEP#": where the mount points and on which side of the pier.
struct PositionReply {
    double raHours;
    double decDegrees;
    int pierSide;
};

// ":GMT#": stop (0) or flip (1), and the degrees past the meridian.
struct MeridianReply {
    int treatment;
    int degreesPastMeridian;
};

// ":GPC#": the stored park position.
struct ParkPositionReply {
    double azimuthHours;
    double altitudeDegrees;
};

// ":GUT#": the UTC offset text (sign and three digits) and daylight saving.
struct TimeZoneReply {
    std::string utcOffset;
    bool daylightSaving;
};

std::optional<StatusReply> decodeStatus(std::string_view reply);
std::optional<PositionReply> decodePosition(std::string_view reply);
std::optional<MeridianReply> decodeMeridianTreatment(std::string_view reply);
std::optional<int> decodeAltitudeLimit(std::string_view reply);  // degrees
std::optional<ParkPositionReply> decodeParkPosition(std::string_view reply);
std::optional<TimeZoneReply> decodeTimeZone(std::string_view reply);
// ":MountInfo#": four printable characters other than '#' (the reply has no
// closing '#'); a code not in the model table is still a mount.
std::optional<std::string> decodeModelCode(std::string_view reply);

}  // namespace tolvane
