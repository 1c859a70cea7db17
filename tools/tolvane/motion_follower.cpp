#include "tools/tolvane/motion_follower.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "host/sky_geometry.h"
#include "host/sky_time.h"
#include "tools/tolvane/lost_line_recovery.h"
#include "tools/tolvane/motion_stop.h"
#include "tools/tolvane/progress_display.h"
#include "tools/tolvane/sky_angles.h"

namespace tolvane::cli {
namespace {

// The driver answers completion from its cache and asks the mount every 2 s; four
// polls a second keep the distance shown fresh without flooding the line.
constexpr std::chrono::milliseconds PollEvery{250};

// "" for a motion that got where it went; else what the host saw instead.
std::string endedWithout(const std::string& action,
                         const host::MotionEnds& ended) {
    if (ended.parkNeverStarted)
        return "the " + action + " did not start: the mount took the command but stands still";
    if (ended.parkTimedOut) {
        const double limit = std::chrono::duration<double>(host::MountHost::ParkTimeLimit).count();
        return "the " + action + " did not end within " + minutesText(limit) +
               "; the mount was stopped: " + SlewStopLeaves;
    }
    return "";
}

// The angle from where the mount points now to a place fixed to the horizon.
double degreesTo(const host::Horizontal& place, const host::MountSnapshot& now) {
    const double sidereal =
        host::localSiderealHours(std::chrono::system_clock::now(), now.eastLongitude);
    const host::Horizontal at = host::horizontalOf(
        host::hourAngleHours(sidereal, now.rightAscension), now.declination, now.latitude);
    // Azimuth and altitude make a sphere as RA and Dec do.
    return host::separationDegrees(at.azimuthDegrees / DegreesPerHour, at.altitudeDegrees,
                                   place.azimuthDegrees / DegreesPerHour, place.altitudeDegrees);
}

}  // namespace

std::string followMotion(MountSession& session, InterruptWatch& interrupt,
                         const FollowedMotion& motion, double timeLimitSeconds,
                         std::ostream& progress, bool terminal) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const Clock::time_point giveUpAt = start + std::chrono::duration_cast<Clock::duration>(
                                                   std::chrono::duration<double>(timeLimitSeconds));
    ProgressDisplay display(progress, terminal, motion.action);

    // A motion this command can no longer follow is stopped, not left running unseen.
    const auto stopUnfollowedMotion = [&](int failed) {
        display.finish();
        return stopCutShortMotion(session, interrupt, motion.action,
                                  "could not be followed: " + session.failure(failed),
                                  SlewStopLeaves);
    };
    Clock::time_point nextPoll = start;
    std::optional<LineRecovery> lost;  // once the line was lost during the motion
    for (;;) {
        if (interrupt.interrupted()) {
            display.finish();
            return stopInterruptedMotion(session, interrupt, motion.action, SlewStopLeaves);
        }
        host::MountSnapshot now;
        session.watchLine();
        const int polled = session.host().poll(now);
        if (polled != result::Ok && !session.linkLost()) return stopUnfollowedMotion(polled);
        if (polled != result::Ok) {
            // The mount ends a goto or park by itself: followed on once it answers.
            display.finish();
            lost = recoverLine(session, interrupt, giveUpAt, progress);
            if (interrupt.interrupted())
                return stopInterruptedMotion(session, interrupt, motion.action, SlewStopLeaves);
            if (!lost->relinked) return notRecovered(motion.action, *lost, timeLimitSeconds);
            continue;
        }

        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        std::optional<double> left;
        if (motion.target)
            left = host::separationDegrees(now.rightAscension, now.declination,
                                           motion.target->ra, motion.target->dec);
        else if (motion.standsAt && now.siteKnown)
            left = degreesTo(*motion.standsAt, now);
        display.show(left, elapsed);

        if (!motion.runs(session.host().ledger())) {
            display.finish();
            const std::string missed = endedWithout(motion.action, now.ended);
            if (!lost) return missed;
            // Its end was seen, but not all of it: still a failure.
            return lostDuring(motion.action, *lost) + "; linked again, the " + motion.action +
                   (missed.empty() ? " was followed to its end" : " was followed: " + missed);
        }

        nextPoll = std::max(nextPoll + PollEvery, Clock::now());
        const bool late = nextPoll >= giveUpAt;
        if (interrupt.waitUntil(late ? giveUpAt : nextPoll) || late) {
            display.finish();
            if (interrupt.interrupted())
                return stopInterruptedMotion(session, interrupt, motion.action, SlewStopLeaves);
            return stopCutShortMotion(session, interrupt, motion.action,
                                      "did not end within " + minutesText(timeLimitSeconds),
                                      SlewStopLeaves);
        }
    }
}

}  // namespace tolvane::cli
