// The site and the clock: writes push to the mount; the elevation, which the
// mount does not hold, stays in the settings file.
#include <algorithm>
#include <cmath>

#include "alpaca/device_session.h"
#include "alpaca/member_table.h"
#include "alpaca/telescope_checks.h"
#include "alpaca/utc_text.h"
#include "host/observing_site.h"
#include "tolvane/x2/mount_clock_range.h"
#include "tolvane/x2/result_codes.h"

namespace tolvane::alpaca {
namespace {

constexpr double LowestElevation = -300.0;
constexpr double HighestElevation = 10000.0;

// Tries three sources in order: the mount's site, then the half a client has written while the
// mount had none, then the error. With only a latitude written, the latitude reads back and the
// longitude is InvalidOperation.
MemberReply readSite(const MemberCall& call, bool latitude) {
    const host::MountSnapshot mount = call.session.snapshot();
    if (mount.siteKnown) return valueReply(latitude ? mount.latitude : mount.eastLongitude);
    const MotionState given = call.session.motion();
    const std::optional<double>& half = latitude ? given.siteLatitude : given.siteEastLongitude;
    if (half) return valueReply(*half);
    // Reached only when siteKnown is false, so this always returns the error and never a done
    // reply.
    return siteProblem(mount);
}

// The mount takes a site whole, while clients write latitude and longitude in separate calls. The
// half not in this call comes from the mount's site if known, otherwise from an earlier write.
MemberReply writeSite(const MemberCall& call, bool latitude) {
    const double value = call.parameters.number(latitude ? "SiteLatitude" : "SiteLongitude");
    const double limit = latitude ? 90.0 : 180.0;
    // Both limits are allowed, so 90 and -180 pass. NaN compares false with any limit and needs
    // the finite test.
    if (!std::isfinite(value) || std::fabs(value) > limit)
        return errorReply(error_number::InvalidValue,
                          std::string(latitude ? "SiteLatitude " : "SiteLongitude ") +
                              std::to_string(value) + " is outside -" + std::to_string(int(limit)) +
                              " to +" + std::to_string(int(limit)) + " degrees");
    DeviceSession& session = call.session;
    return session.command([&](host::MountHost& host) {
        host::PluginMount& plugin = host.plugin();
        const host::MountSnapshot mount = session.snapshot();
        const MotionState given = session.motion();
        // On a mount without a site, writing latitude 45 leaves the longitude empty and only
        // stores the 45. Writing longitude 7 next finds that 45 here, and the pair 45, 7 is
        // pushed.
        std::optional<double> lat = latitude ? std::optional<double>(value)
                                             : mount.siteKnown ? mount.latitude : given.siteLatitude;
        std::optional<double> lon = !latitude ? std::optional<double>(value)
                                    : mount.siteKnown ? mount.eastLongitude
                                                      : given.siteEastLongitude;
        if (!lat || !lon) {
            // Pushing half a site would give the mount 0 for the other half.
            session.update([&](MotionState& state) {
                // The half not in this call is empty here, so storing both keeps just the new
                // value; writing the same half again replaces it.
                state.siteLatitude = lat;
                state.siteEastLongitude = lon;
            });
            return doneReply();
        }
        const host::ObservingSite site{*lat, *lon};
        // This is the host's check of the whole pair, not the snapshot check of the same name;
        // empty text means the site is accepted.
        const std::string problem = host::siteProblem(site);
        if (!problem.empty()) return errorReply(error_number::InvalidValue, problem);
        // The push takes no arguments, so the site must be set on the facade before it.
        plugin.facade().setSite(site);
        const int pushed = plugin.push().pushSiteNow();
        if (pushed != result::Ok) return session.refusal(pushed);
        // Done only after the mount took the site. If the push is refused, the half stored earlier
        // stays, so the client need only send the other half again.
        session.noteSite(site.latitude, site.eastLongitude);
        session.update([](MotionState& state) {
            state.siteLatitude.reset();
            state.siteEastLongitude.reset();
        });
        return doneReply();
    });
}

// Seconds since 1970 (Julian date 2440587.5) of the mount clock's first instant.
constexpr double MountClockFirstUnixSeconds = (MountClockFirstJulianDate - 2440587.5) * 86400.0;
// 2262-01-01: within what this computer's clock (nanoseconds since 1970) holds.
constexpr double SystemClockLastUnixSeconds = 9214646400.0;

// Text that cannot be read as a date throws BadRequest; a readable date outside the range is an
// InvalidValue reply naming both ends.
MemberReply writeUtc(const MemberCall& call) {
    const std::string text = call.parameters.text("UTCDate");
    const std::optional<double> seconds = parseUtcSeconds(text);
    if (!seconds) throw BadRequest("UTCDate '" + text + "' is not an ISO 8601 date and time");
    // Judged whole before anything is sent: the mount's clock counts from J2000 in 13
    // digits, this computer's ends in 2262.
    const double last = std::min(MountClockFirstUnixSeconds + MountClockLastMilliseconds / 1000.0,
                                 SystemClockLastUnixSeconds);
    const std::optional<std::chrono::system_clock::time_point> instant = instantOf(*seconds);
    // The empty instant is tested first, as it is dereferenced further down. Both ends of the
    // range are accepted.
    if (!instant || *seconds < MountClockFirstUnixSeconds || *seconds > last)
        return errorReply(error_number::InvalidValue,
                          "UTCDate " + text + " is outside the mount's clock, " +
                              utcText(*instantOf(MountClockFirstUnixSeconds)) + " to " +
                              utcText(*instantOf(last)));
    DeviceSession& session = call.session;
    return session.onMount([&](host::MountHost& host) {
        // The session's clock is set first, because pushClockNow is given no time of its own. The
        // push's result is handed to onMount, which supplies the reply.
        session.setUtc(*instant);
        return host.plugin().push().pushClockNow();
    });
}

}  // namespace

void addSiteMembers(MemberTable& table) {
    // Makes a Get and a Put for each half; the captured flag tells the shared readSite and
    // writeSite which one is meant.
    for (const bool latitude : {true, false}) {
        const char* name = latitude ? "sitelatitude" : "sitelongitude";
        table.add(name, Verb::Get, Needs::Link,
                  [latitude](const MemberCall& call) { return readSite(call, latitude); });
        table.add(name, Verb::Put, Needs::Link,
                  [latitude](const MemberCall& call) { return writeSite(call, latitude); });
    }
    table.add("siteelevation", Verb::Get, Needs::Nothing, [](const MemberCall& call) {
        // The mount holds none: the stored value, 0 until one is written.
        return valueReply(call.session.settings().siteElevation().value_or(0.0));
    });
    table.add("siteelevation", Verb::Put, Needs::Nothing, [](const MemberCall& call) {
        const double metres = call.parameters.number("SiteElevation");
        // The message below spells out -300 and 10000 as text, so it must change along with the
        // two constants.
        if (!std::isfinite(metres) || metres < LowestElevation || metres > HighestElevation)
            return errorReply(error_number::InvalidValue,
                              "SiteElevation " + std::to_string(metres) +
                                  " m is outside -300 to 10000 m");
        // Empty text means the elevation was stored; otherwise the text is the reason and goes to
        // the client as SettingsFailed.
        const std::string problem = call.session.settings().storeSiteElevation(metres);
        if (!problem.empty()) return errorReply(error_number::SettingsFailed, problem);
        return doneReply();
    });
    table.add("utcdate", Verb::Get, Needs::Link,
              [](const MemberCall& call) { return valueReply(utcText(call.session.utcNow())); });
    table.add("utcdate", Verb::Put, Needs::Link, writeUtc);
}

}  // namespace tolvane::alpaca
