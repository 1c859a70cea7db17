#pragma once
// After a change the mount acknowledged (tracking, a sync, the site), the mount
// read anew and held to what was asked: the one rule of every host for when a
// change counts as done.
#include "host/mount_host.h"
#include "host/mount_snapshot.h"
#include "host/observing_site.h"
#include "host/tracking_request.h"

namespace tolvane::host {

// The mount acknowledged, but reports otherwise. Apart from motion_problem's codes.
namespace change_problem {
inline constexpr int RateNotTaken = 240;     // tracks, at another rate than asked
inline constexpr int TrackingNotOn = 241;    // asked to track, and does not
inline constexpr int TrackingStillOn = 242;  // asked to stop tracking, and tracks
inline constexpr int SyncNotTaken = 243;     // reports itself elsewhere than the sync
inline constexpr int SiteNotTaken = 244;     // holds another site, or none

inline constexpr bool isChangeProblem(int code) {
    return code >= RateNotTaken && code <= SiteNotTaken;
}
// The sentence of a code above; nullptr for any other.
const char* sentence(int code);
}  // namespace change_problem

// Further than a synced position may read back from its target: the mount's
// drift while it does not track, in the second a read-back takes, is well within.
inline constexpr double SyncReadBackToleranceDegrees = 1.0 / 60.0;
// A site reads back through the status's 0.01" units and single precision.
inline constexpr double SiteReadBackToleranceDegrees = 0.001;

// Each polls the mount (read is the poll's snapshot: a motion that ended during it
// is in read.ended), then compares: Ok, the failed read's code (host.describe says
// it), or a change_problem code.
int readBackTracking(MountHost& host, const TrackingRequest& asked, MountSnapshot& read);
int readBackSync(MountHost& host, double rightAscension, double declination,
                 MountSnapshot& read);
int readBackSite(MountHost& host, const ObservingSite& site, MountSnapshot& read);

}  // namespace tolvane::host
