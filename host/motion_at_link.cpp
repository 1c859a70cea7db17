// At link, motion nobody started: an axis that moved faster than tracking
// explains between the link's position read and a later one, with no slew
// reported, runs on from a host gone without its stops. It is stopped.
#include <cmath>
#include <cstdio>
#include <string>

#include "host/mount_host.h"
#include "tolvane/x2/extension_capabilities.h"
#include "tolvane/x2/motion_values.h"
#include "tolvane/x2/result_codes.h"

namespace tolvane::host {
namespace {

using namespace std::chrono_literals;

// Long enough for a stray jog of the slowest speeds to show above a reading's noise.
constexpr MountHost::Clock::duration SecondReadAfter = 400ms;
constexpr double SiderealDegreesPerSecond = SiderealRate / 3600.0;
// Faster than this on the sky, beyond what tracking (or its absence) explains.
constexpr double StrayDegreesPerSecond = 2.0 * SiderealDegreesPerSecond;
constexpr double Pi = 3.14159265358979323846;

}  // namespace

void MountHost::checkMotionAtLink(MountSnapshot& read) {
    if (!motionCheckDue_) return;
    // A slew the mount reports explains itself; this host's own motions are its own.
    if (ledger_.toStop() || read.slewing || reported_state::isSlewing(read.systemState) ||
        read.parked) {
        motionCheckDue_ = false;
        return;
    }
    const double seconds = std::chrono::duration<double>(now_() - linkReadAt_).count();
    if (now_() - linkReadAt_ < SecondReadAfter) return;
    motionCheckDue_ = false;
    const double decSpeed = std::fabs(read.declination - linkDeclination_) / seconds;
    double raHours = std::remainder(read.rightAscension - linkRightAscension_, 24.0);
    // Standing still, the mount's right ascension grows with the sidereal time.
    const double drift = read.tracking ? 0.0 : SiderealDegreesPerSecond;
    const double raSpeed = std::fabs(raHours * 15.0 / seconds - drift) *
                           std::cos(read.declination * Pi / 180.0);
    const double speeds[AxisCount] = {decSpeed, std::fabs(raSpeed)};
    for (int axis = 0; axis < AxisCount; ++axis) {
        if (speeds[axis] <= StrayDegreesPerSecond) continue;
        char words[160];
        std::snprintf(words, sizeof words,
                      "the %s axis was moving on its own (%.3f degrees a second) with no slew "
                      "reported",
                      axisName(axis), speeds[axis]);
        const int stopped = stopAxis(axis);
        std::string said = words;
        said += stopped == result::Ok ? ": stopped" : ": it did not stop: " + describe(stopped);
        if (!stopNote_.empty()) said += " (" + stopNote_ + ")";
        read.stopped += (read.stopped.empty() ? "" : "; ") + said;
    }
}

}  // namespace tolvane::host
