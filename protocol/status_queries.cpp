// The mount's status, position, meridian treatment and altitude limit, decoded
// into the cached fields; a reply that does not decode leaves them as they were.
#include <algorithm>
#include <cmath>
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
// Two position reads this close apart: the mount stands still (sidereal drift
// between reads a second apart stays below it).
constexpr double StillDegrees = 30.0 / 3600.0;
// A goto that stands still this close to its target has ended, or is about to.
constexpr double NearTargetDegrees = 0.5;
// A goto read this close to its target is there: the mount has arrived.
constexpr double OnTargetDegrees = 10.0 / 3600.0;

// The larger of the two axes' distances on the sky, in degrees.
double distanceDegrees(double raHours, double decDegrees, double otherRaHours,
                       double otherDecDegrees) {
    double raDegrees = std::fabs(raHours - otherRaHours) * 15.0;
    if (raDegrees > 180.0) raDegrees = 360.0 - raDegrees;
    const double decRadians = decDegrees * std::acos(-1.0) / 180.0;
    return std::max(raDegrees * std::cos(decRadians), std::fabs(decDegrees - otherDecDegrees));
}

}  // namespace

int MountController::getStatus() {
    char reply[ReplyBufferSize] = {};
    const int exchanged = sendQuery(":GLS#", reply, withClosingMark(StatusReplyLength));
    if (exchanged != result::Ok) return exchanged;
    const std::optional<StatusReply> status = decodeStatus(reply);
    if (!status) return undecodedReply();

    longitude = status->longitudeDegrees;
    latitude = status->latitudeDegrees;
    gpsState = status->gpsState;
    systemState = status->systemState;
    trackingRateCode = status->trackingRateCode;
    timeSource = status->timeSource;
    parkedFlag = systemState == system_state::Parked;
    followZeroSearch();
    statusWatch.restart();
    statusRead = true;
    commandSinceStatus = false;
    motionCommandSinceStatus = false;
    return result::Ok;
}

int MountController::refreshStatus(double maxAgeSeconds) {
    if (statusRead && !commandSinceStatus &&
        static_cast<double>(statusWatch.elapsedSeconds()) <= maxAgeSeconds)
        return result::Ok;
    return getStatus();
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
    const int exchanged = sendQuery(":GEP#", reply, withClosingMark(PositionReplyLength));
    if (exchanged != result::Ok) return exchanged;
    const std::optional<PositionReply> position = decodePosition(reply);
    if (!position) return undecodedReply();

    dec = position->decDegrees;
    ra = position->raHours;
    positionStill = positionCached && positionReadSinceSlewStart &&
                    distanceDegrees(ra, dec, cachedRa, cachedDec) <= StillDegrees;
    positionReadSinceSlewStart = true;
    cachedRa = ra;
    cachedDec = dec;
    positionCached = true;
    pierSide = position->pierSide;
    return result::Ok;
}

bool MountController::takeLinkReading(bool& unshown) {
    const bool serves =
        unshown && linkReadingWatch.elapsedSeconds() < LinkReadingSeconds;
    unshown = false;
    return serves;
}

int MountController::getMeridianTreatment(int& treatment, int& degreesPastMeridian) {
    if (takeLinkReading(linkReadings.meridianUnshown)) {
        treatment = linkReadings.treatment;
        degreesPastMeridian = linkReadings.degreesPastMeridian;
        return result::Ok;
    }
    char reply[ReplyBufferSize] = {};
    const int exchanged = sendQuery(":GMT#", reply, withClosingMark(MeridianReplyLength));
    if (exchanged != result::Ok) return exchanged;
    const std::optional<MeridianReply> meridian = decodeMeridianTreatment(reply);
    if (!meridian) return undecodedReply();
    meridianDegrees = meridian->degreesPastMeridian;
    treatment = meridian->treatment;
    degreesPastMeridian = meridian->degreesPastMeridian;
    return result::Ok;
}

int MountController::getAltitudeLimit(int& limitDegrees) {
    if (takeLinkReading(linkReadings.limitUnshown)) {
        limitDegrees = linkReadings.altitudeLimit;
        return result::Ok;
    }
    char reply[ReplyBufferSize] = {};
    const int exchanged = sendQuery(":GAL#", reply, withClosingMark(AltitudeLimitReplyLength));
    if (exchanged != result::Ok) return exchanged;
    const std::optional<int> limit = decodeAltitudeLimit(reply);
    if (!limit) return undecodedReply();
    limitDegrees = *limit;
    return result::Ok;
}

int MountController::isLocationValid(bool& valid) const {
    // Latitude and longitude both exactly 0 is the mount before any site was given;
    // either alone is a real place (the prime meridian, the equator). NaN fails every comparison.
    const bool neverSet = latitude == 0.0 && longitude == 0.0;
    const bool siteSet = !neverSet && latitude >= -90.0 && latitude <= 90.0 &&
                         longitude >= -180.0 && longitude <= 180.0;
    valid = siteSet || gpsState == gps_state::DataValid;
    return result::Ok;
}

int MountController::isParked(bool& parked) {
    parked = false;
    if (static_cast<double>(parkWatch.elapsedSeconds()) > ParkRefreshSeconds) {
        // Restarted first: a failed refresh is not retried for another 2 seconds.
        parkWatch.restart();
        const int refreshed = refreshStatus(ParkRefreshSeconds);
        if (refreshed != result::Ok) return refreshed;
    }
    parked = parkedFlag;
    return result::Ok;
}

int MountController::isSlewDone(bool& complete) {
    int refreshed = result::Ok;
    const bool windowOver = slewWatch.elapsedSeconds() > SlewPollSeconds;
    // The host's own position polls show the end: asked once, ahead of the window, as
    // soon as a read since the start sits on the target, or stands still near it.
    const double left = distanceDegrees(cachedRa, cachedDec, slewTargetRa, slewTargetDec);
    const bool endInSight =
        slewEndReadDue && positionReadSinceSlewStart && system_state::isSlewing(systemState) &&
        (left <= OnTargetDegrees || (positionStill && left <= NearTargetDegrees));
    if (windowOver || endInSight) {
        if (!windowOver) slewEndReadDue = false;
        slewWatch.restart();
        refreshed = getStatus();
    }
    complete = !system_state::isSlewing(systemState);
    return refreshed;
}

}  // namespace tolvane
