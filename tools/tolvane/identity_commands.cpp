// info and status: what the mount is, and where it points. A query that failed is
// reported as a failure, never as the mount's state.
#include <cstdio>

#include "host/text_sink.h"
#include "sim/wire_log.h"
#include "tolvane/x2/extension_capabilities.h"
#include "tools/tolvane/sky_angles.h"
#include "tools/tolvane/slew_readiness_fix.h"
#include "tools/tolvane/subcommands.h"
#include "tools/tolvane/tracking_rate_names.h"

namespace tolvane::cli {
namespace {

using DeviceTextQuery = void (HardwareInfoInterface::*)(TextOutInterface&);

struct MountText {
    const char* name;
    DeviceTextQuery query;
};

// Texts the mount itself gives, asked for anew each time.
constexpr MountText MountTexts[] = {
    {"model", &HardwareInfoInterface::reportModel},
    {"firmware", &HardwareInfoInterface::reportFirmware},
    {"device name", &HardwareInfoInterface::reportDeviceName},
};

std::string deviceText(MountDriverInterface& driver, DeviceTextQuery query) {
    host::TextSink sink;
    (driver.*query)(sink);
    return sink.text();
}

// A silent mount or a failed port since watchLine, or an answer the driver gave
// without a link; a garbled text is shown as not known.
std::string queryProblem(MountSession& session) {
    if (session.lineFailed()) return session.failure(result::CommandFailed);
    if (!session.linked()) return session.failure(result::NotLinked);
    return "";
}

// The mount's site as "latitude/longitude", longitude east-positive.
void addMountSite(Report& report, const MountStatusReport& mount) {
    if (!mount.siteSet) {
        report.add("mount site", "not set", nullptr);
        return;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%f/%f", mount.latitude, mount.eastLongitude);
    report.add("mount site", text,
               nlohmann::json{{"latitude", mount.latitude}, {"longitude", mount.eastLongitude}});
}

}  // namespace

std::string runInfo(MountSession& session, const Request&, Report& report, Console&) {
    MountDriverInterface& driver = session.driver();
    for (const MountText& entry : MountTexts) {
        session.watchLine();
        const std::string text = deviceText(driver, entry.query);
        const std::string problem = queryProblem(session);
        if (!problem.empty()) return problem;
        if (text.empty())
            report.add(entry.name, "(not known: the mount gave no usable answer)", nullptr);
        else report.add(entry.name, sim::printableBytes(text), text);
    }
    char version[32];
    std::snprintf(version, sizeof version, "%g", driver.reportDriverVersion());
    report.add("driver version", version);
    report.add("driver", deviceText(driver, &HardwareInfoInterface::reportDescription));
    report.note("port",
                session.port() + (session.onBuiltInSimulator() ? " (built-in simulator)" : ""));
    report.add("plug-in", session.pluginPath());
    return "";
}

// The position, then the status and time zone once; every other row is the
// plug-in's record of that status.
std::string runStatus(MountSession& session, const Request&, Report& report, Console&) {
    double ra = 0.0;
    double dec = 0.0;
    session.watchLine();
    const int position = session.driver().reportRaDec(ra, dec);
    if (position != result::Ok) return session.failure(position);

    SlewReadiness readiness;
    host::TextSink verdict;
    session.watchLine();
    const int read = session.mount().features().reportSlewReadiness(readiness, verdict);
    if (read != result::Ok) return session.failure(read);
    MountStatusReport mount;
    const int held = session.mount().mountStatus().reportMountStatus(mount);
    if (held != result::Ok) return session.failure(held);

    report.note("position", rightAscensionText(ra) + " " + declinationText(dec));
    report.add("ra hours", rightAscensionShown(ra, 6), 6);
    report.add("dec degrees", dec, 6);
    report.add("beyond the pole", mount.beyondThePole);
    addTrackingRates(report, mount.tracking, mount.raRate, mount.decRate);
    report.add("parked", mount.parked);
    report.add("site set", mount.siteSet);
    report.add("gps", mount.gpsStateWords);
    report.add("time source", mount.timeSourceWords);
    report.add("system state", mount.systemStateWords);
    report.add("rate code", mount.trackingRateWords);
    addMountSite(report, mount);
    report.add("verdict", verdict.text());
    const std::string fix = slewReadinessFix(readiness);
    if (!fix.empty()) report.add("to slew", fix);
    return "";
}

}  // namespace tolvane::cli
