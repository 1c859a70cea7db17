/*
 * Turns the record of a failed step into a sentence for people. The command head is looked up for
 * its meaning, the meaning's step gives a noun phrase, and the kind of failure picks the sentence
 * around that phrase. Failures of other kinds are worded from their result code through a small
 * table, with the bare number as the last resort.
 */
#include "plugin/refusal_reasons.h"

#include "dialog/slew_verdict.h"
#include "protocol/command_heads.h"
#include "tolvane/x2/result_codes.h"

namespace tolvane {
namespace {

// Each step in words.
const char* stepWords(CommandStep step) {
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // out a new step. The phrases begin in lower case and have no period because they are set into
    // the middle of sentences, as in "the mount refused the slew".
    switch (step) {
    case CommandStep::Unknown:
        return "the command";
    case CommandStep::ModelQuery:
        return "the model query";
    case CommandStep::FirmwareQuery:
        return "the firmware query";
    case CommandStep::StatusQuery:
        return "the status query";
    case CommandStep::PositionQuery:
        return "the position query";
    case CommandStep::TimeZoneQuery:
        return "the time zone query";
    case CommandStep::MeridianTreatmentQuery:
        return "the meridian treatment query";
    case CommandStep::AltitudeLimitQuery:
        return "the altitude limit query";
    case CommandStep::ParkPositionQuery:
        return "the park position query";
    case CommandStep::TargetRa:
        return "the target's right ascension";
    case CommandStep::TargetDec:
        return "the target's declination";
    case CommandStep::Slew:
        return "the slew";
    case CommandStep::ZeroSearch:
        return "the zero position search";
    case CommandStep::FlatsSlew:
        return "the slew to the flats position";
    case CommandStep::ZeroSlew:
        return "the slew to the zero position";
    case CommandStep::FlatsAltitude:
        return "the flats position's altitude";
    case CommandStep::FlatsAzimuth:
        return "the flats position's azimuth";
    case CommandStep::Sync:
        return "the sync";
    case CommandStep::Stop:
        return "the stop";
    case CommandStep::Park:
        return "the park";
    case CommandStep::Unpark:
        return "the unpark";
    case CommandStep::ParkAzimuth:
        return "the park position's azimuth";
    case CommandStep::ParkAltitude:
        return "the park position's altitude";
    case CommandStep::TrackingStop:
        return "the tracking stop";
    case CommandStep::TrackingStart:
        return "the tracking start";
    case CommandStep::TrackingRate:
        return "the tracking rate";
    case CommandStep::CustomTrackingRate:
        return "the custom tracking rate";
    case CommandStep::SiteLatitude:
        return "the site's latitude";
    case CommandStep::SiteLongitude:
        return "the site's longitude";
    case CommandStep::DaylightSaving:
        return "the daylight-saving flag";
    case CommandStep::UtcOffset:
        return "the UTC offset";
    case CommandStep::DateTime:
        return "the date and time";
    case CommandStep::AltitudeLimit:
        return "the altitude limit";
    case CommandStep::MeridianTreatment:
        return "the meridian treatment";
    case CommandStep::JogSpeed:
        return "the jog speed";
    case CommandStep::Jog:
        return "the jog";
    case CommandStep::JogEnd:
        return "the end of the jog";
    }
    // Reached only by a value that matches no case; it reads the same as Unknown.
    return "the command";
}

// Used both for a refusal by the mount while parked and for the plug-in's own MountParked code, so
// people read the same advice either way.
constexpr char ParkedReason[] = "the mount is parked: unpark first";
constexpr char SlewRejectedReason[] =
    "the mount rejected the slew: the target may be below its altitude limit or past its "
    "limits";
// The speeds are plain text here, so a change to the speeds tried when linking must be made in
// this sentence too.
constexpr char NoMountReason[] = "no mount answered at 115200 or 9600 baud";

struct OwnRefusal {
    int code;
    const char* reason;
};

// Refusals the plug-in makes itself, before asking the mount.
constexpr OwnRefusal OwnRefusals[] = {
    {result::Refused, "the value cannot be sent to the mount"},
    {result::CommandFailed, "the command failed"},
    {result::DialogFailed, "the dialog could not be shown"},
    {result::LocationNotSet, dialog::SiteNotSet},
    {result::NotLinked, "the mount is not connected"},
    {result::MountSlewing, "the mount is slewing"},
    {result::MountParked, ParkedReason},
    {result::OtherAxisAtAnotherSpeed,
     "the other axis moves at another speed, and the mount has one speed for both"},
};

// The first matching entry wins. A code without an entry still shows its number: if 999 had none,
// the text would be "the command failed with code 999".
std::string ownRefusal(int code) {
    for (const OwnRefusal& entry : OwnRefusals)
        if (entry.code == code) return entry.reason;
    return "the command failed with code " + std::to_string(code);
}

}  // namespace

const char* stepName(const char* commandHead) {
    // Null is tested first because the second test reads the first character.
    if (commandHead == nullptr || commandHead[0] == '\0') return "";
    return stepWords(commandMeaning(commandHead).step);
}

std::string refusalReason(const FailedStep& step, bool whileParked) {
    // Success is settled before the head or the kind is looked at, so their contents do not matter
    // when the code is Ok.
    if (step.code == result::Ok) return "";
    // This reason concerns the whole attempt to link, so it comes before the lookup and names no
    // command.
    if (step.code == result::MountNotResponding) return NoMountReason;
    const CommandMeaning meaning = commandMeaning(step.commandHead);
    // stepName gives "" for an empty head, which would leave a hole in the sentences below; the
    // general phrase fills it.
    const std::string name =
        step.commandHead[0] != '\0' ? stepName(step.commandHead) : "the command";
    switch (step.kind) {
    case failure_kind::Refused:
        // Tested before SlewRejected, so a slew refused at the park advises unparking and does not
        // blame the target. Both conditions are needed: a command not marked refusedWhileParked
        // keeps its usual words even while parked.
        if (whileParked && meaning.refusedWhileParked) return ParkedReason;
        if (step.code == result::SlewRejected) return SlewRejectedReason;
        return "the mount refused " + name;
    case failure_kind::Silent:
        return "the mount did not answer " + name + " in time";
    case failure_kind::Garbled:
        return "the mount's answer to " + name + " was garbled (line noise, or a late reply)";
    case failure_kind::LineGone:
        // Without a head there is no command to name. Code 5 then reads "the serial port failed
        // (error 5)"; with the head ":SLO" it reads "the serial line failed during the site's
        // longitude (error 5)".
        if (step.commandHead[0] == '\0')
            return "the serial port failed (error " + std::to_string(step.code) + ")";
        return "the serial line failed during " + name + " (error " + std::to_string(step.code) +
               ")";
    default:
        // Any other kind is worded from the code alone; the command's name is not used.
        return ownRefusal(step.code);
    }
}

}  // namespace tolvane
