#pragma once
// What clients started and chose through this server, beside the motions the
// mount session follows. Requests read copies; only commands and the monitor
// change them.
#include <chrono>
#include <optional>

#include "host/motion_ledger.h"
#include "host/mount_snapshot.h"

namespace tolvane::alpaca {

using Clock = std::chrono::steady_clock;

// Alpaca's drive rates.
namespace drive_rate {
inline constexpr int Sidereal = 0;
inline constexpr int Lunar = 1;
inline constexpr int Solar = 2;
inline constexpr int King = 3;
inline constexpr int Count = 4;
}  // namespace drive_rate

// Alpaca's axes of MoveAxis: RA, Dec.
inline constexpr int AxisCount = 2;

struct MotionState {
    // The motions the mount session follows, as it last had them.
    host::MotionLedger ledger;
    std::optional<Clock::time_point> settleUntil;
    double axisRate[AxisCount] = {0.0, 0.0};  // degrees per second of MoveAxis, 0 still
    std::optional<Clock::time_point> pulseEnds[AxisCount];
    // The drive rate clients chose, and the RA offset on sidereal (seconds of RA
    // per sidereal second).
    int driveRate = drive_rate::King;
    double raOffset = 0.0;
    std::optional<double> targetRightAscension;
    std::optional<double> targetDeclination;
    double slewSettleSeconds = 0.0;
    // A site half given (the mount holds none): pushed once both are there.
    std::optional<double> siteLatitude;
    std::optional<double> siteEastLongitude;

    bool axisMoving() const { return axisRate[0] != 0.0 || axisRate[1] != 0.0; }
    bool pulseGuiding() const { return pulseEnds[0].has_value() || pulseEnds[1].has_value(); }
    bool settling(Clock::time_point now) const { return settleUntil && now < *settleUntil; }
    // Alpaca's Slewing: every motion but tracking and guiding.
    bool slewingAsAlpacaSays(Clock::time_point now) const {
        return ledger.slewing() || axisMoving() || settling(now);
    }
    // Alpaca's AtPark: parked, and neither parking nor unparking.
    bool atPark(const host::MountSnapshot& mount) const {
        return mount.parked && !ledger.park && !ledger.unpark;
    }
    // Alpaca's AtHome: at the zero position, and no goto or search runs.
    bool atHome(const host::MountSnapshot& mount) const {
        return mount.atZero && !ledger.slew && !ledger.searching();
    }
};

}  // namespace tolvane::alpaca
