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

// What the mount's status shows it doing.
struct Motion {
    bool tracking = false;
    bool slewing = false;  // a slew, a park or a flip: left to finish, no ":ST1#" joins it
    bool parked = false;
};

// The status read afresh; without it nobody knows whether the mount is parked.
int readMotion(MountController& controller, Motion& motion) {
    const int read = controller.getStatus();
    if (read != result::Ok) return read;
    const int state = controller.state().systemState;
    motion = {system_state::isTracking(state), system_state::isSlewing(state),
              state == system_state::Parked};
    return result::Ok;
}

int startTracking(MountController& controller) {
    controller.noteTrackingSwitched();
    return sendForOneCharacter(controller, ":ST1#");
}

// Choosing a rate does not start a mount that stands still: the mount's own
// status decides whether ":ST1#" must follow. A parked mount is never told to track.
int keepTracking(MountController& controller) {
    Motion motion;
    const int read = readMotion(controller, motion);
    if (read != result::Ok) return read;
    if (motion.parked) return result::MountParked;
    if (motion.tracking || motion.slewing) return result::Ok;
    return startTracking(controller);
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

// Nothing is sent to a parked mount, nor during a slew: the slew's end would
// bring the mount's own tracking, not this call.
int MountController::startSiderealTracking() {
    Motion motion;
    const int read = readMotion(*this, motion);
    if (read != result::Ok) return read;
    if (motion.parked) return result::MountParked;
    if (motion.slewing) return result::MountSlewing;
    const int rateResult = sendForOneCharacter(*this, ":RT0#");
    if (rateResult != result::Ok) return rateResult;
    return startTracking(*this);
}

int MountController::stopTracking() {
    noteTrackingSwitched();
    return sendForOneCharacter(*this, ":ST0#");
}

}  // namespace tolvane
