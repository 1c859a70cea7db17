// Tracking rate, tracking on and off.
#include <cctype>
#include <cmath>
#include <cstring>

#include "protocol/command_text.h"
#include "protocol/mount_controller.h"
#include "protocol/one_character_reply.h"
#include "protocol/status_codes.h"
#include "tolvane/x2/result_codes.h"
#include "tolvane/x2/motion_values.h"
#include "protocol/tracking_rate_windows.h"

namespace tolvane {
namespace {

constexpr int CustomRateCode = 4;

// RA rate reported for each preset rate code, as the shortfall from sidereal.
constexpr double PresetRaRates[] = {
    0.0,        // sidereal
    LunarRateShortfall,
    SolarRateShortfall,
    0.0,        // King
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

// Choosing a rate does not start a mount that stands still: the mount's own
// status decides whether ":ST1#" must follow. A status that cannot be read does
// not show it tracking.
int keepTracking(MountController& controller) {
    if (controller.getStatus() == result::Ok &&
        system_state::isTracking(controller.state().systemState))
        return result::Ok;
    controller.noteTrackingSwitched();
    return sendForOneCharacter(controller, ":ST1#");
}

}  // namespace

int MountController::selectTrackingRate(bool trackingOn, bool ignoreRates, double raRate,
                                        double decRate) {
    if (!trackingOn) return stopTracking();
    const char* rateCommand = ":RT3#";
    if (!ignoreRates) {
        if (!std::isfinite(raRate) || !std::isfinite(decRate)) return result::Refused;
        const TrackingRateWindow* matched = nullptr;
        for (const TrackingRateWindow& window : TrackingRateWindows)
            if (matched == nullptr && window.holds(raRate, decRate)) matched = &window;
        if (matched != nullptr) {
            // Written before the command goes out: they stand even if it fails.
            trackingRateCode = matched->trackingRateCode;
            customRateRatio = 1.0f;
            rateCommand = matched->command;
        } else {
            const double ratio = (SIDEREAL_RATE - raRate) / SIDEREAL_RATE;
            if (ratio < SlowestCustomRatio) return sendForOneCharacter(*this, ":ST0#");
            return startCustomTracking(ratio);
        }
    }
    const int rateSet = sendForOneCharacter(*this, rateCommand);
    if (rateSet != result::Ok) return rateSet;
    return keepTracking(*this);
}

int MountController::startCustomTracking(double ratio) {
    CommandText ratioCommand;
    if (!std::isfinite(ratio) || ratio < SlowestCustomRatio ||
        !formatCustomRatio(ratioCommand, ratio))
        return result::Refused;
    trackingRateCode = CustomRateCode;
    customRateRatio = static_cast<float>(ratio);
    const int ratioResult = sendForOneCharacter(*this, ratioCommand.text);
    if (ratioResult != result::Ok) return ratioResult;
    const int rateSet = sendForOneCharacter(*this, ":RT4#");
    if (rateSet != result::Ok) return rateSet;
    return keepTracking(*this);
}

int MountController::currentTrackingRate(bool& trackingOn, double& raRate, double& decRate) {
    const double ratio = customRateRatio;
    if (trackingWatch.elapsedSeconds() > 1.0 || trackingSwitched) {
        trackingSwitched = false;
        getStatus();  // a failed refresh leaves the last report in use
        trackingWatch.restart();
    }
    const bool tracking = system_state::isTracking(systemState);
    const bool knownRate = trackingRateCode >= 0 && trackingRateCode <= CustomRateCode;
    decRate = 0.0;
    if (!tracking || !knownRate) {
        trackingOn = false;
        raRate = SIDEREAL_RATE;
        return result::Ok;
    }
    trackingOn = true;
    raRate = trackingRateCode < PresetRateCount ? PresetRaRates[trackingRateCode]
                                                : SIDEREAL_RATE - ratio * SIDEREAL_RATE;
    return result::Ok;
}

int MountController::startSiderealTracking() {
    const int rateResult = sendForOneCharacter(*this, ":RT0#");
    if (rateResult != result::Ok) return rateResult;
    noteTrackingSwitched();
    return sendForOneCharacter(*this, ":ST1#");
}

int MountController::stopTracking() {
    noteTrackingSwitched();
    return sendForOneCharacter(*this, ":ST0#");
}

}  // namespace tolvane
