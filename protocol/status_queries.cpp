// The mount's status, position, meridian treatment and altitude limit, decoded
// into the cached fields; a reply that does not decode leaves them as they were.
#include <optional>

#include "protocol/mount_controller.h"
#include "protocol/reply_decoding.h"
#include "protocol/status_codes.h"
#include "tolvane/x2/result_codes.h"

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
    const std::optional<StatusReply> status = decodeStatus(reply);
    if (!status) return result::ReplyGarbled;

    longitude = static_cast<float>(status->longitudeDegrees);
    latitude = static_cast<float>(status->latitudeDegrees);
    gpsState = status->gpsState;
    systemState = status->systemState;
    trackingRateCode = status->trackingRateCode;
    timeSource = status->timeSource;
    parkedFlag = systemState == system_state::Parked;
    statusWatch.restart();
    statusRead = true;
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
    const std::optional<PositionReply> position = decodePosition(reply);
    if (!position) return result::ReplyGarbled;

    dec = position->decDegrees;
    ra = position->raHours;
    cachedRa = static_cast<float>(ra);
    cachedDec = static_cast<float>(dec);
    positionCached = true;
    pierSide = position->pierSide;
    return result::Ok;
}

int MountController::getMeridianTreatment(int& treatment, int& degreesPastMeridian) {
    char reply[ReplyBufferSize] = {};
    const int exchanged = sendQuery(":GMT#", reply, 4);
    if (exchanged != result::Ok) return exchanged;
    const std::optional<MeridianReply> meridian = decodeMeridianTreatment(reply);
    if (!meridian) return result::ReplyGarbled;
    treatment = meridian->treatment;
    degreesPastMeridian = meridian->degreesPastMeridian;
    return result::Ok;
}

int MountController::getAltitudeLimit(int& limitDegrees) {
    char reply[ReplyBufferSize] = {};
    const int exchanged = sendQuery(":GAL#", reply, 4);
    if (exchanged != result::Ok) return exchanged;
    const std::optional<int> limit = decodeAltitudeLimit(reply);
    if (!limit) return result::ReplyGarbled;
    limitDegrees = *limit;
    return result::Ok;
}

int MountController::isLocationValid(bool& valid) const {
    // Latitude and longitude both exactly 0 is the mount before any site was given;
    // either alone is a real place (the prime meridian, the equator). NaN fails every comparison.
    const bool neverSet = latitude == 0.0f && longitude == 0.0f;
    const bool siteSet = !neverSet && latitude >= -90.0f && latitude <= 90.0f &&
                         longitude >= -180.0f && longitude <= 180.0f;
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
