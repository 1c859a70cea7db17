// Loading a target, slewing and syncing to it, and stopping the mount.
#include <cstdint>
#include <optional>

#include "protocol/command_text.h"
#include "protocol/mount_controller.h"
#include "protocol/one_character_reply.h"
#include "protocol/status_codes.h"
#include "tolvane/x2/result_codes.h"
#include "protocol/wire_units.h"

namespace tolvane {
namespace {

constexpr int RaDigits = 9;   // ":SRA%09d#": no sign
constexpr int DecDigits = 8;  // ":Sd%+09d#": sign and 8 digits

struct TargetUnits {
    std::int32_t ra;
    std::int32_t dec;
};

// The target in wire units, or nothing when either value is outside the sky
// (RA 0 to under 24 h, Dec -90 to +90) or would not print to its field.
std::optional<TargetUnits> targetUnits(double raHours, double decDegrees) {
    if (!raInSky(raHours) || !decInSky(decDegrees)) return std::nullopt;
    std::optional<std::int32_t> ra = wire::hoursToUnits(raHours);
    // Under 24 h may round up to the full circle, which is 0 h.
    if (ra && *ra == wire::CircleUnits) ra = 0;
    const std::optional<std::int32_t> dec = wire::degreesToUnits(decDegrees);
    if (!ra || !wire::fitsUnsignedField(*ra, RaDigits)) return std::nullopt;
    if (!dec || !wire::fitsSignedField(*dec, DecDigits)) return std::nullopt;
    return TargetUnits{*ra, *dec};
}

}  // namespace

int MountController::setTarget(double ra, double dec) {
    const std::optional<TargetUnits> target = targetUnits(ra, dec);
    if (!target) return result::Refused;

    CommandText command;
    if (!formatCommand(command, ":SRA%09d#", static_cast<int>(target->ra))) return result::Refused;
    const int raSent = sendForOneCharacter(*this, command.text);
    if (raSent != result::Ok) return raSent;
    if (!formatCommand(command, ":Sd%+09d#", static_cast<int>(target->dec))) return result::Refused;
    return sendForOneCharacter(*this, command.text);
}

int MountController::startSlew(double ra, double dec) {
    // Refused before the status refresh, so a bad target costs no traffic.
    if (!targetUnits(ra, dec)) return result::Refused;

    // A failed refresh leaves the cached site, which is checked instead.
    getStatus();
    bool siteValid = false;
    isLocationValid(siteValid);
    if (!siteValid) return result::LocationNotSet;

    const int targetSent = setTarget(ra, dec);
    if (targetSent != result::Ok) return targetSent;

    // The mount answers 0 when it will not slew there.
    const int slewSent = sendForOneCharacter(*this, ":MS1#", result::SlewRejected);
    if (slewSent != result::Ok) return slewSent;

    systemState = system_state::Slewing;
    slewWatch.restart();
    slewTargetRa = ra;
    slewTargetDec = dec;
    slewEndReadDue = true;
    positionStill = false;
    positionReadSinceSlewStart = false;
    return result::Ok;
}

int MountController::syncTo(double ra, double dec) {
    if (!connected) return result::Refused;
    const int targetSent = setTarget(ra, dec);
    if (targetSent != result::Ok) return targetSent;
    // Refused or not, the next position is the mount's, not one read before.
    positionCached = false;
    return sendForOneCharacter(*this, ":CM#");
}

// Every step is tried, whatever the one before did; the first failure is the result.
int MountController::abortSlew() {
    const int stopped = stopAllMotion();
    const int trackingOff = stopTracking();
    return stopped != result::Ok ? stopped : trackingOff;
}

}  // namespace tolvane
