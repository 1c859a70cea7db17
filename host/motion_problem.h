#pragma once
// Why a motion may not start now: MountHost::motionProblem's codes. They sit
// apart from the plug-in's (up to 221) and the serial port's (10001 on).
#include <string>

namespace tolvane::host::motion_problem {

inline constexpr int None = 0;
inline constexpr int NotLinked = 230;    // never linked, or closed
inline constexpr int LinkLost = 231;     // lost, linking again
inline constexpr int Parked = 232;
inline constexpr int Parking = 233;
inline constexpr int Unparking = 234;
inline constexpr int Slewing = 235;      // a goto, park, search or the mount's own slew
inline constexpr int SiteUnset = 236;    // a goto needs the mount's site
inline constexpr int AxisMoving = 237;   // a jog of this host runs (on that axis, or any for a goto)
inline constexpr int PulseRunning = 238; // a guide pulse of this host runs (likewise)

inline constexpr bool isMotionProblem(int code) { return code >= NotLinked && code <= PulseRunning; }

// The sentence of a code above but LinkLost; nullptr for any other code.
const char* sentence(int code);
// LinkLost's sentence, with why the link was lost.
std::string linkLostSentence(const std::string& cause);

}  // namespace tolvane::host::motion_problem
