/*
 * Holds the shared checks that telescope members make before acting, and the step that turns
 * tracking on. Each check answers doneReply when the caller may go on and an error reply
 * otherwise, so callers test it with failed and pass the error along unchanged. The checks keep no
 * state: they judge their arguments or the session's current motion and snapshot.
 */
#include "alpaca/telescope_checks.h"

#include "tolvane/x2/motion_values.h"

namespace tolvane::alpaca {

MemberReply coordinatesProblem(double raHours, double decDegrees) {
    // RA is tested first, so when both coordinates are bad the client hears about RA alone.
    if (!raInSky(raHours))
        return errorReply(error_number::InvalidValue,
                          "RightAscension " + std::to_string(raHours) +
                              " is outside 0 to 24 hours (24 excluded)");
    if (!decInSky(decDegrees))
        return errorReply(error_number::InvalidValue,
                          "Declination " + std::to_string(decDegrees) +
                              " is outside -90 to +90 degrees");
    return doneReply();
}

MemberReply motionProblem(DeviceSession& session) {
    const MotionState motion = session.motion();
    // The snapshot may still say parked while an unpark is under way; that case passes here and
    // gets the slewing answer below, not the advice to unpark.
    if (motion.parking || (session.snapshot().parked && !motion.unparking))
        return errorReply(error_number::InvalidWhileParked, "the mount is parked: unpark first");
    if (motion.slewing || motion.unparking)
        return errorReply(error_number::InvalidOperation,
                          "the mount is slewing: wait for the end of the slew, or abort it");
    if (motion.axisMoving())
        return errorReply(error_number::InvalidOperation,
                          "the mount is moving by hand (MoveAxis): stop the move first");
    if (motion.pulseGuiding())
        return errorReply(error_number::InvalidOperation,
                          "a guide pulse runs: wait for its end");
    return doneReply();
}

MemberReply pollProblem(const MountSnapshot& mount) {
    if (mount.read) return doneReply();
    return errorReply(error_number::LineFailed,
                      "the mount did not answer the last poll: " + mount.pollProblem);
}

MemberReply siteProblem(const MountSnapshot& mount) {
    if (mount.siteKnown) return doneReply();
    return errorReply(error_number::InvalidOperation,
                      "the mount's site is not set: write SiteLatitude and SiteLongitude");
}

int startTracking(host::PluginMount& plugin, int driveRate, double raOffset) {
    bool on = true;
    bool ignoreRates = false;
    double decRate = 0.0;
    double shortfall = 0.0;
    switch (driveRate) {
    case drive_rate::Sidereal:
        // Without an offset the plug-in's own sidereal tracking is resumed. Otherwise the offset
        // is added to the sidereal rate of 1, so 0.1 asks for 1.1 times sidereal.
        if (raOffset == 0.0) return plugin.tracking().resumeSiderealTracking();
        return plugin.customTracking().startCustomTracking(1.0 + raOffset);
    case drive_rate::Lunar:
        // Lunar and solar are given as a shortfall in RA with no Dec rate. The RA offset plays no
        // part here, nor for the King rate.
        shortfall = LunarShortfall;
        break;
    case drive_rate::Solar:
        shortfall = SolarShortfall;
        break;
    default:
        // The King rate: what the plug-in picks when the rates are left to it.
        ignoreRates = true;
        break;
    }
    return plugin.tracking().applyTrackingRates(on, ignoreRates, shortfall, decRate);
}

const char* driveRateName(int driveRate) {
    static constexpr const char* Names[drive_rate::Count] = {"sidereal", "lunar", "solar", "King"};
    // The range is tested before the number is used as an index, so a number outside the table
    // reads "unknown".
    return driveRate >= 0 && driveRate < drive_rate::Count ? Names[driveRate] : "unknown";
}

}  // namespace tolvane::alpaca
