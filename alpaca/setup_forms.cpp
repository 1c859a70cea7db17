/*
 * Runs the setup page's forms by name and turns each outcome into a done flag and a message. Two
 * tables map an action to its code: PlainForms for commands without fields, FieldForms for
 * functions that read fields or handle the session themselves. Forms with values to check refuse
 * bad ones before anything is sent, so a refusal at that stage leaves the mount as it was. Calls
 * on the mount go through onMount, which puts the action's words before the error message;
 * connecting, disconnecting, stopping and storing the port use the session directly.
 */
#include "alpaca/setup_forms.h"

#include <cstdio>
#include <iterator>

#include "alpaca/device_session.h"
#include "host/mount_feature_values.h"
#include "host/observing_site.h"
#include "tolvane/x2/result_codes.h"

namespace tolvane::alpaca {
namespace {

constexpr double DegreesPerHour = 15.0;
// Counted in bytes. A name this long, with its terminator, fits the 512 and 1000 byte buffers that
// PortName is read into elsewhere in the server.
constexpr std::size_t LongestPortName = 255;

std::string degreesText(double degrees) {
    char text[32];
    // Four significant digits, not four decimals: 123.456 shows as 123.5° and 5.12345 as 5.123°.
    // Only the message is rounded; the mount gets the full value.
    std::snprintf(text, sizeof text, "%.4g°", degrees);
    return text;
}

// The plug-in's call on the linked mount: done, or "<action> failed: <its words>".
FormAnswer onMount(DeviceSession& session, const std::string& action, const std::string& done,
                   const std::function<int(host::MountHost&)>& call) {
    const MemberReply reply = session.onMount(call);
    if (failed(reply)) return {false, action + " failed: " + reply.errorMessage};
    return {true, done};
}

FormAnswer refused(std::string problem) { return {false, std::move(problem)}; }

// Both fields are read together into park, and one problem text covers the pair. The lambda holds
// park by reference, so it has to run before session.onMount returns.
FormAnswer parkPosition(const FormField& field, DeviceSession& session) {
    host::ParkPosition park;
    const std::string problem = host::readParkPosition(field("azimuth"), field("altitude"), park);
    if (!problem.empty()) return refused(problem);
    return onMount(session, "setting the park position",
                   "Park position stored: azimuth " + degreesText(park.azimuthDegrees) +
                       ", altitude " + degreesText(park.altitudeDegrees) + ".",
                   [&](host::MountHost& host) {
                       // The form speaks degrees, but the plug-in takes azimuth in hours and
                       // altitude in degrees: azimuth 180 goes out as 12. readSettings in
                       // setup_state.cpp multiplies by the same 15 to fill the form again.
                       return host.plugin().features().storeParkPosition(
                           park.azimuthDegrees / DegreesPerHour, park.altitudeDegrees);
                   });
}

FormAnswer altitudeLimit(const FormField& field, DeviceSession& session) {
    int limit = 0;
    const std::string problem = host::readAltitudeLimit(field("degrees"), limit);
    if (!problem.empty()) return refused(problem);
    return onMount(session, "setting the altitude limit",
                   "Altitude limit stored: " + std::to_string(limit) + "°.",
                   [&](host::MountHost& host) {
                       return host.plugin().features().storeAltitudeLimit(limit);
                   });
}

// The treatment's number serves twice: as the index of its name in the message and as the value
// the plug-in stores. It is used only after readMeridianTreatment has accepted the fields.
FormAnswer meridian(const FormField& field, DeviceSession& session) {
    host::MeridianTreatment treatment;
    const std::string problem =
        host::readMeridianTreatment(field("treatment"), field("degrees"), treatment);
    if (!problem.empty()) return refused(problem);
    return onMount(session, "setting the meridian treatment",
                   std::string("Meridian treatment stored: ") +
                       host::MeridianTreatmentNames[treatment.treatment] + " " +
                       std::to_string(treatment.degreesPastMeridian) + "° past the meridian.",
                   [&](host::MountHost& host) {
                       return host.plugin().features().storeMeridianTreatment(
                           treatment.treatment, treatment.degreesPastMeridian);
                   });
}

// The site goes to the host's facade, which the plug-in pushes from.
FormAnswer pushSite(const FormField& field, DeviceSession& session) {
    host::ObservingSite site;
    std::string problem = host::readSite(field("latitude"), field("longitude"), site);
    if (!problem.empty()) return refused(problem);
    return onMount(session, "sending the site",
                   "Site sent: latitude " + degreesText(site.latitude) + ", longitude " +
                       degreesText(site.eastLongitude) + " east.",
                   [&](host::MountHost& host) {
                       host::PluginMount& plugin = host.plugin();
                       // The facade has to hold the new site before the push, because pushSiteNow
                       // takes no site of its own; the other way round, the mount would get the
                       // earlier one.
                       plugin.facade().setSite(site);
                       return plugin.push().pushSiteNow();
                   });
}

// Checks the name, then that nobody is connected, then writes. The new port matters at the next
// link, so a link in use is never left running on a port other than the one shown as stored.
FormAnswer storePort(const FormField& field, DeviceSession& session) {
    const std::string port = field("port");
    if (port.empty()) return refused("the port is empty");
    if (port.size() > LongestPortName)
        return refused("the port's name is longer than " + std::to_string(LongestPortName) +
                       " characters");
    // Read as unsigned char: bytes from 0x80 up, as in UTF-8 names, would be negative where char
    // is signed and be refused as control characters.
    for (const unsigned char c : port)
        if (c < 0x20 || c == 0x7f) return refused("the port's name holds a control character");
    // The page's own connection counts too, so a user who pressed Connect here has to disconnect
    // before changing the port.
    const std::size_t clients = session.connectedClients();
    if (clients > 0)
        return refused("the port cannot change while a client is connected (" +
                       std::to_string(clients) + " connected): disconnect them first");
    ServerSettings& settings = session.settings();
    const std::string problem = settings.storePortName(port);
    if (!problem.empty()) return refused("storing the port failed: " + problem);
    // The write succeeded, but portName() still gives the override, so the answer names both the
    // stored port and the one in use.
    if (settings.portOverridden())
        return {true, "Port stored: " + port + ". This run keeps using " + settings.portName() +
                          ", which its command line chose."};
    return {true, "Port stored: " + port + "."};
}

// Holds the link under SetupPageClient, the same number that disconnect, the axis stops and the
// page's polling use; a different number would leave a hold that Disconnect does not release.
FormAnswer connect(const FormField&, DeviceSession& session) {
    const MemberReply reply = session.connectAndWait(SetupPageClient);
    if (failed(reply)) return refused("connecting failed: " + reply.errorMessage);
    return {true, "Connected: the page holds the link until it disconnects."};
}

FormAnswer disconnect(const FormField&, DeviceSession& session) {
    const MemberReply reply = session.disconnectAndWait(SetupPageClient);
    if (failed(reply)) return refused("disconnecting failed: " + reply.errorMessage);
    // Counted after the page's own hold is gone, so anything above zero is somebody else.
    return {true, session.connectedClients() > 0
                      ? "Disconnected; other clients keep the link."
                      : "Disconnected."};
}

// The Stop button: AbortSlew, then MoveAxis 0 on both axes, as a client sends them.
FormAnswer stopEverything(const FormField&, DeviceSession& session) {
    if (!session.linked()) return refused("stopping failed: the mount is not connected");
    // A parked mount is answered as done before any command is sent, so pressing Stop there is not
    // an error.
    if (session.motion().atPark(session.snapshot()))
        return {true, "Nothing to stop: the mount is parked."};
    std::string problems;
    // The braces build all three replies, left to right, before the loop looks at the first: a
    // failed abort does not keep the two axis stops from being sent. Each failure is then added,
    // joined by "; ".
    for (const MemberReply& reply :
         {session.abort(), session.moveAxis(0, 0.0, SetupPageClient),
          session.moveAxis(1, 0.0, SetupPageClient)})
        if (failed(reply)) problems += (problems.empty() ? "" : "; ") + reply.errorMessage;
    if (!problems.empty()) return refused("stopping failed: " + problems);
    return {true, "Stopped: the slew, park and moves ended; tracking goes on."};
}

// One command with nothing to show but that it was done.
struct PlainForm {
    const char* action;
    const char* doing;
    const char* done;
    // A plain function pointer, which the lambdas below convert to because they capture nothing;
    // that lets the table be constexpr.
    int (*call)(host::MountHost&);
};

constexpr PlainForm PlainForms[] = {
    {"zero-search", "searching for the zero position", "The mount searches for its zero position.",
     [](host::MountHost& h) { return h.startZeroSearch(); }},
    {"zero-goto", "going to the zero position", "The mount goes to its zero position.",
     [](host::MountHost& h) { return h.startZeroGoto(); }},
    {"zero-confirm", "confirming the zero position",
     "Zero position confirmed for this link.",
     [](host::MountHost& h) { return h.plugin().features().confirmZeroPosition(); }},
    {"flats", "pointing straight up", "The mount points straight up; tracking stopped.",
     [](host::MountHost& h) { return h.startFlats(); }},
    {"push-time", "sending the time", "This computer's time was sent.",
     [](host::MountHost& h) { return h.plugin().push().pushClockNow(); }},
};

struct FieldForm {
    const char* action;
    FormAnswer (*run)(const FormField&, DeviceSession&);
};

// Action names must differ across both tables: runSetupForm searches PlainForms first, so a name
// in both would never reach its row here. A new row is all that knowsSetupForm and runSetupForm
// need to take a new form.
constexpr FieldForm FieldForms[] = {
    {"park-position", parkPosition}, {"altitude-limit", altitudeLimit},
    {"meridian", meridian},          {"push-site", pushSite},
    {"port", storePort},             {"connect", connect},
    {"disconnect", disconnect},       {"stop", stopEverything},
};

}  // namespace

bool knowsSetupForm(const std::string& action) {
    for (const PlainForm& form : PlainForms)
        if (action == form.action) return true;
    for (const FieldForm& form : FieldForms)
        if (action == form.action) return true;
    return false;
}

FormAnswer runSetupForm(const std::string& action, const FormField& field,
                        DeviceSession& session) {
    for (const PlainForm& form : PlainForms)
        if (action == form.action) return onMount(session, form.doing, form.done, form.call);
    for (const FieldForm& form : FieldForms)
        if (action == form.action) return form.run(field, session);
    // Reached only when the caller did not ask knowsSetupForm first; the PUT handler does, and
    // answers 404 instead.
    return refused("the page has no form " + action);
}

}  // namespace tolvane::alpaca
