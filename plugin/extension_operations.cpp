// The capabilities of our own hosts: the settings dialog's features without the
// dialog, the clock and site push on demand, refusals in words, guide moves,
// the mount's last status.
#include "dialog/status_panel_texts.h"
#include "protocol/status_codes.h"
#include "protocol/clock_and_site_push.h"
#include "plugin/guarded_call.h"
#include "plugin/refusal_reasons.h"

namespace tolvane {
namespace {

constexpr int GuideRateIndex = 0;  // "1x"
constexpr int UtcOffsetBufferSize = 16;

}  // namespace

void X2Mount::noteRefusal(int code) noexcept {
    lastRefusal = code;
    lastRefusalWhileParked = controller.state().systemState == system_state::Parked;
}

int X2Mount::pushClockNow() {
    const auto note = [this](const char* text) { log(text); };
    return passedThrough([&] { return pushClock(controller, facade_.get(), nullptr, note); });
}

int X2Mount::pushSiteNow() {
    return passedThrough([&] { return pushSite(controller, facade_.get()); });
}

int X2Mount::lastRefusalCode() { return lastRefusal; }

void X2Mount::reportLastRefusal(TextOutInterface& sink) {
    shielded(0, [&] {
        sink.setText(refusalReason(lastRefusal, lastRefusalWhileParked));
        return 0;
    });
}

int X2Mount::searchMechanicalZero() {
    return passedThrough([&] {
        const int outcome = controller.searchMechanicalZero();
        if (outcome == result::Ok) zeroPositionDone = true;
        return outcome;
    });
}

int X2Mount::gotoZeroPosition() {
    return passedThrough([&] { return controller.gotoZeroPosition(); });
}

int X2Mount::gotoFlatsPosition() {
    return passedThrough([&] { return controller.gotoFlatsPosition(); });
}

int X2Mount::confirmZeroPosition() {
    return passedThrough([&] {
        zeroPositionDone = true;
        return result::Ok;
    });
}

int X2Mount::storeParkPosition(double azimuthHours, double altitudeDegrees) {
    return passedThrough([&] { return controller.setParkPosition(azimuthHours, altitudeDegrees); });
}

int X2Mount::reportParkPosition(double& azimuthHours, double& altitudeDegrees) {
    return passedThrough([&] { return controller.getParkPosition(azimuthHours, altitudeDegrees); });
}

int X2Mount::storeAltitudeLimit(int degrees) {
    return passedThrough([&] { return controller.setAltitudeLimit(degrees); });
}

int X2Mount::reportAltitudeLimit(int& degrees) {
    return passedThrough([&] { return controller.getAltitudeLimit(degrees); });
}

int X2Mount::storeMeridianTreatment(int treatment, int degreesPastMeridian) {
    return passedThrough(
        [&] { return controller.setMeridianTreatment(treatment, degreesPastMeridian); });
}

int X2Mount::reportMeridianTreatment(int& treatment, int& degreesPastMeridian) {
    return passedThrough(
        [&] { return controller.getMeridianTreatment(treatment, degreesPastMeridian); });
}

// The status panel's checks as the dialog makes them when it opens.
int X2Mount::reportSlewReadiness(SlewReadiness& readiness, TextOutInterface& verdict) {
    return passedThrough([&] {
        readiness = SlewReadiness{};
        const int status = controller.refreshStatus();
        if (status != result::Ok) return status;
        controller.isLocationValid(readiness.siteValid);
        char offset[UtcOffsetBufferSize] = {};
        bool daylightSaving = false;
        const bool timeRead = controller.getUtcOffsetAndDst(offset, daylightSaving) == result::Ok;
        readiness.utcOffsetRead = timeRead && offset[0] != '\0';
        readiness.daylightSavingRead = timeRead;
        readiness.zeroPositionConfirmed = zeroPositionDone;
        const bool good = readiness.siteValid && readiness.utcOffsetRead &&
                          readiness.daylightSavingRead && readiness.zeroPositionConfirmed;
        verdict.setText(good ? dialog::GoodToSlew.text : dialog::DoNotSlew.text);
        return result::Ok;
    });
}

// The open-loop move aborts a slew it finds; a guide move must not.
int X2Mount::startGuideMove(int direction) {
    return passedThrough([&] {
        const int status = controller.getStatus();
        if (status != result::Ok) return status;
        if (system_state::isSlewing(controller.state().systemState)) return result::MountSlewing;
        if (controller.state().systemState == system_state::Parked) return result::MountParked;
        if (direction < jog::North || direction > jog::West) return result::Refused;
        return controller.startJog(direction, GuideRateIndex);
    });
}

int X2Mount::endGuideMove() {
    return passedThrough([&] { return controller.stopJog(); });
}

int X2Mount::reportTrackingRateCode(int& code) {
    return passedThrough([&] {
        code = controller.state().trackingRateCode;
        return result::Ok;
    });
}

int X2Mount::reportMountSite(double& latitude, double& eastLongitude) {
    return passedThrough([&] {
        bool valid = false;
        controller.isLocationValid(valid);
        if (!valid) return result::LocationNotSet;
        latitude = controller.state().latitude;
        eastLongitude = controller.state().longitude;
        return result::Ok;
    });
}

}  // namespace tolvane
