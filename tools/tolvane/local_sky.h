#pragma once
// The sky over the mount now: its site as the mount holds it, the sidereal time
// there by the computer's clock (the one the link pushes), and what that makes of
// a target.
#include <optional>
#include <string>

#include "tools/tolvane/mount_session.h"

namespace tolvane::cli {

struct MountSite {
    double latitude = 0.0;
    double eastLongitude = 0.0;
};

// The site the mount holds; empty with problem set when it holds none or the read failed.
std::optional<MountSite> readMountSite(MountSession& session, std::string& problem);

// The RA that stands at hourAngleHours west of the meridian at the site now; empty
// with problem set when the site is not known.
std::optional<double> rightAscensionAtHourAngle(MountSession& session, double hourAngleHours,
                                                std::string& problem);

struct LocalAltitude {
    double degrees = 0.0;
    MountSite site;
};

// The altitude of RA DEC at the mount's site now; empty when the site is not known.
std::optional<LocalAltitude> altitudeNow(MountSession& session, double raHours, double decDegrees);

// "12° below the horizon at 45.5N 7.25E now"; "" when it stands above.
std::string belowTheHorizonText(const LocalAltitude& altitude);

// Why a slew to RA DEC was rejected, as a fact, when the sky says why: "05h55m10.3s
// +07d24m25s is 12° below the horizon at 45.5N 7.25E now", or under the mount's
// altitude limit. "" when the target stands above both, or either is not known.
std::string belowTheHorizon(MountSession& session, double raHours, double decDegrees);

}  // namespace tolvane::cli
