/*
 * Gathers what the setup page shows into one JSON object: the stored and used port, the link, the
 * clock, the fields' ranges, and what the mount reports. The mount's part comes from callbacks
 * given to session.command, which fill the object by reference. The readiness and status readers
 * first set their keys to null or "", so the page finds them even when the command fails, with the
 * reason in a "...Problem" key beside them. The forms' values are read only on request.
 */
#include "alpaca/setup_state.h"

#include <chrono>
#include <ctime>

#include "alpaca/device_session.h"
#include "alpaca/status_sentences.h"
#include "host/civil_time.h"
#include "host/mount_feature_values.h"
#include "host/text_sink.h"
#include "tolvane/x2/result_codes.h"
#include "tolvane/x2/settings_keys.h"
#ifdef _WIN32
#include "host/windows/com_port_names.h"
#endif

namespace tolvane::alpaca {
namespace {

using nlohmann::json;

// The plug-in reports the park azimuth in hours, while the form shows degrees.
constexpr double DegreesPerHour = 15.0;
constexpr int PortNameSize = 512;

// The reason is added only where there is one to give: a link that is down may simply never have
// been opened, and then has no problem text.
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
    // Reached only by a value outside the cases above.
    return "";
}

// The computer's clock, not the session's; the caller's text says so, since the mount's clock is
// not read back.
std::string utcNow() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    host::utcFields(now, utc);
    char text[64];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &utc);
    return text;
}

// PortName as stored, whatever --port says.
std::string storedPortName(ServerSettings& settings) {
    char text[PortNameSize] = {};
    // Goes to the file itself because ServerSettings::portName() would give the override. The page
    // can then show the port in use and the stored one side by side.
    settings.file().readText(SettingsSection, PortNameKey, "", text, sizeof text);
    return text;
}

// Sent as a pair, low first, the same shape as the latitude and longitude ranges written out
// below.
json range(host::DegreeRange degrees) { return json::array({degrees.low, degrees.high}); }

// The four checks and the verdict, as the plug-in's status panel makes them.
void readReadiness(DeviceSession& session, json& state) {
    state["readiness"] = nullptr;
    const MemberReply reply = session.command([&](host::MountHost& host) {
        host::PluginMount& plugin = host.plugin();
        SlewReadiness readiness;
        host::TextSink verdict;
        const int code = plugin.features().reportSlewReadiness(readiness, verdict);
        // Leaves before "readiness" is filled, so it stays null and the refusal's words end up in
        // "readinessProblem".
        if (code != result::Ok) return session.refusal(code);
        // All four checks must hold; one that fails makes "good" false, whatever the verdict's
        // text says.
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

// The status panel's words for the mount's last status, and its site; nothing is sent.
void readMountStatus(DeviceSession& session, json& state) {
    state["site"] = nullptr;
    state["model"] = "";
    state["mount"] = "";
    state["gps"] = "";
    state["timeSource"] = "";
    const MemberReply reply = session.command([&](host::MountHost& host) {
        host::PluginMount& plugin = host.plugin();
        MountStatusReport status;
        const int code = plugin.mountStatus().reportMountStatus(status);
        if (code != result::Ok) return session.refusal(code);
        state["model"] = session.identity().model;
        state["mount"] = systemStateSentence(status.systemState);
        state["gps"] = gpsSentence(status.gpsState);
        state["timeSource"] = timeSourceSentence(status.timeSource);
        // A report can succeed without a site; "site" then stays null, which the choice below
        // relies on.
        if (status.siteSet)
            state["site"] = {{"latitude", status.latitude}, {"longitude", status.eastLongitude}};
        return doneReply();
    });
    // The failure is tested first because "site" is null in that case too, and "not set" would
    // hide the real reason. "" means the site was read.
    state["siteProblem"] = failed(reply)          ? reply.errorMessage
                           : state["site"].is_null() ? "the mount's site is not set"
                                                     : "";
}

// What the mount holds, to fill the forms; what cannot be read is left out.
json readSettings(DeviceSession& session) {
    json settings = json::object();
    // The reply is not looked at: each value stands alone, so one that cannot be read drops its
    // own keys and the others still fill their fields. If the callback does not run, the object
    // stays empty.
    session.command([&](host::MountHost& host) {
        host::PluginMount& plugin = host.plugin();
        MountFeaturesInterface& features = plugin.features();
        double azimuthHours = 0.0;
        double altitude = 0.0;
        if (features.reportParkPosition(azimuthHours, altitude) == result::Ok) {
            // 6 hours becomes 90°, the inverse of the division done when the form is stored.
            settings["parkAzimuth"] = azimuthHours * DegreesPerHour;
            settings["parkAltitude"] = altitude;
        }
        int limit = 0;
        if (features.reportAltitudeLimit(limit) == result::Ok) settings["altitudeLimit"] = limit;
        int treatment = 0;
        int degrees = 0;
        // The number is used as an index into the names, so anything but 0 or 1 is dropped
        // together with its degrees.
        if (features.reportMeridianTreatment(treatment, degrees) == result::Ok &&
            (treatment == 0 || treatment == 1)) {
            settings["meridianTreatment"] = host::MeridianTreatmentNames[treatment];
            settings["meridianDegrees"] = degrees;
        }
        // The site the mount holds, not the one this computer would send.
        MountStatusReport status;
        if (plugin.mountStatus().reportMountStatus(status) == result::Ok && status.siteSet) {
            settings["siteLatitude"] = status.latitude;
            settings["siteLongitude"] = status.eastLongitude;
        }
        return doneReply();
    });
    return settings;
}

}  // namespace

// Order matters in one way: state must exist as an object before the readers add their keys to it.
// The ranges come from the host's constants, apart from latitude and longitude, which are given
// here.
json readSetupState(DeviceSession& session, const std::string& serverLine, bool withSettings) {
    ServerSettings& stored = session.settings();
    json state = {
        {"server", serverLine},
        {"port",
         stored.portName() + (stored.portOverridden() ? " (chosen by the command line)" : "")},
        {"storedPort", storedPortName(stored)},
        {"link", linkText(session)},
        {"clients", session.connectedClients()},
        {"clock", utcNow() + " on this computer (the mount's own clock is not read back)"},
#ifdef _WIN32
        // Windows' own list, offered beside the port's field.
        {"portChoices", host::comPortNames()},
#endif
        {"ranges",
         {{"parkAzimuth", range(host::ParkAzimuthRange)},
          {"parkAltitude", range(host::ParkAltitudeRange)},
          {"altitudeLimit", range(host::AltitudeLimitRange)},
          {"meridianDegrees", range(host::PastMeridianRange)},
          {"latitude", json::array({-90, 90})},
          {"longitude", json::array({-180, 180})}}},
    };
    readReadiness(session, state);
    readMountStatus(session, state);
    // Without this the "settings" key is absent, not empty, so an ordinary poll gives the page
    // nothing to put over what a user is typing.
    if (withSettings) state["settings"] = readSettings(session);
    return state;
}

}  // namespace tolvane::alpaca
