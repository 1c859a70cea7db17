/*
 * Finds what a command is for by the first table head that its text begins with. commandMeaning
 * walks CommandHeads from the top and returns a copy of the matching entry's meaning, and
 * sendWriteOnly uses its leavesStatus to decide if the last status may be out of date. Text that
 * matches no entry gets the default meaning, which counts as changing the status.
 */
#include "protocol/command_heads.h"

#include <cstring>

namespace tolvane {
namespace {

// Entries that give two values leave leavesStatus at its default of false; only the manual-move
// heads at the table's end set it.
struct CommandHead {
    const char* head;  // matches every head it begins
    CommandMeaning meaning;
};

// Every head the controller sends. The layers test reads the heads' letters
// from this table: keep one entry a line, each opening with {":.
// Longer heads before the shorter ones they begin with.
constexpr CommandHead CommandHeads[] = {
    {":MountInfo", {CommandStep::ModelQuery, false}},
    {":FW", {CommandStep::FirmwareQuery, false}},
    {":GLS", {CommandStep::StatusQuery, false}},
    {":GEP", {CommandStep::PositionQuery, false}},
    {":GUT", {CommandStep::TimeZoneQuery, false}},
    {":GMT", {CommandStep::MeridianTreatmentQuery, false}},
    {":GAL", {CommandStep::AltitudeLimitQuery, false}},
    {":GPC", {CommandStep::ParkPositionQuery, false}},
    {":SRA", {CommandStep::TargetRa, false}},
    {":Sd", {CommandStep::TargetDec, false}},
    {":MS1", {CommandStep::Slew, true}},
    {":MSH", {CommandStep::ZeroSearch, true}},
    {":MSS", {CommandStep::FlatsSlew, true}},
    {":MH", {CommandStep::ZeroSlew, true}},
    {":Sa", {CommandStep::FlatsAltitude, false}},
    {":Sz", {CommandStep::FlatsAzimuth, false}},
    {":CM", {CommandStep::Sync, false}},
    {":Q", {CommandStep::Stop, false}},
    {":MP1", {CommandStep::Park, false}},
    {":MP0", {CommandStep::Unpark, false}},
    {":SPA", {CommandStep::ParkAzimuth, false}},
    {":SPH", {CommandStep::ParkAltitude, false}},
    {":ST0", {CommandStep::TrackingStop, false}},
    {":ST1", {CommandStep::TrackingStart, true}},
    {":RT", {CommandStep::TrackingRate, false}},
    {":RR", {CommandStep::CustomTrackingRate, false}},
    {":SLA", {CommandStep::SiteLatitude, false}},
    {":SLO", {CommandStep::SiteLongitude, false}},
    {":SDS", {CommandStep::DaylightSaving, false}},
    {":SG", {CommandStep::UtcOffset, false}},
    {":SUT", {CommandStep::DateTime, false}},
    {":SAL", {CommandStep::AltitudeLimit, false}},
    {":SMT", {CommandStep::MeridianTreatment, false}},
    {":SR", {CommandStep::JogSpeed, false, true}},
    {":mn", {CommandStep::Jog, true, true}},
    {":ms", {CommandStep::Jog, true, true}},
    {":me", {CommandStep::Jog, true, true}},
    {":mw", {CommandStep::Jog, true, true}},
    {":qD", {CommandStep::JogEnd, false, true}},
    {":qR", {CommandStep::JogEnd, false, true}},
};

}  // namespace

// The first match wins, so ":SRA" has to stay above ":SR". Were they swapped, a target RA command
// would be taken for a jog speed and would no longer mark the status as out of date. ":RT3#"
// matches ":RT", as whatever follows the head is ignored.
CommandMeaning commandMeaning(const char* text) {
    // Null must be caught before strncmp reads it; "" needs no check, since it begins with none of
    // the heads.
    if (text == nullptr) return {};
    for (const CommandHead& entry : CommandHeads)
        if (std::strncmp(text, entry.head, std::strlen(entry.head)) == 0) return entry.meaning;
    return {};
}

}  // namespace tolvane
