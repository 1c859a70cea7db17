#pragma once
// What the monitor read from the plug-in last, and what clients started through
// this server. Requests read copies; only commands and the monitor change them.
#include <chrono>
#include <optional>
#include <string>

namespace tolvane::alpaca {

using Clock = std::chrono::steady_clock;

struct MountSnapshot {
    int systemState = -1;  // the mount's state digit, as MountStatusReport has it
    bool read = false;  // the last poll succeeded
    std::string pollProblem;  // why it failed
    double rightAscension = 0.0;  // hours
    double declination = 0.0;     // degrees
    bool beyondPole = false;
    bool tracking = false;
    int rateCode = -1;  // 0 sidereal, 1 lunar, 2 solar, 3 King, 4 custom
    bool parked = false;
    bool atZero = false;
    bool siteKnown = false;
    double latitude = 0.0;
    double eastLongitude = 0.0;
    // Read once at link.
    std::string model;
    std::string firmware;
    bool mountRefracts = false;
};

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
    bool slewing = false;  // a goto or a search for zero runs
    // The search for zero's start: the plug-in's slew check does not know of it.
    std::optional<Clock::time_point> homeSearchSince;
    bool parking = false;
    bool unparking = false;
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
        return slewing || parking || unparking || axisMoving() || settling(now);
    }
};

}  // namespace tolvane::alpaca
