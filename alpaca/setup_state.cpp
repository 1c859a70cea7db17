#include "alpaca/setup_state.h"

#include <chrono>
#include <ctime>

#include "alpaca/device_session.h"
#include "host/mount_feature_values.h"
#include "host/text_sink.h"
#include "tolvane/x2/result_codes.h"

namespace tolvane::alpaca {
namespace {

using nlohmann::json;

constexpr double DegreesPerHour = 15.0;

std::string linkText(DeviceSession& session) {
    switch (session.linkState()) {
    case LinkState::Down: {
        const std::string problem = session.linkProblem();
        return problem.empty() ? "not linked" : "not linked: " + problem;
    }
    case LinkState::Linking:
        return "linking…";
    case LinkState::Up:
        return "linked";
    case LinkState::Lost:
        return "lost (" + session.linkProblem() + "); linking again";
    case LinkState::Unlinking:
        return "closing";
    }
    return "";
}

std::string utcNow() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[64];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &utc);
    return text;
}

json range(host::DegreeRange degrees) { return json::array({degrees.low, degrees.high}); }

// The four checks and the verdict, as the plug-in's status panel makes them.
void readReadiness(DeviceSession& session, json& state) {
    state["readiness"] = nullptr;
    const MemberReply reply = session.command([&](MountPlugin& plugin) {
        SlewReadiness readiness;
        host::TextSink verdict;
        const int code = plugin.features().reportSlewReadiness(readiness, verdict);
        if (code != result::Ok) return session.refusal(code);
        const bool good = readiness.siteValid && readiness.utcOffsetRead &&
                          readiness.daylightSavingRead && readiness.zeroPositionConfirmed;
        state["readiness"] = {{"siteValid", readiness.siteValid},
                              {"utcOffsetRead", readiness.utcOffsetRead},
                              {"daylightSavingRead", readiness.daylightSavingRead},
                              {"zeroPositionConfirmed", readiness.zeroPositionConfirmed},
                              {"verdict", verdict.text()},
                              {"good", good}};
        return doneReply();
    });
    state["readinessProblem"] = failed(reply) ? reply.errorMessage : "";
}

void readSite(DeviceSession& session, json& state) {
    state["site"] = nullptr;
    const MemberReply reply = session.command([&](MountPlugin& plugin) {
        double latitude = 0.0;
        double eastLongitude = 0.0;
        const int code = plugin.mountStatus().reportMountSite(latitude, eastLongitude);
        if (code != result::Ok) return session.refusal(code);
        state["site"] = {{"latitude", latitude}, {"longitude", eastLongitude}};
        return doneReply();
    });
    state["siteProblem"] = failed(reply) ? reply.errorMessage : "";
}

// What the mount holds, to fill the forms; what cannot be read is left out.
json readSettings(DeviceSession& session) {
    json settings = json::object();
    session.command([&](MountPlugin& plugin) {
        MountFeaturesInterface& features = plugin.features();
        double azimuthHours = 0.0;
        double altitude = 0.0;
        if (features.reportParkPosition(azimuthHours, altitude) == result::Ok) {
            settings["parkAzimuth"] = azimuthHours * DegreesPerHour;
            settings["parkAltitude"] = altitude;
        }
        int limit = 0;
        if (features.reportAltitudeLimit(limit) == result::Ok) settings["altitudeLimit"] = limit;
        int treatment = 0;
        int degrees = 0;
        if (features.reportMeridianTreatment(treatment, degrees) == result::Ok &&
            (treatment == 0 || treatment == 1)) {
            settings["meridianTreatment"] = host::MeridianTreatmentNames[treatment];
            settings["meridianDegrees"] = degrees;
        }
        host::SkyFacade& facade = plugin.facade();
        if (facade.hasSite()) {
            settings["siteLatitude"] = facade.latitude();
            settings["siteLongitude"] = -facade.longitude();
        }
        return doneReply();
    });
    return settings;
}

}  // namespace

json readSetupState(DeviceSession& session, const std::string& serverLine, bool withSettings) {
    ServerSettings& stored = session.settings();
    json state = {
        {"server", serverLine},
        {"port", stored.portName() + (stored.portOverridden() ? " (from the command line)" : "")},
        {"storedPort", stored.storedPortName()},
        {"link", linkText(session)},
        {"clients", session.connectedClients()},
        {"clock", "this computer: " + utcNow() +
                      "; the mount's own clock is not read back, its time zone is in the lights"},
        {"ranges",
         {{"parkAzimuth", range(host::ParkAzimuthRange)},
          {"parkAltitude", range(host::ParkAltitudeRange)},
          {"altitudeLimit", range(host::AltitudeLimitRange)},
          {"meridianDegrees", range(host::PastMeridianRange)},
          {"latitude", json::array({-90, 90})},
          {"longitude", json::array({-180, 180})}}},
    };
    readReadiness(session, state);
    readSite(session, state);
    if (withSettings) state["settings"] = readSettings(session);
    return state;
}

}  // namespace tolvane::alpaca
