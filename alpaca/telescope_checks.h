#pragma once
// What the telescope members check before anything reaches the mount.
#include <string>

#include "alpaca/member_reply.h"
#include "host/mount_snapshot.h"

namespace tolvane::alpaca {

// InvalidValue unless RA is in 0 <= RA < 24 hours and Dec in -90..+90 degrees, both finite.
MemberReply coordinatesProblem(double raHours, double decDegrees);

// LineFailed, with the reason, while the monitor's last poll failed.
MemberReply pollProblem(const host::MountSnapshot& mount);

// The site the mount holds, or InvalidOperation.
MemberReply siteProblem(const host::MountSnapshot& mount);

// "sidereal", "lunar", …
const char* driveRateName(int driveRate);

}  // namespace tolvane::alpaca
