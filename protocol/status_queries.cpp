// The mount's status, position, meridian treatment and altitude limit, read by
// fixed character positions into the cached fields.
#include "protocol/mount_controller.h"
#include "protocol/reply_fields.h"
#include "protocol/status_codes.h"
#include "tolvane/x2/result_codes.h"
#include "protocol/wire_units.h"

namespace tolvane {
namespace {

constexpr double PositionCacheSeconds = 0.1;
constexpr double ParkRefreshSeconds = 2.0;
constexpr float SlewPollSeconds = 2.0f;

}  // namespace

int MountController::getStatus() {
    char reply[ReplyBufferSize] = {};
    const int exchanged = sendQuery(":GLS#", reply, 24);
    if (exchanged != result::Ok) return exchanged;

    longitude = static_cast<float>(wire::unitsToDegrees(reply::fieldAsDouble(reply, 0, 9)));
    latitude = static_cast<float>(
        wire::unitsToDegrees(reply::fieldAsDouble(reply, 9, 8) - wire::LatitudeOffsetUnits));
    gpsState = reply::fieldAsInt(reply, 17, 1);
    systemState = reply::fieldAsInt(reply, 18, 1);
    trackingRateCode = reply::fieldAsInt(reply, 19, 1);
    timeSource = reply::fieldAsInt(reply, 21, 1);
    parkedFlag = systemState == system_state::Parked;
    return result::Ok;
}

int MountController::getRaDec(double& ra, double& dec, bool force) {
    if (!force && positionCached &&
        static_cast<double>(positionWatch.elapsedSeconds()) < PositionCacheSeconds) {
        ra = cachedRa;
        dec = cachedDec;
        return result::Ok;
    }
    // Restarted even when the query fails, so a dead line is not asked again at once.
    positionWatch.restart();

    char reply[ReplyBufferSize] = {};
    const int exchanged = sendQuery(":GEP#", reply, 21);
    if (exchanged != result::Ok) return exchanged;

    dec = wire::unitsToDegrees(reply::fieldAsInt(reply, 0, 9));
    ra = wire::unitsToHours(reply::fieldAsInt(reply, 9, 9));
    cachedRa = static_cast<float>(ra);
    cachedDec = static_cast<float>(dec);
    positionCached = true;
    pierSide = reply::fieldAsInt(reply, 18, 1);
    return result::Ok;
}

int MountController::getMeridianTreatment(int& treatment, int& degreesPastMeridian) {
    char reply[ReplyBufferSize] = {};
    const int exchanged = sendQuery(":GMT#", reply, 4);
    if (exchanged != result::Ok) return exchanged;
    treatment = reply::fieldAsInt(reply, 0, 1);
    degreesPastMeridian = reply::fieldAsInt(reply, 1, 2);
    return result::Ok;
}

int MountController::getAltitudeLimit(int& limitDegrees) {
    char reply[ReplyBufferSize] = {};
    const int exchanged = sendQuery(":GAL#", reply, 4);
    if (exchanged != result::Ok) return exchanged;
    limitDegrees = reply::fieldAsInt(reply, 0, 3);
    return result::Ok;
}

int MountController::isLocationValid(bool& valid) const {
    // A coordinate of exactly 0 is a site that was never set; NaN fails every comparison.
    const bool siteSet = latitude != 0.0f && latitude >= -90.0f && latitude <= 90.0f &&
                         longitude != 0.0f && longitude >= -180.0f && longitude <= 180.0f;
    valid = siteSet || gpsState == gps_state::DataValid;
    return result::Ok;
}

int MountController::isParked(bool& parked) {
    parked = false;
    if (static_cast<double>(parkWatch.elapsedSeconds()) > ParkRefreshSeconds) {
        // Restarted first: a failed refresh is not retried for another 2 seconds.
        parkWatch.restart();
        const int refreshed = getStatus();
        if (refreshed != result::Ok) return refreshed;
    }
    parked = parkedFlag;
    return result::Ok;
}

int MountController::isSlewDone(bool& complete) {
    int refreshed = result::Ok;
    if (slewWatch.elapsedSeconds() > SlewPollSeconds) {
        slewWatch.restart();
        refreshed = getStatus();
    }
    complete = !system_state::isSlewing(systemState);
    return refreshed;
}

}  // namespace tolvane
