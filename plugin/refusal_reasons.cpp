#include "plugin/refusal_reasons.h"

#include "tolvane/x2/extension_capabilities.h"
#include "tolvane/x2/result_codes.h"

namespace tolvane {
namespace {

struct RefusalReason {
    int code;
    const char* reason;
};

constexpr RefusalReason RefusalReasons[] = {
    {result::Ok, ""},
    {result::Refused, "the mount refused the command, or the value cannot be sent"},
    {result::ReplyTooShort, "the mount did not reply in time"},
    {result::ReplyGarbled, "the mount's reply was garbled"},
    {result::MountNotResponding, "the mount does not respond at 115200 or 9600 baud"},
    {result::CommandFailed, "the command failed"},
    {result::DialogFailed, "the dialog could not be shown"},
    {result::LocationNotSet, "the mount's site is not set"},
    {result::NotLinked, "the mount is not connected"},
    {result::SlewRejected, "the mount refused the slew: the target is below the altitude limit"},
    {result::MountSlewing, "the mount is slewing"},
    {result::MountParked, "the mount is parked: unpark first"},
    {result::OtherAxisAtAnotherSpeed,
     "the other axis moves at another speed, and the mount has one speed for both"},
};

}  // namespace

const char* refusalReason(int code, bool whileParked) {
    if (code == result::SlewRejected && whileParked) return "the mount is parked: unpark first";
    for (const RefusalReason& entry : RefusalReasons)
        if (entry.code == code) return entry.reason;
    return "the serial port failed";
}

}  // namespace tolvane
