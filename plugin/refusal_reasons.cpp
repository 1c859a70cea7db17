/*
 * Turns a failed step into one sentence for people. refusalReason first settles the codes that
 * need no step name, then chooses a sentence by the kind of failure. The command's name comes from
 * a table searched by the beginning of the command, and failures of no exchange kind are worded
 * from their code alone. The tables are constant, so calls share no changing state and their order
 * does not matter.
 */
#include "plugin/refusal_reasons.h"

#include <cstring>

#include "dialog/slew_verdict.h"
#include "tolvane/x2/result_codes.h"

namespace tolvane {
namespace {

struct StepName {
    const char* head;  // matches every head it begins
    const char* name;
    bool parkRefuses;  // a parked mount refuses it for being parked
};

// Longer heads before the shorter ones they begin with.
constexpr StepName StepNames[] = {
    {":MountInfo", "the model query", false},
    {":FW", "the firmware query", false},
    {":GLS", "the status query", false},
    {":GEP", "the position query", false},
    {":GUT", "the time zone query", false},
    {":GMT", "the meridian treatment query", false},
    {":GAL", "the altitude limit query", false},
    {":GPC", "the park position query", false},
    {":SRA", "the target's right ascension", false},
    {":Sd", "the target's declination", false},
    {":MS1", "the slew", true},
    {":MSH", "the zero position search", true},
    {":MSS", "the slew to the flats position", true},
    {":MH", "the slew to the zero position", true},
    {":Sa", "the flats position's altitude", false},
    {":Sz", "the flats position's azimuth", false},
    {":CM", "the sync", false},
    {":Q", "the stop", false},
    {":MP1", "the park", false},
    {":MP0", "the unpark", false},
    {":SPA", "the park position's azimuth", false},
    {":SPH", "the park position's altitude", false},
    {":ST0", "the tracking stop", false},
    {":ST1", "the tracking start", true},
    {":RT", "the tracking rate", false},
    {":RR", "the custom tracking rate", false},
    {":SLA", "the site's latitude", false},
    {":SLO", "the site's longitude", false},
    {":SDS", "the daylight-saving flag", false},
    {":SG", "the UTC offset", false},
    {":SUT", "the date and time", false},
    {":SAL", "the altitude limit", false},
    {":SMT", "the meridian treatment", false},
    {":SR", "the jog speed", false},
    {":m", "the jog", true},
    {":q", "the end of the jog", false},
};

// The first entry whose head begins the given text wins, so table order decides: ":SRA" must be
// met before ":SR", or a refused right ascension would be reported as the jog speed. Case counts,
// which keeps ":Q" (the stop) apart from ":q" (the end of the jog). The head must not be null; an
// empty one matches nothing, because no table head is empty.
const StepName* stepEntry(const char* head) {
    for (const StepName& entry : StepNames)
        if (std::strncmp(head, entry.head, std::strlen(entry.head)) == 0) return &entry;
    return nullptr;
}

// Shared by the mount's own refusal at the park and the plug-in's MountParked code, so both read
// the same.
constexpr char ParkedReason[] = "the mount is parked: unpark first";
constexpr char SlewRejectedReason[] =
    "the mount rejected the slew: the target may be below its altitude limit or past its "
    "limits";
// The speeds are spelled out here, so a change to the speeds tried at link needs a change to this
// text too.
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

// A code outside the table still yields a sentence, with its number in it: 77 would give "the
// command failed with code 77".
std::string ownRefusal(int code) {
    for (const OwnRefusal& entry : OwnRefusals)
        if (entry.code == code) return entry.reason;
    return "the command failed with code " + std::to_string(code);
}

}  // namespace

// Never returns null. The texts are string literals, so the caller may keep the pointer and must
// not free it.
const char* stepName(const char* commandHead) {
    if (commandHead == nullptr || commandHead[0] == '\0') return "";
    const StepName* entry = stepEntry(commandHead);
    return entry != nullptr ? entry->name : "the command";
}

// Success and an unanswered link are settled from the code before the kind is looked at, so they
// read the same whatever kind or head the step carries.
std::string refusalReason(const FailedStep& step, bool whileParked) {
    if (step.code == result::Ok) return "";
    if (step.code == result::MountNotResponding) return NoMountReason;
    const StepName* entry = stepEntry(step.commandHead);
    // stepName gives "" for an empty head, which would leave a gap in "the mount refused ", so the
    // general name stands in for it.
    const std::string name =
        step.commandHead[0] != '\0' ? stepName(step.commandHead) : "the command";
    switch (step.kind) {
    case failure_kind::Refused:
        // Tested before SlewRejected, so a slew refused at the park is blamed on the park and not
        // on the target's altitude. A refused ":SRA" has parkRefuses false and keeps the general
        // sentence even while parked.
        if (whileParked && entry != nullptr && entry->parkRefuses) return ParkedReason;
        if (step.code == result::SlewRejected) return SlewRejectedReason;
        return "the mount refused " + name;
    case failure_kind::Silent:
        return "the mount did not answer " + name + " in time";
    case failure_kind::Garbled:
        return "the mount's answer to " + name + " was garbled (line noise, or a late reply)";
    case failure_kind::LineGone:
        // openPort records its failure with an empty head, since no command was under way; that
        // case names the port instead of a command.
        if (entry == nullptr && step.commandHead[0] == '\0')
            return "the serial port failed (error " + std::to_string(step.code) + ")";
        return "the serial line failed during " + name + " (error " + std::to_string(step.code) +
               ")";
    default:
        return ownRefusal(step.code);
    }
}

}  // namespace tolvane
