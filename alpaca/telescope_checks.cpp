/*
 * Holds checks the telescope members share. A check answers with a done reply for a pass or an
 * error reply ready to send, so callers test it with failed() and return it unchanged. The checks
 * judge only the values or the snapshot they are given and do not talk to the mount.
 */
#include "alpaca/telescope_checks.h"

#include "alpaca/motion_state.h"
#include "host/motion_problem.h"
#include "tolvane/x2/motion_values.h"

namespace tolvane::alpaca {

MemberReply coordinatesProblem(double raHours, double decDegrees) {
    // RA is judged first, so a call with both values bad is told of RA alone.
    if (!raInSky(raHours))
        return errorReply(error_number::InvalidValue,
                          "RightAscension " + std::to_string(raHours) +
                              " is outside 0 to 24 hours (24 excluded)");
    if (!decInSky(decDegrees))
        return errorReply(error_number::InvalidValue,
                          "Declination " + std::to_string(decDegrees) +
                              " is outside -90 to +90 degrees");
    return doneReply();
}

MemberReply pollProblem(const host::MountSnapshot& mount) {
    if (mount.read) return doneReply();
    return errorReply(error_number::LineFailed,
                      "the mount did not answer the last poll: " + mount.pollProblem);
}

MemberReply siteProblem(const host::MountSnapshot& mount) {
    if (mount.siteKnown) return doneReply();
    return errorReply(error_number::InvalidOperation,
                      host::motion_problem::sentence(host::motion_problem::SiteUnset));
}

const char* driveRateName(int driveRate) {
    static constexpr const char* Names[drive_rate::Count] = {"sidereal", "lunar", "solar", "King"};
    // The range test comes before the index: -1 and drive_rate::Count both give "unknown".
    return driveRate >= 0 && driveRate < drive_rate::Count ? Names[driveRate] : "unknown";
}

}  // namespace tolvane::alpaca
