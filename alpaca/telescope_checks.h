#pragma once
// What the telescope members check before anything reaches the mount, and the
// drive rates as the plug-in sets them.
#include <string>

#include "alpaca/device_session.h"
#include "alpaca/member_reply.h"

namespace tolvane::alpaca {

// InvalidValue unless RA is in 0 <= RA < 24 hours and Dec in -90..+90 degrees, both finite.
MemberReply coordinatesProblem(double raHours, double decDegrees);
// InvalidWhileParked while the mount is parked or parking; InvalidOperation while
// a client's slew, unpark, manual move or guide pulse runs. Ok otherwise.
MemberReply motionProblem(DeviceSession& session);

// LineFailed, with the reason, while the monitor's last poll failed.
MemberReply pollProblem(const MountSnapshot& mount);

// The site the mount holds, or InvalidOperation in the plug-in's words.
MemberReply siteProblem(const MountSnapshot& mount);

// Tracking on at the drive rate and, on sidereal, the RA offset (seconds of RA
// per sidereal second): the plug-in's result code.
int startTracking(host::PluginMount& plugin, int driveRate, double raOffset);
// "sidereal", "lunar", …
const char* driveRateName(int driveRate);

}  // namespace tolvane::alpaca
