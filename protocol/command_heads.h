#pragma once
// What each command the controller sends is for, known by its head: the ':'
// and the letters, with the selector digit of the heads that have one.
namespace tolvane {

enum class CommandStep {
    Unknown,
    ModelQuery,
    FirmwareQuery,
    StatusQuery,
    PositionQuery,
    TimeZoneQuery,
    MeridianTreatmentQuery,
    AltitudeLimitQuery,
    ParkPositionQuery,
    TargetRa,
    TargetDec,
    Slew,
    ZeroSearch,
    FlatsSlew,
    ZeroSlew,
    FlatsAltitude,
    FlatsAzimuth,
    Sync,
    Stop,
    Park,
    Unpark,
    ParkAzimuth,
    ParkAltitude,
    TrackingStop,
    TrackingStart,
    TrackingRate,
    CustomTrackingRate,
    SiteLatitude,
    SiteLongitude,
    DaylightSaving,
    UtcOffset,
    DateTime,
    AltitudeLimit,
    MeridianTreatment,
    JogSpeed,
    Jog,
    JogEnd,
};

struct CommandMeaning {
    CommandStep step = CommandStep::Unknown;
    // A parked mount refuses it for being parked.
    bool refusedWhileParked = false;
    // What the status reports (site, clock source, system state, rate) stays as
    // it was: a manual move's speed, start or stop, a guide pulse's too.
    bool leavesStatus = false;
};

// The meaning of the head that text begins with (a head, or a whole command);
// Unknown for a head the controller does not send, for "" and for nullptr.
CommandMeaning commandMeaning(const char* text);

}  // namespace tolvane
