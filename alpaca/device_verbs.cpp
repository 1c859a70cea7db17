// The verbs behind the telescope's members: each asks the mount session,
// which checks and notes what started, and keeps what Alpaca shows of it.
#include "alpaca/axes.h"
#include "alpaca/device_session.h"
#include "tolvane/x2/motion_values.h"
#include "tolvane/x2/result_codes.h"

namespace tolvane::alpaca {
namespace {

namespace mp = host::motion_problem;

// The drive rate and offset as the mount session takes them.
host::TrackingRequest trackingAt(int driveRate, double raOffset) {
    using Rate = host::TrackingRequest::Rate;
    switch (driveRate) {
    case drive_rate::Sidereal:
        if (raOffset == 0.0) return {true, Rate::Sidereal, 0.0};
        // The offset is added to a whole sidereal rate, so 0.01 goes out as the ratio 1.01 and
        // -0.01 as 0.99. Only this case uses raOffset.
        return {true, Rate::CustomRatio, 1.0 + raOffset};
    case drive_rate::Lunar:
        return {true, Rate::Shortfall, LunarShortfall};
    case drive_rate::Solar:
        return {true, Rate::Shortfall, SolarShortfall};
    default:
        // The King rate: what the plug-in picks when the rates are left to it.
        return {true, Rate::PluginsChoice, 0.0};
    }
}

// ITelescope's rule: a slew or sync while Tracking is false is InvalidOperation,
// after the session's own refusals (parked first).
MemberReply trackingOff(const host::MountHost& host, host::MotionKind kind,
                        const host::MountSnapshot& read) {
    // A done reply only means this check has no objection. With the mount parked and tracking off,
    // the problem is left for startGoto or sync to refuse, so the client hears of the park, not of
    // Tracking.
    const int problem = host.motionProblem(kind);
    if (problem != mp::None || read.tracking) return doneReply();
    return errorReply(error_number::InvalidOperation,
                      std::string("Tracking is false: ") +
                          (kind == host::MotionKind::Sync ? "a sync" : "a slew") +
                          " needs it on (set Tracking true first)");
}

}  // namespace

MemberReply DeviceSession::slew(double rightAscension, double declination) {
    return command([&](host::MountHost& host) {
        // Tracking comes from the requests' copy, which setTracking changes itself, so a slew sent
        // straight after Tracking=true need not wait for a poll.
        const MemberReply untracked = trackingOff(host, host::MotionKind::Goto, snapshot());
        if (failed(untracked)) return untracked;
        const int started = host.startGoto(rightAscension, declination);
        if (started != result::Ok) return refusal(started);
        // Reached only once the mount has taken the slew: a refused one leaves the earlier target
        // and settle time in place.
        update([&](MotionState& motion) {
            motion.settleUntil.reset();
            motion.targetRightAscension = rightAscension;
            motion.targetDeclination = declination;
        });
        return doneReply();
    });
}

MemberReply DeviceSession::sync(double rightAscension, double declination) {
    return command([&](host::MountHost& host) {
        const MemberReply untracked = trackingOff(host, host::MotionKind::Sync, snapshot());
        if (failed(untracked)) return untracked;
        const int synced = host.sync(rightAscension, declination);
        if (synced != result::Ok) return refusal(synced);
        update([&](MotionState& motion) {
            motion.targetRightAscension = rightAscension;
            motion.targetDeclination = declination;
        });
        return doneReply();
    });
}

MemberReply DeviceSession::abort() {
    return command([&](host::MountHost& host) {
        // Alpaca's rule: nothing to abort at the park (as last read: a stop is never
        // refused on a status that could not be read).
        const host::MountSnapshot& read = host.lastPoll();
        // Refused only if the poll succeeded, showed the mount parked, and no unpark is noted in
        // the ledger. After an unpark has started, the last poll may still say parked although
        // there is a motion to stop.
        if (read.read && read.parked && !host.ledger().unpark) return refusal(mp::Parked);
        const int stopped = host.abort();
        // Cleared before the outcome is looked at, so even a failed stop leaves the rates at 0 and
        // no pulse end for the monitor to act on.
        update([](MotionState& state) {
            state.settleUntil.reset();
            for (double& rate : state.axisRate) rate = 0.0;
            for (auto& end : state.pulseEnds) end.reset();
        });
        if (stopped != result::Ok) return refusal(stopped);
        return doneReply();
    });
}

MemberReply DeviceSession::park() {
    return onMount([](host::MountHost& host) { return host.startPark(); });
}

MemberReply DeviceSession::unpark() {
    return onMount([](host::MountHost& host) { return host.startUnpark(); });
}

MemberReply DeviceSession::findHome() {
    return onMount([](host::MountHost& host) { return host.startZeroSearch(); });
}

MemberReply DeviceSession::pulse(int direction, std::int64_t ms) {
    return command([&](host::MountHost& host) {
        const int pluginAxis = host::axisOfDirection(direction);
        // Checked before the zero test, so a pulse of 0 ms is refused while the mount cannot
        // pulse, and is otherwise done without starting anything.
        const int problem = host.motionProblem(host::MotionKind::Pulse, pluginAxis);
        if (problem != mp::None) return refusal(problem);
        if (ms == 0) return doneReply();
        const int started = host.startPulse(direction);
        if (started != result::Ok) return refusal(started);
        // Counted from the return of startPulse, so the exchange that starts the pulse does not
        // shorten it: if that takes 40 ms, a 500 ms pulse is due 540 ms after the call began.
        const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
        // pulseEnds goes by this namespace's axis numbers, not by the host's pluginAxis. A second
        // pulse on the same axis replaces the first one's end.
        const int axis = axisOfDirection(direction);
        update([axis, end](MotionState& state) { state.pulseEnds[axis] = end; });
        return doneReply();
    });
}

MemberReply DeviceSession::moveAxis(int axis, double rate, std::uint32_t client) {
    return command([&](host::MountHost& host) {
        const int pluginAxis = pluginAxisOf(axis);
        // A stop too is refused at the park, as Alpaca has it.
        const int problem = host.motionProblem(host::MotionKind::Jog, pluginAxis);
        // Any other problem must not hold up a stop; for a start it is left to startJog.
        if (problem == mp::Parked || problem == mp::Parking) return refusal(problem);
        if (rate == 0.0) {
            const int stopped = host.endJog(pluginAxis);
            update([axis](MotionState& state) { state.axisRate[axis] = 0.0; });
            if (stopped != result::Ok) return refusal(stopped);
            return doneReply();
        }
        const int rateIndex = rateIndexOf(speeds_, rate);
        if (rateIndex < 0)
            return errorReply(error_number::InvalidValue,
                              "Rate " + std::to_string(rate) +
                                  " degrees per second is none of the mount's speeds (AxisRates)");
        const int started = host.startJog(directionOf(axis, rate > 0.0), rateIndex);
        if (started != result::Ok) return refusal(started);
        update([axis, rate](MotionState& state) { state.axisRate[axis] = rate; });
        {
            // silence_ is shared between threads, hence the state lock, taken inside the command
            // lock as the order demands. The jog is noted only after it started, under the
            // plug-in's axis number.
            std::lock_guard<std::mutex> lock(stateMutex_);
            silence_.jogStarted(pluginAxis, client, Clock::now());
        }
        return doneReply();
    });
}

MemberReply DeviceSession::setTracking(bool on) {
    return command([&](host::MountHost& host) {
        const MotionState chosen = motion();
        host::TrackingRequest request = trackingAt(chosen.driveRate, chosen.raOffset);
        request.on = on;
        const int outcome = host.setTracking(request);
        if (outcome != result::Ok) return refusal(outcome);
        std::lock_guard<std::mutex> lock(stateMutex_);
        // Patched ahead of the next poll, because slew, sync and chooseDriveRate decide by this
        // copy.
        snapshot_.tracking = on;
        return doneReply();
    });
}

MemberReply DeviceSession::chooseDriveRate(int driveRate, double raOffset) {
    return command([&](host::MountHost& host) {
        // While it stands still the rate waits for Tracking, which must not start it.
        if (snapshot().tracking) {
            const int outcome = host.setTracking(trackingAt(driveRate, raOffset));
            if (outcome != result::Ok) return refusal(outcome);
        }
        // With tracking off the choice is only stored, and setTracking picks it up later. With
        // tracking on, a refused rate never gets here, so the old choice stands.
        update([driveRate, raOffset](MotionState& state) {
            state.driveRate = driveRate;
            state.raOffset = raOffset;
        });
        return doneReply();
    });
}

}  // namespace tolvane::alpaca
