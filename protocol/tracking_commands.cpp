// Tracking rate, tracking on and off.
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>

#include "protocol/command_text.h"
#include "protocol/mount_controller.h"
#include "protocol/one_character_reply.h"
#include "protocol/status_codes.h"
#include "tolvane/x2/extension_capabilities.h"
#include "tolvane/x2/result_codes.h"
#include "tolvane/x2/motion_values.h"
#include "protocol/tracking_rate_windows.h"

namespace tolvane {
namespace {

constexpr int CustomRateCode = tracking_rate_code::Custom;

// RA rate reported for each preset rate code, as the shortfall from sidereal.
constexpr double PresetRaRates[] = {
    0.0,             // sidereal
    LunarShortfall,  // lunar
    SolarShortfall,  // solar
    0.0,             // King
};
constexpr int PresetRateCount = static_cast<int>(sizeof PresetRaRates / sizeof PresetRaRates[0]);

// ":RR" carries the ratio as one digit, the point dropped, four digits. Empty
// command when the ratio does not print as d.dddd. The point is whatever the
// host's C locale prints (a comma in many).
bool formatCustomRatio(CommandText& command, double ratio) {
    constexpr std::size_t PointPosition = 4;  // ":RRd.dddd#"
    constexpr std::size_t FormattedLength = 10;
    if (!formatCommand(command, ":RR%1.4f#", ratio) ||
        std::strlen(command.text) != FormattedLength ||
        std::isdigit(static_cast<unsigned char>(command.text[PointPosition])))
        return false;
    std::memmove(command.text + PointPosition, command.text + PointPosition + 1,
                 FormattedLength - PointPosition);
    return true;
}

// What the mount's status shows it doing; a status that cannot be read shows
// it neither tracking nor slewing.
struct Motion {
    bool tracking = false;
    bool slewing = false;  // a slew or a flip: left to finish, no ":ST1#" joins it
    bool parked = false;
};

Motion readMotion(MountController& controller) {
    if (controller.getStatus() != result::Ok) return {};
    const int state = controller.state().systemState;
    return {system_state::isTracking(state), system_state::isSlewing(state),
            state == system_state::Parked};
}

// ":ST1#"; a parked mount's refusal says why.
int startTracking(MountController& controller, const Motion& before) {
    controller.noteTrackingSwitched();
    const int started = sendForOneCharacter(controller, ":ST1#");
    return started == result::Refused && before.parked ? result::MountParked : started;
}

// Choosing a rate does not start a mount that stands still: the mount's own
// status decides whether ":ST1#" must follow.
int keepTracking(MountController& controller) {
    const Motion motion = readMotion(controller);
    if (motion.tracking || motion.slewing) return result::Ok;
    return startTracking(controller, motion);
}

}  // namespace

// The rate fields change only once the mount has taken the rate.
int MountController::selectTrackingRate(bool trackingOn, bool ignoreRates, double raRate,
                                        double decRate) {
    if (!trackingOn) return stopTracking();
    if (ignoreRates) {
        const int rateSet = sendForOneCharacter(*this, ":RT3#");
        return rateSet != result::Ok ? rateSet : keepTracking(*this);
    }
    if (!std::isfinite(raRate) || !std::isfinite(decRate)) return result::Refused;
    const TrackingRateWindow* matched = nullptr;
    for (const TrackingRateWindow& window : TrackingRateWindows)
        if (matched == nullptr && window.holds(raRate, decRate)) matched = &window;
    if (matched != nullptr) {
        const int rateSet = sendForOneCharacter(*this, matched->command);
        if (rateSet != result::Ok) return rateSet;
        trackingRateCode = matched->trackingRateCode;
        customRateRatio = 1.0f;
        return keepTracking(*this);
    }
    const double ratio = (SiderealRate - raRate) / SiderealRate;
    if (ratio < SlowestCustomRatio) return stopTracking();
    return startCustomTracking(ratio);
}

int MountController::startCustomTracking(double ratio) {
    CommandText ratioCommand;
    if (!std::isfinite(ratio) || ratio < SlowestCustomRatio ||
        !formatCustomRatio(ratioCommand, ratio))
        return result::Refused;
    const int ratioSet = sendForOneCharacter(*this, ratioCommand.text);
    if (ratioSet != result::Ok) return ratioSet;
    customRateRatio = static_cast<float>(ratio);
    customRateRatioSet = true;
    const int rateSet = sendForOneCharacter(*this, ":RT4#");
    if (rateSet != result::Ok) return rateSet;
    trackingRateCode = CustomRateCode;
    return keepTracking(*this);
}

int MountController::currentTrackingRate(bool& trackingOn, double& raRate, double& decRate) {
    if (static_cast<double>(trackingWatch.elapsedSeconds()) > TrackingRefreshSeconds ||
        trackingSwitched) {
        // A failed refresh leaves the last report in use.
        if (trackingSwitched) getStatus();
        else refreshStatus(TrackingRefreshSeconds);
        trackingSwitched = false;
        trackingWatch.restart();
    }
    reportedTrackingRate(trackingOn, raRate, decRate);
    return result::Ok;
}

void MountController::reportedTrackingRate(bool& trackingOn, double& raRate,
                                           double& decRate) const {
    const double ratio = customRateRatio;
    const bool tracking = system_state::isTracking(systemState);
    const bool knownRate = trackingRateCode >= 0 && trackingRateCode <= CustomRateCode;
    decRate = 0.0;
    if (!tracking || !knownRate) {
        trackingOn = false;
        raRate = SiderealRate;
        return;
    }
    trackingOn = true;
    if (trackingRateCode < PresetRateCount) raRate = PresetRaRates[trackingRateCode];
    // A custom rate the link kept, set before it.
    else if (!customRateRatioSet) raRate = std::numeric_limits<double>::quiet_NaN();
    else raRate = SiderealRate - ratio * SiderealRate;
}

int MountController::startSiderealTracking() {
    const Motion motion = readMotion(*this);
    const int rateResult = sendForOneCharacter(*this, ":RT0#");
    if (rateResult != result::Ok || motion.slewing) return rateResult;
    return startTracking(*this, motion);
}

int MountController::stopTracking() {
    noteTrackingSwitched();
    return sendForOneCharacter(*this, ":ST0#");
}

}  // namespace tolvane
