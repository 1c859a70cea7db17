// Where the mount points, slewing and following the slew, syncing, aborting,
// and the German-equatorial geometry the host needs for meridian flips.
#include "plugin/guarded_call.h"
#include "plugin/pier_side.h"

namespace tolvane {
namespace {

// A full turn of 360 degrees is 24 hours of hour angle.
constexpr double DegreesPerHour = 15.0;

}  // namespace

int X2Mount::reportRaDec(double& ra, double& dec) {
    return failingAsCommandFailed(nullptr, [&] { return controller.getRaDec(ra, dec, false); });
}

int X2Mount::abortMotion() {
    return failingAsCommandFailed(nullptr, [&] { return controller.abortSlew(); });
}

int X2Mount::startSlewTo(double& ra, double& dec) {
    return failingAsCommandFailed("startSlewTo ERROR", [&] { return controller.startSlew(ra, dec); });
}

int X2Mount::querySlewDone(bool& complete) {
    return failingAsCommandFailed(nullptr, [&] { return controller.isSlewDone(complete); });
}

int X2Mount::finishSlew() {
    // The position is read once more, with the last argument true where reportRaDec passes false.
    // Coordinates and result are both dropped, so a failed read does not turn a finished slew into
    // a failure.
    return failingAsCommandFailed(nullptr, [&] {
        double ra = 0.0;
        double dec = 0.0;
        controller.getRaDec(ra, dec, true);
        return result::Ok;
    });
}

int X2Mount::syncPosition(double& ra, double& dec) {
    return failingAsCommandFailed(nullptr, [&] { return controller.syncTo(ra, dec); });
}

// Synced means the mount knows its site.
bool X2Mount::querySynced() {
    // The refresh result is not passed on, since the host gets only a bool; the answer rests on
    // the location check alone, and valid starts as false.
    return guard.run(guard::OnTheLink, [&] {
        controller.refreshStatus();
        bool valid = false;
        controller.isLocationValid(valid);
        return valid;
    });
}

bool X2Mount::knowsPierSide() { return true; }

int X2Mount::queryBeyondPole(bool& beyondPole) {
    // Needs neither the link nor the I/O mutex: the side comes from the state held now, without
    // asking the mount.
    return guard.run(guard::Unlocked, [&] {
        beyondPole = beyondThePole(controller.state());
        return result::Ok;
    });
}

double X2Mount::reportFlipHourAngle() {
    // The state holds degrees and the host wants hours: 15 degrees past the meridian give 1.0, and
    // 5 degrees give about 0.33.
    return guard.run(guard::Unlocked,
                     [&] { return controller.state().meridianDegrees / DegreesPerHour; });
}

int X2Mount::reportHourAngleLimits(double& eastLimit, double& westLimit) {
    // Both limits are reported as zero without a question to the mount, but the call still needs
    // the link: while unlinked the outputs are not written.
    return failingAsCommandFailed(nullptr, [&] {
        eastLimit = 0.0;
        westLimit = 0.0;
        return result::Ok;
    });
}

}  // namespace tolvane
