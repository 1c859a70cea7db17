// /setup and /setup/v1/telescope/0/setup: the page, its script and style, the
// state it shows, and its forms.
#include <httplib.h>

#include <string>

#include "alpaca/server_context.h"
#include "alpaca/setup_assets.h"
#include "alpaca/setup_forms.h"
#include "alpaca/setup_pointing.h"
#include "alpaca/setup_state.h"

namespace tolvane::alpaca {
namespace {

// Must match the name the page is embedded under: the page handler uses findAsset's result
// directly, and an unknown name gives null.
constexpr char PageFile[] = "setup_page.html";
constexpr char DeviceSetup[] = "/setup/v1/telescope/0/";

// Compares whole names, case included, against the compiled-in table; the pointer returned is into
// that table and stays valid for the whole run.
const setup_assets::EmbeddedFile* findAsset(const std::string& name) {
    for (std::size_t i = 0; i < setup_assets::EmbeddedFileCount; ++i)
        if (name == setup_assets::EmbeddedFiles[i].name) return &setup_assets::EmbeddedFiles[i];
    return nullptr;
}

void sendAsset(const setup_assets::EmbeddedFile& file, httplib::Response& response) {
    response.set_content(file.body, file.size, file.contentType);
    // A browser may keep a copy but has to ask again before using it, so a newer server's page is
    // not mixed with an older script.
    response.set_header("Cache-Control", "no-cache");
}

std::string serverLine(const ServerContext& context) {
    const ListenAddress& listen = context.listen;
    // An IPv6 host needs brackets to set its colons apart from the port's: ::1 with port 8080
    // reads [::1]:8080.
    const std::string host = listen.ipv6 ? "[" + listen.host + "]" : listen.host;
    return context.identity.serverName + " " + context.identity.manufacturerVersion +
           ", listening on " + host + ":" + std::to_string(listen.port);
}

}  // namespace

// The handlers keep a reference to context, so it must outlive the server's serving.
void registerSetupPages(httplib::Server& server, ServerContext& context) {
    const auto page = [](const httplib::Request&, httplib::Response& response) {
        sendAsset(*findAsset(PageFile), response);
    };
    server.Get("/setup", page);
    server.Get(std::string(DeviceSetup) + "setup", page);
    // The pattern allows no slash, and the name is only looked up in the table. The page itself is
    // embedded there too but answers 404 here: it is served at the two setup addresses alone.
    server.Get(R"(/setup/assets/([\w.]+))",
               [](const httplib::Request& request, httplib::Response& response) {
                   const setup_assets::EmbeddedFile* file = findAsset(request.matches[1]);
                   if (file == nullptr || std::string(file->name) == PageFile) {
                       response.status = 404;
                       response.set_content("no such file", "text/plain");
                       return;
                   }
                   sendAsset(*file, response);
               });
    server.Get(std::string(DeviceSetup) + "state",
               [&context](const httplib::Request& request, httplib::Response& response) {
                   // The open page polls: it keeps the hold its Connect took.
                   context.session.heardFrom(SetupPageClient);
                   // Only the exact text "true" asks for the forms' values; a missing parameter
                   // reads as "".
                   const bool withSettings = request.get_param_value("settings") == "true";
                   response.set_content(
                       readSetupState(context.session, serverLine(context), withSettings).dump(),
                       "application/json");
               });
    // Unlike the state request, this one does not call heardFrom, so it alone does not keep the
    // page's hold.
    server.Get(std::string(DeviceSetup) + "pointing",
               [&context](const httplib::Request&, httplib::Response& response) {
                   response.set_content(readSetupPointing(context.session).dump(),
                                        "application/json");
               });
    server.Put(std::string(DeviceSetup) + R"(([\w-]+))",
               [&context](const httplib::Request& request, httplib::Response& response) {
                   const std::string action = request.matches[1];
                   // Checked before heardFrom, so a request for an unknown form does not renew the
                   // hold.
                   if (!knowsSetupForm(action)) {
                       response.status = 404;
                       response.set_content("the setup page has no form " + action, "text/plain");
                       return;
                   }
                   context.session.heardFrom(SetupPageClient);
                   httplib::Params form;
                   // Fields come from the body alone; parameters in the address are not taken for
                   // them.
                   httplib::detail::parse_query_text(request.body, form);
                   const auto field = [&form](const std::string& name) {
                       const auto found = form.find(name);
                       return found == form.end() ? std::string() : found->second;
                   };
                   // A refused form is still a normal response: the page tells it from success by
                   // "ok", not by the HTTP status.
                   const FormAnswer answer = runSetupForm(action, field, context.session);
                   response.set_content(
                       nlohmann::json{{"ok", answer.done}, {"message", answer.message}}.dump(),
                       "application/json");
               });
}

}  // namespace tolvane::alpaca
