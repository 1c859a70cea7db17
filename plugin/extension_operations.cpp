// The capabilities of our own hosts: the settings dialog's features without the
// dialog, the clock and site push on demand, refusals in words, guide moves,
// the mount's last status.
#include <cstdio>

#include "dialog/slew_verdict.h"
#include "dialog/status_panel_texts.h"
#include "protocol/status_codes.h"
#include "protocol/clock_and_site_push.h"
#include "plugin/guarded_call.h"
#include "plugin/refusal_reasons.h"

namespace tolvane {
namespace {

// Shared by startGuideMove and reportGuideRate, so the rate reported is the rate the move asks
// for.
constexpr int GuideRateIndex = 0;  // "1x", the slowest
constexpr int UtcOffsetBufferSize = 16;

}  // namespace

// guarded() calls this after each operation that ran with the I/O mutex held. lastRefusal_ is
// replaced only when the controller holds a failed step, so a later success leaves the earlier
// refusal readable until a new one or forgetLastRefusal.
void X2Mount::noteRefusal(int code) noexcept {
    controller.noteFailure(code);
    if (controller.failedStep().kind == failure_kind::None) return;
    // Locking a std::mutex can throw, and an exception leaving this noexcept function would end
    // the process.
    shielded(0, [&] {
        std::lock_guard<std::mutex> lock(refusalMutex_);
        lastRefusal_ = controller.failedStep();
        // The parked state is kept with the refusal because the mount may have changed state by
        // the time the host asks for the reason.
        lastRefusalWhileParked_ = controller.state().systemState == system_state::Parked;
        return 0;
    });
}

// Runs before the I/O mutex is taken, so it fills lastRefusal_ directly and leaves the
// controller's failure record alone: that record belongs to whoever holds the mutex.
int X2Mount::refusedUnlinked() noexcept {
    shielded(0, [&] {
        std::lock_guard<std::mutex> lock(refusalMutex_);
        lastRefusal_ = FailedStep{};
        lastRefusal_.code = result::NotLinked;
        lastRefusal_.kind = failure_kind::NotSent;
        lastRefusalWhileParked_ = false;
        return 0;
    });
    return result::NotLinked;
}

// Works whatever autoDateTime says; that flag only decides whether connectAndPush pushes clock and
// site while the link opens.
int X2Mount::pushClockNow() {
    const auto note = [this](const char* text) { log(text); };
    return failingWithItsCode([&] { return pushClock(controller, facade_.get(), nullptr, note); });
}

int X2Mount::pushSiteNow() {
    return failingWithItsCode([&] { return pushSite(controller, facade_.get()); });
}

// Takes refusalMutex_ but not the I/O mutex, so the host gets its answer even while a long call
// holds the mount.
int X2Mount::lastRefusalCode() {
    return guarded(guard::Unlocked, [&] {
        std::lock_guard<std::mutex> lock(refusalMutex_);
        return lastRefusal_.code;
    });
}

void X2Mount::reportLastRefusal(TextOutInterface& sink) {
    guarded(guard::Unlocked, [&] {
        std::string reason;
        {
            // The words are built under the lock and handed over after it. The sink is host code:
            // if it called back into a method that takes refusalMutex_, which is not recursive,
            // holding the lock here would deadlock.
            std::lock_guard<std::mutex> lock(refusalMutex_);
            reason = refusalReason(lastRefusal_, lastRefusalWhileParked_);
        }
        sink.setText(reason.c_str());
        return result::Ok;
    });
}

void X2Mount::reportLastFailedStep(FailedStep& step, TextOutInterface& stepNameSink) {
    guarded(guard::Unlocked, [&] {
        {
            std::lock_guard<std::mutex> lock(refusalMutex_);
            // The caller's copy is complete before the lock goes, so the name below belongs to the
            // same step even if another refusal arrives meanwhile.
            step = lastRefusal_;
        }
        stepNameSink.setText(stepName(step.commandHead));
        return result::Ok;
    });
}

void X2Mount::forgetLastRefusal() {
    guarded(guard::Unlocked, [&] {
        std::lock_guard<std::mutex> lock(refusalMutex_);
        lastRefusal_ = FailedStep{};
        lastRefusalWhileParked_ = false;
        return result::Ok;
    });
}

int X2Mount::searchMechanicalZero() {
    return failingWithItsCode([&] {
        const int outcome = controller.searchMechanicalZero();
        // Set only on success; a failed search leaves an earlier confirmation standing. closeLink
        // clears the flag, so each new link needs its own.
        if (outcome == result::Ok) zeroPositionDone = true;
        return outcome;
    });
}

int X2Mount::gotoZeroPosition() {
    return failingWithItsCode([&] { return controller.gotoZeroPosition(); });
}

int X2Mount::gotoFlatsPosition() {
    return failingWithItsCode([&] { return controller.gotoFlatsPosition(); });
}

// Sends nothing to the mount: the caller vouches for the position. The link guard still applies,
// so an unlinked call answers NotLinked and leaves the flag as it was.
int X2Mount::confirmZeroPosition() {
    return failingWithItsCode([&] {
        zeroPositionDone = true;
        return result::Ok;
    });
}

int X2Mount::storeParkPosition(double azimuthHours, double altitudeDegrees) {
    return failingWithItsCode([&] { return controller.setParkPosition(azimuthHours, altitudeDegrees); });
}

int X2Mount::reportParkPosition(double& azimuthHours, double& altitudeDegrees) {
    return failingWithItsCode([&] { return controller.getParkPosition(azimuthHours, altitudeDegrees); });
}

int X2Mount::storeAltitudeLimit(int degrees) {
    return failingWithItsCode([&] { return controller.setAltitudeLimit(degrees); });
}

int X2Mount::reportAltitudeLimit(int& degrees) {
    return failingWithItsCode([&] { return controller.getAltitudeLimit(degrees); });
}

int X2Mount::storeMeridianTreatment(int treatment, int degreesPastMeridian) {
    return failingWithItsCode(
        [&] { return controller.setMeridianTreatment(treatment, degreesPastMeridian); });
}

int X2Mount::reportMeridianTreatment(int& treatment, int& degreesPastMeridian) {
    return failingWithItsCode(
        [&] { return controller.getMeridianTreatment(treatment, degreesPastMeridian); });
}

// The status panel's checks as the dialog makes them when it opens.
int X2Mount::reportSlewReadiness(SlewReadiness& readiness, TextOutInterface& verdict) {
    return failingWithItsCode([&] {
        readiness = SlewReadiness{};
        // Without a fresh status there is no verdict: the sink stays unwritten and readiness stays
        // at its defaults.
        const int status = controller.refreshStatus();
        if (status != result::Ok) return status;
        controller.isLocationValid(readiness.siteValid);
        char offset[UtcOffsetBufferSize] = {};
        bool daylightSaving = false;
        // A failed time query does not fail the call; it only leaves both flags below false. If
        // the query succeeds with an empty offset, utcOffsetRead is false while daylightSavingRead
        // is true.
        const bool timeRead = controller.getUtcOffsetAndDst(offset, daylightSaving) == result::Ok;
        readiness.utcOffsetRead = timeRead && offset[0] != '\0';
        readiness.daylightSavingRead = timeRead;
        readiness.zeroPositionConfirmed = zeroPositionDone;
        verdict.setText(dialog::slewVerdictWords(readiness).c_str());
        return result::Ok;
    });
}

int X2Mount::startGuideMove(int direction) { return startAxisMove(direction, GuideRateIndex); }

int X2Mount::endGuideMove() {
    return failingWithItsCode([&] { return controller.stopJog(); });
}

// The open-loop move aborts a slew it finds; these moves must not.
int X2Mount::startAxisMove(int direction, int rateIndex) {
    return failingWithItsCode([&] {
        // Checked before anything is sent. Valid rates run from 0 to JogRateCount - 1, so
        // JogRateCount itself is refused.
        if (!jog::isDirection(direction) || rateIndex < 0 || rateIndex >= JogRateCount)
            return result::Refused;
        // The two tests below read the controller's state, so it has to be refreshed first; on an
        // old status a slew under way could be missed and the move started on top of it.
        const int status = controller.refreshStatusForMove();
        if (status != result::Ok) return status;
        if (system_state::isSlewing(controller.state().systemState)) return result::MountSlewing;
        if (controller.state().systemState == system_state::Parked) return result::MountParked;
        return controller.startAxisJog(direction, rateIndex);
    });
}

int X2Mount::endAxisMove(int axis) {
    return failingWithItsCode([&] { return controller.stopAxisJog(axis); });
}

int X2Mount::stopAllMotion() {
    return failingWithItsCode([&] { return controller.stopAllMotion(); });
}

// Needs no link.
int X2Mount::reportGuideRate(double& siderealMultiple) {
    // Read from a constant table, so neither the guard nor the I/O mutex is needed.
    siderealMultiple = MountController::JogRateSiderealMultiples[GuideRateIndex];
    return result::Ok;
}

int X2Mount::reportTrackingRateCode(int& code) {
    return failingWithItsCode([&] {
        // Answers from the state the controller already holds, without asking for a new status.
        code = controller.state().trackingRateCode;
        return result::Ok;
    });
}

int X2Mount::reportMountStatus(MountStatusReport& status) {
    return failingWithItsCode([&] {
        const MountState& mount = controller.state();
        status = MountStatusReport{};
        status.systemState = mount.systemState;
        status.gpsState = mount.gpsState;
        status.timeSource = mount.timeSource;
        status.trackingRateCode = mount.trackingRateCode;
        status.parked = mount.systemState == system_state::Parked;
        controller.reportedTrackingRate(status.tracking, status.raRate, status.decRate);
        // queryBeyondPole runs Unlocked, so calling it in here neither locks the I/O mutex a
        // second time nor disturbs the failure record of this call.
        queryBeyondPole(status.beyondThePole);
        controller.isLocationValid(status.siteSet);
        // With no valid site, latitude and longitude keep the defaults of the fresh report, so a
        // reader must look at siteSet first.
        if (status.siteSet) {
            status.latitude = mount.latitude;
            status.eastLongitude = mount.longitude;
        }
        using dialog::StatusPanelRow;
        // Each entry ties a word buffer to a column of the status panel's table and the code to
        // look up, so the report uses the dialog's own words. The buffers are array references:
        // one of another size than StatusWordsSize would not compile, which keeps the bound below
        // right.
        const struct {
            char (&words)[StatusWordsSize];
            const char* StatusPanelRow::*column;
            int code;
        } texts[] = {
            {status.systemStateWords, &StatusPanelRow::systemState, mount.systemState},
            {status.gpsStateWords, &StatusPanelRow::gpsState, mount.gpsState},
            {status.timeSourceWords, &StatusPanelRow::timeSource, mount.timeSource},
            {status.trackingRateWords, &StatusPanelRow::trackingRate, mount.trackingRateCode},
        };
        for (const auto& text : texts)
            std::snprintf(text.words, StatusWordsSize, "%s",
                          dialog::statusPanelText(text.column, text.code));
        return result::Ok;
    });
}

int X2Mount::reportMountSite(double& latitude, double& eastLongitude) {
    return failingWithItsCode([&] {
        bool valid = false;
        controller.isLocationValid(valid);
        // Leaves both outputs untouched, so the caller must not read them after LocationNotSet.
        if (!valid) return result::LocationNotSet;
        latitude = controller.state().latitude;
        eastLongitude = controller.state().longitude;
        return result::Ok;
    });
}

}  // namespace tolvane
