/*
 * Runs each mount feature as one guarded operation on the link: the guard wraps the call, the
 * controller does the work, and the controller's result code goes back to the caller. The zero
 * position is the one piece of state handled outside the controller. Its flag belongs to the
 * driver and is set either by an explicit confirmation or by the readiness check after a
 * successful zero search; nothing here clears it.
 */
#include "plugin/mount_features_capability.h"

#include "dialog/slew_verdict.h"

namespace tolvane {
namespace {

constexpr int UtcOffsetBufferSize = 16;

}  // namespace

// Keeps references only, so the guard, the controller and the flag must outlive this object.
MountFeaturesCapability::MountFeaturesCapability(Guard& guard, MountController& controller,
                                                 bool& zeroPositionDone)
    : guard_(guard), controller_(controller), zeroPositionDone_(zeroPositionDone) {}

int MountFeaturesCapability::searchMechanicalZero() {
    // The zero counts as confirmed once the status shows the search end there.
    return guard_.run(guard::OnTheLink, [&] { return controller_.searchMechanicalZero(); });
}

int MountFeaturesCapability::gotoZeroPosition() {
    return guard_.run(guard::OnTheLink, [&] { return controller_.gotoZeroPosition(); });
}

int MountFeaturesCapability::gotoFlatsPosition() {
    return guard_.run(guard::OnTheLink, [&] { return controller_.gotoFlatsPosition(); });
}

int MountFeaturesCapability::confirmZeroPosition() {
    // Nothing is sent to the mount. The call still runs on the link because the confirmation
    // counts for the present link only.
    return guard_.run(guard::OnTheLink, [&] {
        zeroPositionDone_ = true;
        return result::Ok;
    });
}

int MountFeaturesCapability::storeParkPosition(double azimuthHours, double altitudeDegrees) {
    return guard_.run(guard::OnTheLink,
                      [&] { return controller_.setParkPosition(azimuthHours, altitudeDegrees); });
}

int MountFeaturesCapability::reportParkPosition(double& azimuthHours, double& altitudeDegrees) {
    return guard_.run(guard::OnTheLink,
                      [&] { return controller_.getParkPosition(azimuthHours, altitudeDegrees); });
}

int MountFeaturesCapability::storeAltitudeLimit(int degrees) {
    return guard_.run(guard::OnTheLink, [&] { return controller_.setAltitudeLimit(degrees); });
}

int MountFeaturesCapability::reportAltitudeLimit(int& degrees) {
    return guard_.run(guard::OnTheLink, [&] { return controller_.getAltitudeLimit(degrees); });
}

int MountFeaturesCapability::storeMeridianTreatment(int treatment, int degreesPastMeridian) {
    return guard_.run(guard::OnTheLink, [&] {
        return controller_.setMeridianTreatment(treatment, degreesPastMeridian);
    });
}

int MountFeaturesCapability::reportMeridianTreatment(int& treatment, int& degreesPastMeridian) {
    return guard_.run(guard::OnTheLink, [&] {
        return controller_.getMeridianTreatment(treatment, degreesPastMeridian);
    });
}

// The status panel's checks as the dialog makes them when it opens.
int MountFeaturesCapability::reportSlewReadiness(SlewReadiness& readiness,
                                                 TextOutInterface& verdict) {
    return guard_.run(guard::OnTheLink, [&] {
        // Cleared before the refresh, so a failed refresh leaves the caller with default values
        // and not those of an earlier call.
        readiness = SlewReadiness{};
        const int status = controller_.refreshStatus();
        if (status != result::Ok) return status;
        controller_.isLocationValid(readiness.siteValid);
        // Zero-filled so that the test of the first character below finds an empty text when the
        // read writes nothing.
        char offset[UtcOffsetBufferSize] = {};
        bool daylightSaving = false;
        // Every host's poll asks this: the time zone this link read serves.
        const bool timeRead =
            controller_.recentUtcOffsetAndDst(offset, daylightSaving) == result::Ok;
        // A read can succeed and still give no offset text: daylightSavingRead is then true while
        // utcOffsetRead is false.
        readiness.utcOffsetRead = timeRead && offset[0] != '\0';
        readiness.daylightSavingRead = timeRead;
        // Needs the status refreshed above. The flag latches: a later status without
        // zeroSearchFoundZero does not take the confirmation back.
        if (controller_.state().zeroSearchFoundZero) zeroPositionDone_ = true;
        readiness.zeroPositionConfirmed = zeroPositionDone_;
        // The words are made from the same struct the caller receives, so flags and verdict agree.
        // A failed refresh returned earlier and left the verdict's text untouched.
        verdict.setText(dialog::slewVerdictWords(readiness).c_str());
        return result::Ok;
    });
}

}  // namespace tolvane
