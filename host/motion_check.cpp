// Whether a motion may start now: the one list every host keeps.
#include "host/mount_host.h"
#include "tolvane/x2/result_codes.h"

namespace tolvane::host {
namespace {

bool movesAxis(MotionKind kind) { return kind == MotionKind::Jog || kind == MotionKind::Pulse; }

}  // namespace

int MountHost::motionProblem(MotionKind kind, int axis) const {
    using namespace motion_problem;
    if (link_ == LinkState::Lost) return LinkLost;
    if (link_ != LinkState::Up) return NotLinked;
    // Nothing is judged on what the last poll could not read: its failure is the answer.
    if (!last_.read && last_.pollCode != result::Ok) return last_.pollCode;
    // Tracking off, a stop and an abort are never refused; the park verbs
    // answer a park or unpark already there themselves.
    if (ledger_.park) return kind == MotionKind::Park ? None : Parking;
    if (ledger_.unpark) return kind == MotionKind::Unpark ? None : Unparking;
    if (kind == MotionKind::Park || kind == MotionKind::Unpark) {
        if (last_.parked) return None;
    } else if (last_.parked) {
        return Parked;
    }
    if (kind == MotionKind::Unpark) return None;
    if (kind == MotionKind::TrackingOn) return None;
    // A search or the flats goto replaces the one running, as the mount obeys the last.
    const bool search = kind == MotionKind::ZeroSearch || kind == MotionKind::ZeroGoto ||
                        kind == MotionKind::Flats;
    const bool slewing = ledger_.slew || ledger_.park || ledger_.unpark || foundSlew_ ||
                         (ledger_.searching() && !search);
    if (slewing) return Slewing;
    if (kind == MotionKind::Goto) {
        // The plug-in's own site, as it last read or was given it; nothing is sent.
        double latitude = 0.0;
        double eastLongitude = 0.0;
        if (plugin_.mountStatus().reportMountSite(latitude, eastLongitude) ==
            result::LocationNotSet)
            return SiteUnset;
    }
    if (movesAxis(kind)) {
        // The other axis moves on its own; on this one a jog replaces a jog, and
        // a pulse runs to its end.
        if (kind == MotionKind::Pulse && ledger_.jog[axis]) return AxisMoving;
        if (ledger_.pulse[axis]) return PulseRunning;
        return None;
    }
    if (ledger_.jog[DecAxis] || ledger_.jog[RaAxis]) return AxisMoving;
    if (ledger_.pulse[DecAxis] || ledger_.pulse[RaAxis]) return PulseRunning;
    return None;
}

}  // namespace tolvane::host
