// Parking and unparking, and the park position the mount keeps.
#include <cmath>
#include <cstdint>
#include <optional>

#include "protocol/command_text.h"
#include "protocol/mount_controller.h"
#include "protocol/one_character_reply.h"
#include "protocol/reply_decoding.h"
#include "protocol/wire_units.h"
#include "tolvane/x2/result_codes.h"

namespace tolvane {
namespace {

constexpr int ParkAzimuthDigits = 9;   // ":SPA%09d#"
constexpr int ParkAltitudeDigits = 8;  // ":SPH%08d#"

// An unsigned wire field from a value in 0..limit, converted by toUnits.
std::optional<std::int32_t> unsignedUnits(double value, double limit, int digits,
                                          std::optional<std::int32_t> (*toUnits)(double)) {
    if (!std::isfinite(value) || value < 0.0 || value > limit) return std::nullopt;
    const auto units = toUnits(value);
    if (!units || !wire::fitsUnsignedField(*units, digits)) return std::nullopt;
    return units;
}

}  // namespace

int MountController::parkMount() {
    const int parked = sendForOneCharacter(*this, ":MP1#");
    // A mount that will not park is CommandFailed, as the host hears it.
    return parked == result::Refused ? restated(parked, result::CommandFailed) : parked;
}

// A mount that was not parked may answer "0": the status tells whether it unparked.
int MountController::unparkMount() {
    char reply = '\0';
    return sendForAnyCharacter(*this, ":MP0#", reply);
}

int MountController::setParkPosition(double azimuthHours, double altitudeDegrees) {
    const auto azimuth = unsignedUnits(azimuthHours, 24.0, ParkAzimuthDigits, wire::hoursToUnits);
    const auto altitude =
        unsignedUnits(altitudeDegrees, 90.0, ParkAltitudeDigits, wire::degreesToUnits);
    if (!azimuth || !altitude) return result::Refused;
    CommandText azimuthCommand;
    CommandText altitudeCommand;
    formatCommand(azimuthCommand, ":SPA%09d#", static_cast<int>(*azimuth));
    formatCommand(altitudeCommand, ":SPH%08d#", static_cast<int>(*altitude));
    const int azimuthResult = sendForOneCharacter(*this, azimuthCommand.text);
    if (azimuthResult != result::Ok) return azimuthResult;
    return sendForOneCharacter(*this, altitudeCommand.text);
}

int MountController::getParkPosition(double& azimuthHours, double& altitudeDegrees) {
    char reply[ReplyBufferSize] = {};
    const int exchange = sendQuery(":GPC#", reply, withClosingMark(ParkPositionReplyLength));
    if (exchange != result::Ok) return exchange;
    const std::optional<ParkPositionReply> park = decodeParkPosition(reply);
    if (!park) return undecodedReply();
    altitudeDegrees = park->altitudeDegrees;
    azimuthHours = park->azimuthHours;
    return result::Ok;
}

}  // namespace tolvane
