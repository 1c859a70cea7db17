// info and status: what the mount is, and where it points.
#include "host/text_sink.h"
#include "tolvane/x2/capability_ids.h"
#include "tools/tolvane/sky_angles.h"
#include "tools/tolvane/status_panel.h"
#include "tools/tolvane/subcommands.h"
#include "tools/tolvane/tracking_rate_names.h"

namespace tolvane::cli {
namespace {

using DeviceTextQuery = void (HardwareInfoInterface::*)(TextOutInterface&);

std::string deviceText(MountDriverInterface& driver, DeviceTextQuery query) {
    host::TextSink sink;
    (driver.*query)(sink);
    return sink.text();
}

}  // namespace

std::string runInfo(MountSession& session, const Request&, Report& report, Console&) {
    MountDriverInterface& driver = session.driver();
    report.add("model", deviceText(driver, &HardwareInfoInterface::reportModel));
    report.add("firmware", deviceText(driver, &HardwareInfoInterface::reportFirmware));
    report.add("device name", deviceText(driver, &HardwareInfoInterface::reportDeviceName));
    report.add("driver version", driver.reportDriverVersion(), 2);
    report.add("driver", deviceText(driver, &HardwareInfoInterface::reportDescription));
    report.add("port", session.port());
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
        geometry->queryBeyondPole(beyondPole);
        report.add("beyond the pole", beyondPole);
    }
    if (auto* tracking = session.capability<TrackingRatesInterface>(capability::TrackingRates)) {
        bool on = false;
        double raRate = 0.0;
        double decRate = 0.0;
        session.watchLine();
        const int rates = tracking->reportTrackingRates(on, raRate, decRate);
        if (rates != driver_result::Ok) return session.failure(rates, "tracking query");
        report.add("tracking", on);
        report.add("tracking rate", on ? trackingRateName(raRate) : "none");
        report.add("ra rate", raRate, 7);
        report.add("dec rate", decRate, 7);
    }
    if (auto* park = session.capability<ParkInterface>(capability::Park))
        report.add("parked", park->queryParked());
    if (auto* sync = session.capability<SyncMountInterface>(capability::SyncMount))
        report.add("site set", sync->querySynced());

    std::string panelProblem;
    const std::vector<PanelText> panel = readStatusPanel(session, panelProblem);
    if (!panelProblem.empty()) return panelProblem;
    for (const PanelText& line : panel) report.add(line.name, line.text);
    return "";
}

}  // namespace tolvane::cli
