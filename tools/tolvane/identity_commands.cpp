// info and status: what the mount is, and where it points. A query that failed is
// reported as a failure, never as the mount's state.
#include <cstdio>

#include "host/text_sink.h"
#include "sim/wire_log.h"
#include "tolvane/x2/capability_ids.h"
#include "tools/tolvane/site_check.h"
#include "tools/tolvane/sky_angles.h"
#include "tools/tolvane/status_panel.h"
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

// A failed query since watchLine, or an answer the driver gave without a link.
std::string queryProblem(MountSession& session, const std::string& what) {
    if (!session.linked()) return session.failure(driver_result::NotLinked, what);
    if (session.lineFailed()) return session.failure(driver_result::CommandFailed, what);
    return "";
}

// A yes or no the driver answers without a result code; a failed query is no answer.
template <class Query>
std::string addYesNo(MountSession& session, Report& report, const char* name, const char* what,
                     Query query) {
    session.watchLine();
    const bool yes = query();
    const std::string problem = queryProblem(session, what);
    if (problem.empty()) report.add(name, yes);
    return problem;
}

// The panel shows the mount's site as "latitude/longitude", longitude east-positive.
void addMountSite(Report& report, const std::string& name, const std::string& text) {
    double latitude = 0.0;
    double longitude = 0.0;
    char rest = 0;
    if (std::sscanf(text.c_str(), "%lf/%lf%c", &latitude, &longitude, &rest) == 2) {
        report.add(name, text, nlohmann::json{{"latitude", latitude}, {"longitude", longitude}});
        return;
    }
    report.add(name, text);
}

}  // namespace

std::string runInfo(MountSession& session, const Request&, Report& report, Console&) {
    MountDriverInterface& driver = session.driver();
    for (const MountText& entry : MountTexts) {
        session.watchLine();
        const std::string text = deviceText(driver, entry.query);
        const std::string problem = queryProblem(session, std::string(entry.name) + " query");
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

std::string runStatus(MountSession& session, const Request&, Report& report, Console&) {
    MountDriverInterface& driver = session.driver();
    double ra = 0.0;
    double dec = 0.0;
    session.watchLine();
    const int position = driver.reportRaDec(ra, dec);
    if (position != driver_result::Ok) return session.failure(position, "position query");
    report.note("position", rightAscensionText(ra) + " " + declinationText(dec));
    report.add("ra hours", ra, 6);
    report.add("dec degrees", dec, 6);

    if (auto* geometry = session.capability<AsymmetricalEquatorialInterface>(
            capability::AsymmetricalEquatorial)) {
        bool beyondPole = false;
        session.watchLine();
        const int side = geometry->queryBeyondPole(beyondPole);
        if (side != driver_result::Ok) return session.failure(side, "pier side query");
        report.add("beyond the pole", beyondPole);
    }
    // First: the rows below come from the status this reads, and a reply it cannot read fails here.
    bool siteSet = false;
    std::string problem = readSiteSet(session, siteSet);
    if (!problem.empty()) return problem;
    if (auto* tracking = session.capability<TrackingRatesInterface>(capability::TrackingRates)) {
        bool on = false;
        double raRate = 0.0;
        double decRate = 0.0;
        session.watchLine();
        const int rates = tracking->reportTrackingRates(on, raRate, decRate);
        if (rates != driver_result::Ok) return session.failure(rates, "tracking query");
        addTrackingRates(report, on, raRate, decRate);
    }
    if (auto* park = session.capability<ParkInterface>(capability::Park))
        problem = addYesNo(session, report, "parked", "park state query",
                           [park] { return park->queryParked(); });
    if (!problem.empty()) return problem;
    report.add("site set", siteSet);

    std::string panelProblem;
    const std::vector<PanelText> panel = readStatusPanel(session, panelProblem);
    if (!panelProblem.empty()) return panelProblem;
    for (const PanelText& line : panel) {
        if (line.name == std::string("mount site")) addMountSite(report, line.name, line.text);
        else report.add(line.name, line.text);
    }
    return "";
}

}  // namespace tolvane::cli
