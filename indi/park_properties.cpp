// Park and unpark, followed to their end; the park position is the one stored
// in the mount, shown in degrees by TELESCOPE_PARK_POSITION.
#include <chrono>

#include "host/sky_geometry.h"
#include "host/sky_time.h"
#include "indi/property_checks.h"
#include "indi/tolvane_telescope.h"
#include "tolvane/x2/result_codes.h"

namespace tolvane::indi {
namespace {

constexpr double DegreesPerHour = 15.0;
// After this long a park that neither slews nor has ended never started.
constexpr double ParkStartSeconds = 3.0;

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

bool TolvaneTelescope::Park() {
    if (!linkUsable("park")) return false;
    if (axisBusy_[0] || axisBusy_[1]) {
        LOG_ERROR("Park refused: a guide pulse or manual move is running; wait for it or abort");
        return false;
    }
    const int outcome = session_->park().beginPark();
    if (outcome != result::Ok) {
        LOGF_ERROR("Park failed: %s", refusalOf(outcome).c_str());
        return false;
    }
    slewStartedHere_ = true;
    gotoFailed_ = false;
    parkStarted_ = std::chrono::steady_clock::now();
    TrackState = SCOPE_PARKING;
    LOG_INFO("Parking");
    return true;
}

bool TolvaneTelescope::UnPark() {
    if (!linkUsable("unpark")) return false;
    const int outcome = session_->unpark().beginUnpark();
    if (outcome != result::Ok) {
        LOGF_ERROR("Unpark failed: %s", refusalOf(outcome).c_str());
        return false;
    }
    unparking_ = true;
    followPark();
    return true;
}

void TolvaneTelescope::followPark() {
    bool complete = false;
    const int outcome = unparking_ ? session_->unpark().queryUnparkDone(complete)
                                   : session_->park().queryParkDone(complete);
    if (outcome != result::Ok) {
        LOGF_WARN("The park state could not be read: %s", session_->lastRefusal().c_str());
        return;
    }
    if (unparking_) {
        if (!complete) return;
        session_->unpark().finishUnpark();
        unparking_ = false;
        SetParked(false);
        return;
    }
    if (complete) {
        session_->park().finishPark();
        slewStartedHere_ = false;
        SetParked(true);
        return;
    }
    const double elapsed = secondsSince(parkStarted_);
    bool still = false;
    const bool neverStarted = elapsed > ParkStartSeconds &&
                              session_->slew().querySlewDone(still) == result::Ok && still;
    if (!neverStarted && elapsed <= ParkTimeLimitSeconds) return;
    if (!neverStarted) session_->guiding().stopAllMotion();
    slewStartedHere_ = false;
    TrackState = SCOPE_IDLE;
    IUResetSwitch(&ParkSP);
    ParkSP.s = IPS_ALERT;
    if (neverStarted) {
        IDSetSwitch(&ParkSP, "The mount took the park command but does not park");
    } else {
        IDSetSwitch(&ParkSP, "The park did not end within %d minutes: stopped",
                    ParkTimeLimitSeconds / 60);
    }
}

// The position the mount holds, as the park properties show it.
void TolvaneTelescope::readParkPosition() {
    double azimuthHours = 0.0;
    double altitude = 0.0;
    if (session_->features().reportParkPosition(azimuthHours, altitude) != result::Ok) return;
    SetAxis1Park(azimuthHours * DegreesPerHour);
    SetAxis2Park(altitude);
    ParkPositionN[AXIS_AZ].value = azimuthHours * DegreesPerHour;
    ParkPositionN[AXIS_ALT].value = altitude;
    ParkPositionNP.s = IPS_OK;
    IDSetNumber(&ParkPositionNP, nullptr);
}

bool TolvaneTelescope::SetParkPosition(double azimuth, double altitude) {
    if (!linkUsable("set the park position")) return false;
    if (azimuth < 0 || azimuth >= 360 || altitude < 0 || altitude > 90) {
        LOG_ERROR(
            "The mount takes park positions of azimuth 0 to 360 and altitude 0 to 90 degrees");
        return false;
    }
    const int stored = session_->features().storeParkPosition(azimuth / DegreesPerHour, altitude);
    if (stored != result::Ok) {
        LOGF_ERROR("The park position was not stored: %s", refusalOf(stored).c_str());
        return false;
    }
    LOGF_INFO("The mount parks at azimuth %.4f, altitude %.4f degrees", azimuth, altitude);
    return true;
}

// Where the mount points now, as azimuth (north 0, east 90) and altitude.
bool TolvaneTelescope::SetCurrentPark() {
    // INDI's longitude runs 0 to 360 east.
    const double sidereal =
        host::localSiderealHours(std::chrono::system_clock::now(), m_Location.longitude);
    const host::Horizontal where =
        host::horizontalOf(host::hourAngleHours(sidereal, EqN[AXIS_RA].value), EqN[AXIS_DE].value,
                           m_Location.latitude);
    const double azimuth = where.azimuthDegrees;
    if (!SetParkPosition(azimuth, where.altitudeDegrees)) return false;
    SetAxis1Park(azimuth);
    SetAxis2Park(where.altitudeDegrees);
    ParkPositionN[AXIS_AZ].value = azimuth;
    ParkPositionN[AXIS_ALT].value = where.altitudeDegrees;
    IDSetNumber(&ParkPositionNP, nullptr);
    return true;
}

// PARK_DEFAULT is not offered: the mount knows no default position.
bool TolvaneTelescope::SetDefaultPark() {
    LOG_ERROR("The mount has no default park position; set one with TELESCOPE_PARK_POSITION");
    return false;
}

}  // namespace tolvane::indi
