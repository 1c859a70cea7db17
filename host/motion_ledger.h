#pragma once
// The motions one host started and has not seen end: what its way out stops.
#include <chrono>

namespace tolvane::host {

// What a host asks to start; motionProblem judges each.
enum class MotionKind {
    Goto,
    Sync,  // no motion, but refused while one runs
    Park,
    Unpark,
    Jog,    // an open-loop move (INDI's MoveNS/WE, Alpaca's MoveAxis) on one axis
    Pulse,  // a guide pulse on one axis
    ZeroSearch,
    ZeroGoto,
    Flats,
    TrackingOn,
};

// The plug-in's axes.
inline constexpr int DecAxis = 0;
inline constexpr int RaAxis = 1;
inline constexpr int AxisCount = 2;
inline constexpr int AnyAxis = -1;

inline constexpr const char* axisName(int axis) { return axis == DecAxis ? "Dec" : "RA"; }

// The plug-in's axis of a move direction (0 north, 1 south: Dec; 2 east, 3 west: RA).
inline constexpr int axisOfDirection(int direction) { return direction <= 1 ? DecAxis : RaAxis; }

struct MotionLedger {
    using Clock = std::chrono::steady_clock;

    bool slew = false;  // a goto
    bool park = false;
    bool unpark = false;
    bool zeroSearch = false;
    bool zeroGoto = false;
    bool flats = false;
    Clock::time_point searchStarted{};  // of the zero search, zero goto or flats goto
    Clock::time_point parkStarted{};
    bool jog[AxisCount] = {false, false};
    bool pulse[AxisCount] = {false, false};
    // Moves that ran when the line was lost: they run on in the mount, and are
    // stopped once it answers again.
    bool cutOff[AxisCount] = {false, false};
    // Starts whose reply never came (timed out): the mount may move or not. Every
    // way out stops them; the stop is harmless where nothing moves.
    bool slewUnsure = false;  // a goto, park, unpark, search or flats goto
    bool axisUnsure[AxisCount] = {false, false};  // a jog or pulse
    // The park was seen under way: it started, whatever the next reads say.
    bool parkBegun = false;
    // The last goto's target (kept after it ends, for its arrival check).
    double targetRightAscension = 0.0;
    double targetDeclination = 0.0;

    bool searching() const { return zeroSearch || zeroGoto || flats; }
    // A slew of any kind this host started.
    bool slewing() const { return slew || park || unpark || searching(); }
    bool axisBusy(int axis) const { return jog[axis] || pulse[axis]; }
    bool axesBusy() const { return axisBusy(DecAxis) || axisBusy(RaAxis); }
    bool any() const { return slewing() || axesBusy(); }
    // Anything a way out must stop: this host's motions, the unsure and the cut off.
    bool toStop() const {
        return any() || slewUnsure || axisUnsure[DecAxis] || axisUnsure[RaAxis] ||
               cutOff[DecAxis] || cutOff[RaAxis];
    }
};

}  // namespace tolvane::host
