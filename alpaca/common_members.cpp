// The members every Alpaca device has: the shared link, identity, actions.
#include "alpaca/device_session.h"
#include "alpaca/member_table.h"
#include "alpaca/server_context.h"

namespace tolvane::alpaca {
namespace {

// Version 4 of the telescope interface is the one with connect, disconnect and connecting, so it
// goes with those entries below.
constexpr int TelescopeInterfaceVersion = 4;

MemberReply notImplemented(const std::string& what) {
    return errorReply(error_number::NotImplemented, what + " is not offered by this server");
}

// The model is added only while linked, because the session keeps the identity of its last link
// after that link has closed.
std::string description(DeviceSession& session) {
    const host::MountIdentity mount = session.identity();
    std::string text = "Tolvane mount driver";
    if (session.linked() && !mount.model.empty())
        text += ": " + mount.model + " (firmware " + mount.firmware + ")";
    return text;
}

}  // namespace

// Every entry here needs nothing, so the route's link check lets it through: clients must be able
// to ask for the name, or to connect, while there is no link.
void addCommonMembers(MemberTable& table) {
    table.add("connected", Verb::Get, Needs::Nothing,
              [](const MemberCall& call) { return valueReply(call.session.linked()); });
    // Holds the request until the link has settled, and so can report a failure in its own reply.
    table.add("connected", Verb::Put, Needs::Nothing, [](const MemberCall& call) {
        return call.parameters.boolean("Connected") ? call.session.connectAndWait(call.clientId)
                                                    : call.session.disconnectAndWait(call.clientId);
    });
    // Returns at once while the link worker opens the port; the client learns of progress from
    // connecting.
    table.add("connect", Verb::Put, Needs::Nothing, [](const MemberCall& call) {
        call.session.connect(call.clientId);
        return doneReply();
    });
    table.add("disconnect", Verb::Put, Needs::Nothing, [](const MemberCall& call) {
        call.session.disconnect(call.clientId);
        return doneReply();
    });
    table.add("connecting", Verb::Get, Needs::Nothing,
              [](const MemberCall& call) { return valueReply(call.session.connecting()); });
    table.add("description", Verb::Get, Needs::Nothing,
              [](const MemberCall& call) { return valueReply(description(call.session)); });
    // TOLVANE_VERSION has to be a string literal, since it is joined to its neighbours at compile
    // time.
    table.add("driverinfo", Verb::Get, Needs::Nothing, [](const MemberCall& call) {
        return valueReply("tolvane-alpaca " TOLVANE_VERSION
                          ", serving the Tolvane plug-in " +
                          call.session.plugin().pluginPath() + " over ASCOM Alpaca");
    });
    table.add("driverversion", Verb::Get, Needs::Nothing,
              [](const MemberCall&) { return valueReply(TOLVANE_VERSION); });
    table.add("interfaceversion", Verb::Get, Needs::Nothing,
              [](const MemberCall&) { return valueReply(TelescopeInterfaceVersion); });
    table.add("name", Verb::Get, Needs::Nothing,
              [](const MemberCall& call) { return valueReply(call.context.identity.deviceName); });
    // An explicit array, because a default json value would be sent as null instead of [].
    table.add("supportedactions", Verb::Get, Needs::Nothing,
              [](const MemberCall&) { return valueReply(nlohmann::json::array()); });
    table.add("action", Verb::Put, Needs::Nothing, [](const MemberCall& call) {
        const std::string action = call.parameters.text("Action");
        call.parameters.text("Parameters");
        return errorReply(error_number::ActionNotImplemented,
                          "no action '" + action + "': SupportedActions is empty");
    });
    // raw is captured by value: the loop variable is gone when the handler runs, but the literal
    // it points to lives on.
    for (const char* raw : {"commandblind", "commandbool", "commandstring"}) {
        table.add(raw, Verb::Put, Needs::Nothing, [raw](const MemberCall&) {
            return notImplemented(std::string(raw) + " (the mount's commands go through the plug-in only)");
        });
    }
}

}  // namespace tolvane::alpaca
