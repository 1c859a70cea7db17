// park and unpark, each followed until the mount reports it done.
#include "tools/tolvane/motion_follower.h"
#include "tools/tolvane/motion_stop.h"
#include "tools/tolvane/sky_angles.h"
#include "tools/tolvane/subcommands.h"

namespace tolvane::cli {
namespace {

// One row per direction lets runParking serve both. start is the host call that begins the motion,
// and runs picks the ledger flag that stays set while it lasts. parkedAfter selects the kind of
// motion to check, whether the park position is read, and the value reported at the end.
struct ParkingMotion {
    const char* action;
    int (host::MountHost::*start)();
    bool (*runs)(const host::MotionLedger& ledger);
    bool parkedAfter;
};

constexpr ParkingMotion Park{"park", &host::MountHost::startPark,
                             [](const host::MotionLedger& ledger) { return ledger.park; }, true};
constexpr ParkingMotion Unpark{"unpark", &host::MountHost::startUnpark,
                               [](const host::MotionLedger& ledger) { return ledger.unpark; },
                               false};

// Where the mount parks, to show the way left; none when it cannot be read.
std::optional<host::Horizontal> parkPosition(MountSession& session) {
    // The plug-in gives azimuth in hours, so 6 hours becomes 90 degrees. Horizontal takes altitude
    // first, the reverse of the call's order.
    double azimuthHours = 0.0;
    double altitude = 0.0;
    session.watchLine();
    if (session.mount().features().reportParkPosition(azimuthHours, altitude) != result::Ok)
        return std::nullopt;
    return host::Horizontal{altitude, azimuthHours * DegreesPerHour};
}

std::string runParking(const ParkingMotion& parking, MountSession& session,
                       const Request& request, Report& report, Console& console) {
    const std::string refused = session.startProblem(
        parking.parkedAfter ? host::MotionKind::Park : host::MotionKind::Unpark);
    if (!refused.empty()) return refused;
    std::optional<host::Horizontal> standsAt;
    if (parking.parkedAfter) standsAt = parkPosition(session);
    // Watching begins before the command is sent, and an interrupt is handled before begun is
    // looked at: even a start that answered with a failure may have set the mount moving.
    InterruptWatch interrupt;
    session.watchLine();
    const int begun = (session.host().*parking.start)();
    if (interrupt.interrupted())
        return stopInterruptedMotion(session, interrupt, parking.action, SlewStopLeaves);
    if (begun != result::Ok) return session.failure(begun);
    // The empty third field is the sky target a goto would give. standsAt stays empty for unpark,
    // or when the park position could not be read, and the motion is followed all the same.
    const FollowedMotion motion{parking.action, parking.runs, std::nullopt, standsAt};
    const std::string ended = followMotion(session, interrupt, motion, request.timeLimitSeconds,
                                           console.messages, console.terminal);
    if (!ended.empty()) return ended;
    report.add("parked", parking.parkedAfter);
    return "";
}

}  // namespace

std::string runPark(MountSession& session, const Request& request, Report& report,
                    Console& console) {
    return runParking(Park, session, request, report, console);
}

std::string runUnpark(MountSession& session, const Request& request, Report& report,
                      Console& console) {
    return runParking(Unpark, session, request, report, console);
}

}  // namespace tolvane::cli
