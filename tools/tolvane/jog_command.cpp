// jog n|s|e|w RATE SECONDS: one axis moves for a while at one of the driver's rates.
#include <chrono>
#include <ostream>
#include <vector>

#include "tools/tolvane/argument_checks.h"
#include "tools/tolvane/lost_line_recovery.h"
#include "tools/tolvane/motion_stop.h"
#include "tools/tolvane/subcommands.h"

namespace tolvane::cli {
namespace {

constexpr int RateNameSize = 16;

// The rate names as the driver gives them ("1x" … "256x"), in index order.
std::vector<std::string> driverRateNames(OpenLoopMoveInterface& jog) {
    // Reading stops at the first index the driver refuses, without skipping it, so a name's place
    // in the list is always the driver's own index for that rate.
    std::vector<std::string> names;
    const int count = jog.openLoopRateCount();
    for (int index = 0; index < count; ++index) {
        char name[RateNameSize] = {};
        int size = RateNameSize - 1;  // keeps the last byte for the terminator
        int asked = index;
        if (jog.rateNameFromIndexOpenLoopMove(asked, name, size) != result::Ok) break;
        names.emplace_back(name);
    }
    return names;
}

// Indexed by request.direction, so the order must match the direction numbers startJog takes.
const char* const DirectionNames[] = {"north", "south", "east", "west"};

}  // namespace

// Checks arguments that need the driver's or the mount's own data, and returns "" when nothing
// stands in the way. For a jog it also fills in jogRate and jogRateName, which runJog relies on,
// so it has to run first.
std::string driverArgumentProblem(MountSession& session, Request& request) {
    // The driver would send 0/0 and erase the mount's site.
    if (sendsSite(request)) return session.siteNeeded("sending the site");
    if (request.subcommand != Subcommand::Jog) return "";
    const std::vector<std::string> names = driverRateNames(session.mount().moves());
    const auto rate = readJogRate(request.jogRateText, names);
    if (!rate.ok()) return rate.problem;
    request.jogRate = rate.value;
    request.jogRateName = names[static_cast<std::size_t>(rate.value)];
    return "";
}

std::string runJog(MountSession& session, const Request& request, Report& report,
                   Console& console) {
    const int axis = host::axisOfDirection(request.direction);
    const std::string refused = session.startProblem(host::MotionKind::Jog, axis);
    if (!refused.empty()) return refused;
    // Set up before the axis starts: a signal during startJog is then noted instead of ending the
    // program with the mount moving.
    InterruptWatch interrupt;
    session.watchLine();
    const int started = session.host().startJog(request.direction, request.jogRate);
    // Looked at before the start's result, so an interrupt leads to a stop even when startJog
    // reported an error.
    if (interrupt.interrupted()) return stopInterruptedMotion(session, interrupt, "jog");
    if (started != result::Ok) return session.failure(started);
    console.messages << "jog: " << DirectionNames[request.direction] << " at "
                     << request.jogRateName << " for " << request.jogSeconds << " s\n"
                     << std::flush;

    // The time counts from here, after startJog has returned. The seconds may have a fraction, so
    // they pass through a double: 2.5 s becomes 2500 ms' worth of clock ticks.
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                           std::chrono::duration<double>(request.jogSeconds));
    if (interrupt.waitUntil(until)) return stopInterruptedMotion(session, interrupt, "jog");
    // Reached only when the time ran out undisturbed. The watch is still in place, so a signal
    // during the stop does not cut it short.
    const ConfirmedStop stopped = stopConfirmed(session, endJog(session, axis));
    if (stopped.outcome == StopOutcome::Failed && session.linkLost()) {
        // The jog runs on in the mount: it is stopped once the line is back.
        const auto giveUpAt = std::chrono::steady_clock::now() +
                              std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                  std::chrono::duration<double>(request.timeLimitSeconds));
        // The time limit starts anew at the loss of the line, not at the start of the jog. The
        // same watch is handed on to the recovery.
        const LineRecovery lost = recoverLine(session, interrupt, giveUpAt, console.messages);
        if (!lost.relinked) return notRecovered("jog", lost, request.timeLimitSeconds);
        // Even a successful recovery returns a text, so the jog counts as failed and no rows are
        // reported.
        return lostDuring("jog", lost) + "; once linked again: " +
               (lost.stopped.empty() ? "nothing ran" : lost.stopped);
    }
    if (stopped.outcome == StopOutcome::Failed)
        return stopped.detail + "; the mount may still be moving";
    // The rows below are added only for a mount confirmed standing.
    if (stopped.outcome != StopOutcome::Standing) return "at the end of the jog, " + stopped.detail;
    report.add("direction", DirectionNames[request.direction]);
    report.add("rate", request.jogRateName);
    report.add("seconds", request.jogSeconds, 1);
    return "";
}

}  // namespace tolvane::cli
