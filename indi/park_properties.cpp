// Park and unpark, followed to their end; the park position is the one stored
// in the mount, shown in degrees by TELESCOPE_PARK_POSITION.
#include <libnova/julian_day.h>
#include <libnova/transform.h>

#include "indi/tolvane_telescope.h"
#include "tolvane/x2/result_codes.h"

namespace tolvane::indi {
namespace {

// The plug-in counts azimuth in hours, 24 to the circle, and INDI in degrees: 6 h is 90 degrees.
// libnova's right ascension needs the same factor.
constexpr double DegreesPerHour = 15.0;

}  // namespace

// True means the park has started, not that the mount is parked. showMotionEnds calls
// SetParked(true) when a poll reports the end.
bool TolvaneTelescope::Park() {
    if (!linkUsable("park")) return false;
    const int outcome = mount_->startPark();
    if (outcome != result::Ok) {
        LOGF_ERROR("Park failed: %s", refusalOf(outcome).c_str());
        return false;
    }
    gotoFailed_ = false;
    // Abort reads this state to know that a park was cut short, and noticeSlewStartedElsewhere to
    // leave the motion alone.
    TrackState = SCOPE_PARKING;
    LOG_INFO("Parking");
    return true;
}

bool TolvaneTelescope::UnPark() {
    if (!linkUsable("unpark")) return false;
    const int outcome = mount_->startUnpark();
    if (outcome != result::Ok) {
        LOGF_ERROR("Unpark failed: %s", refusalOf(outcome).c_str());
        return false;
    }
    // Not parked after all: nothing was sent.
    if (!mount_->ledger().unpark) SetParked(false);
    return true;
}

// Turns the endings found by one poll into INDI states. A goto of this driver is passed to endSlew
// as ours, so its distance from the target is checked; a search or a slew from elsewhere has no
// target to compare.
void TolvaneTelescope::showMotionEnds(const host::MountSnapshot& mount) {
    const host::MotionEnds& ended = mount.ended;
    if (ended.slew) endSlew(true, mount);
    if (ended.elsewhere || ended.search) endSlew(false, mount);
    if (ended.park) SetParked(true);
    if (ended.unpark) SetParked(false);
    if (ended.parkNeverStarted || ended.parkTimedOut) {
        TrackState = SCOPE_IDLE;
        // Neither Park nor Unpark stays on: the park failed, and the Alert says so.
        IUResetSwitch(&ParkSP);
        ParkSP.s = IPS_ALERT;
        if (ended.parkNeverStarted)
            IDSetSwitch(&ParkSP, "The mount took the park command but does not park");
        else
            IDSetSwitch(&ParkSP, "The park did not end within %d minutes: stopped",
                        static_cast<int>(host::MountHost::ParkTimeLimit.count() / 60));
    }
}

// The position the mount holds, as the park properties show it.
void TolvaneTelescope::readParkPosition() {
    double azimuthHours = 0.0;
    double altitude = 0.0;
    // If the report fails, the position on show stays untouched.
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
    // Azimuth 360 is refused, being the same direction as 0, while altitude 90 is accepted. A
    // position below the horizon is refused.
    if (azimuth < 0 || azimuth >= 360 || altitude < 0 || altitude > 90) {
        LOG_ERROR(
            "The mount takes park positions of azimuth 0 to 360 and altitude 0 to 90 degrees");
        return false;
    }
    // Degrees go back to hours here: azimuth 90 is stored as 6 h.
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
    // Uses the position last shown by the poll, not a fresh reading. Right ascension is in hours
    // there; libnova wants degrees.
    ln_equ_posn equatorial{EqN[AXIS_RA].value * DegreesPerHour, EqN[AXIS_DE].value};
    const double longitude = m_Location.longitude;
    // INDI's longitude runs from 0 to 360 eastward, libnova's is negative in the west: 350 becomes
    // -10.
    ln_lnlat_posn site{longitude > 180 ? longitude - 360 : longitude, m_Location.latitude};
    ln_hrz_posn horizontal{};
    // Due east comes back as azimuth 270; adding 180 gives 450, and the remainder by 360 is INDI's
    // 90.
    ln_get_hrz_from_equ(&equatorial, &site, ln_get_julian_from_sys(), &horizontal);
    // libnova counts azimuth from the south.
    const double azimuth = std::fmod(horizontal.az + 180.0, 360.0);
    // The mount must accept the position first; otherwise the park properties would show one it
    // does not hold.
    if (!SetParkPosition(azimuth, horizontal.alt)) return false;
    SetAxis1Park(azimuth);
    SetAxis2Park(horizontal.alt);
    ParkPositionN[AXIS_AZ].value = azimuth;
    ParkPositionN[AXIS_ALT].value = horizontal.alt;
    IDSetNumber(&ParkPositionNP, nullptr);
    return true;
}

// PARK_DEFAULT is not offered: the mount knows no default position.
bool TolvaneTelescope::SetDefaultPark() {
    LOG_ERROR("The mount has no default park position; set one with TELESCOPE_PARK_POSITION");
    return false;
}

}  // namespace tolvane::indi
