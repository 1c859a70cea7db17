// tolvane-alpaca: one mount, through the Tolvane plug-in, as Alpaca telescope 0.
#include <httplib.h>
#ifdef _WIN32
#include <winsock2.h>
#else
#include <unistd.h>
#endif

#include <chrono>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "alpaca/bounded_server.h"
#include "alpaca/built_in_simulator.h"
#include "alpaca/discovery_responder.h"
#include "alpaca/ending_signals.h"
#include "alpaca/host_names.h"
#include "alpaca/server_context.h"
#include "alpaca/server_log.h"
#include "alpaca/server_options.h"
#include "host/stream_logger.h"
#include "tools/common/exit_codes.h"

namespace {

using namespace tolvane::alpaca;
namespace exit_code = tolvane::exit_code;

// Workers answer requests the door read whole (bounded_server.h); a kept-alive
// connection waits in the door between its requests, not in a worker.
constexpr std::size_t HttpWorkers = 8;
// Longer than any client's pause between polls or guide pulses.
constexpr std::chrono::seconds KeepAlive{15};
// Fast enough that a demonstration slew ends in seconds.
constexpr double BuiltInSlewDegreesPerSecond = 20.0;

// Returns the code it is given, so a caller can report and leave in one statement.
int fail(const std::string& problem, int code) {
    std::fprintf(stderr, "tolvane-alpaca: %s\n", problem.c_str());
    return code;
}

// Empty when the system gives no name.
std::string hostName() {
    // The last byte is kept out of gethostname's reach, so even a name cut short ends in a zero.
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return "";
    return name;
}

// A null logger is an ordinary result when neither a log path nor verbose output was asked for.
// Callers must tell failure by problem, not by the pointer. A log path wins over verbose output to
// the default stream.
std::unique_ptr<LoggerInterface> pluginLogger(const ServerOptions& options, std::string& problem) {
    if (!options.logPath.empty()) {
        auto file = std::make_unique<tolvane::host::StreamLogger>(options.logPath);
        if (!file->isOpen()) {
            problem = file->openError();
            return nullptr;
        }
        return file;
    }
    if (options.verbosity == Verbosity::Verbose)
        return std::make_unique<tolvane::host::StreamLogger>();
    return nullptr;
}

// httplib's own refusals come with no body: every 4xx and 5xx says why.
httplib::Server::HandlerResponse explainRefusal(const httplib::Request& request,
                                                httplib::Response& response) {
    // An answer that already has a body, such as a handler's own message, goes out unchanged.
    if (!response.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
    // Stands for the statuses not named below, for example 413.
    std::string why = "the request cannot be read (status " + std::to_string(response.status) + ")";
    if (response.status == 400 && (request.version.empty() || request.path.empty()))
        why = "the request's first line is not METHOD PATH HTTP/1.x";
    else if (response.status == 400)
        why = "the " + request.method + " of " + request.path +
              " cannot be read: a header or the body is malformed";
    else if (response.status == 404)
        why = "no such path: " + request.path +
              " (the members are under /api/v1/telescope/0/, the setup page is /setup)";
    else if (response.status == 414)
        why = "the request's path is too long";
    response.set_content(why + "\n", "text/plain");
    return httplib::Server::HandlerResponse::Handled;
}

void configureServer(httplib::Server& server, const ServerOptions& options) {
    // The library calls this when it starts listening and then owns the pool.
    server.new_task_queue = [] { return new httplib::ThreadPool(HttpWorkers); };
    server.set_keep_alive_timeout(KeepAlive.count());
    // A kept-alive connection is never closed after a count of requests.
    server.set_keep_alive_max_count(std::numeric_limits<std::size_t>::max());
    server.set_exception_handler(
        [](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
            response.status = 500;
            // With a body set, explainRefusal() leaves this answer as it is.
            response.set_content("internal failure of the server\n", "text/plain");
        });
    server.set_error_handler(httplib::Server::HandlerWithResponse(explainRefusal));
    if (options.verbosity == Verbosity::Verbose)
        server.set_logger([](const httplib::Request& request, const httplib::Response& response) {
            std::fprintf(stderr, "tolvane-alpaca: %s %s %s -> %d\n", request.remote_addr.c_str(),
                         request.method.c_str(), request.path.c_str(), response.status);
        });
}

// The port the plug-in opens: the built-in simulator's, --port, or the stored one.
// "" or why the simulator could not start.
std::string choosePort(const ServerOptions& options, ServerSettings& settings,
                       std::unique_ptr<BuiltInSimulator>& simulator) {
    // The simulator wins over --port, and --port over the stored name. Both override the name in
    // settings, so this has to run before the device session is created from them.
    if (options.simulator) {
        std::string problem;
        simulator = BuiltInSimulator::start(BuiltInSlewDegreesPerSecond, problem);
        if (simulator == nullptr) return problem;
        settings.overridePortName(simulator->portName());
        std::printf("tolvane-alpaca: the built-in simulator stands in for the mount on %s\n",
                    simulator->portName().c_str());
    } else if (!options.port.empty()) {
        settings.overridePortName(options.port);
    } else if (settings.portName().empty()) {
        // Only a warning, and the result is still "": the server must come up for the setup page
        // to be reachable.
        std::fprintf(stderr,
                     "tolvane-alpaca: no port is stored: give --port DEVICE, or set the port on "
                     "the setup page, before a client connects\n");
    }
    return "";
}

// The port bound, or 0 with problem set.
int bindListener(httplib::Server& server, const ListenAddress& listen, std::string& problem) {
    if (listen.port == 0) {
        // Only the system knows this port until the call returns it, so the caller must use the
        // result and not listen.port.
        const int port = server.bind_to_any_port(listen.host);
        if (port <= 0) problem = "cannot listen on " + listen.host + ": no port free";
        return port > 0 ? port : 0;
    }
    // The host goes to the library bare, as "::1"; addressText() adds the brackets only for the
    // message.
    if (server.bind_to_port(listen.host, listen.port)) return listen.port;
    problem = "cannot listen on " + addressText(listen.host, listen.ipv6, listen.port) +
              " (in use, or not an address of this computer)";
    return 0;
}

// Serves until a way out; its signal.
int serveUntilSignal(BoundedServer& server, EndingSignals& endings, DeviceSession& session,
                     const ServerOptions& options, int port) {
    // Serving gets its own thread because this one blocks in endings.wait().
    std::thread http([&server] { server.serve(); });
    if (options.verbosity != Verbosity::Quiet) {
        const std::string discoveryText =
            options.discoveryPort != 0 ? "discovery on UDP " + std::to_string(options.discoveryPort)
                                       : "no discovery";
        std::printf("tolvane-alpaca: serving telescope 0 on http://%s/ (%s)\n",
                    addressText(options.listen.host, options.listen.ipv6, port).c_str(),
                    discoveryText.c_str());
    }
    // A stdout that goes to a pipe or file is usually buffered in full, and without the flush the
    // lines above could stay unseen for the whole wait.
    std::fflush(stdout);
    const Ending ending = endings.wait();
    if (options.verbosity != Verbosity::Quiet)
        std::printf("tolvane-alpaca: stopping (%s): ending the motion clients started\n",
                    ending.name.c_str());
    std::fflush(stdout);
    // The motions are ended before the server is stopped and while the session still exists;
    // serve() destroys it only after this function returns.
    session.stopWhatClientsStarted();
    server.stopServing();
    // Has to come after stopServing(), as it waits for server.serve() to return, and before http
    // leaves scope, since destroying a joinable thread terminates the process.
    http.join();
    return ending.signal;
}

// Builds everything in the order of need: settings, port, logs, device session, routes, listener,
// discovery. Any step that fails returns through fail(), and the objects made so far are destroyed
// in reverse. options is a copy because a stored listen address may replace the one in it.
int serve(ServerOptions options) {
    EndingSignals endings;

    ServerSettings settings(options.settingsPath.empty() ? tolvane::host::defaultSettingsPath()
                                                         : options.settingsPath);
    if (!settings.file().loadProblem().empty())
        std::fprintf(stderr, "tolvane-alpaca: warning: %s\n", settings.file().loadProblem().c_str());
    std::string problem;
    // An address given on the command line wins over the stored one, which is then not even
    // parsed.
    if (!options.listenGiven && !settings.listen().empty()) {
        const std::optional<ListenAddress> stored = parseListenAddress(settings.listen(), problem);
        if (!stored) return fail("the stored [Alpaca] Listen: " + problem, exit_code::Failed);
        options.listen = *stored;
    }
    std::unique_ptr<BuiltInSimulator> simulator;
    problem = choosePort(options, settings, simulator);
    if (!problem.empty()) return fail(problem, exit_code::Failed);

    auto logger = pluginLogger(options, problem);
    // Tests problem because a null logger may be intended. A log that cannot be opened counts as
    // bad usage, since its path came from the options.
    if (!problem.empty()) return fail(problem, exit_code::BadUsage);
    ServerLog log(options.verbosity == Verbosity::Quiet, options.logPath, problem);
    if (!problem.empty()) return fail(problem, exit_code::BadUsage);
    // The callback keeps a reference to log, which is declared earlier and so outlives the
    // session.
    std::unique_ptr<DeviceSession> session = DeviceSession::create(
        settings, std::move(logger), [&log](const std::string& text) { log.note(text); },
        problem);
    if (session == nullptr) return fail(problem, exit_code::Failed);

    Transactions transactions;
    ServerContext context{*session, settings, transactions, ServerIdentity{}, options.listen};
    context.identity.location = hostName();
    context.identity.uniqueId = settings.uniqueId(problem);
    // An empty id means failure, with the reason in problem.
    if (context.identity.uniqueId.empty()) return fail(problem, exit_code::Failed);

    BoundedServer server;
    configureServer(server, options);
    // If the computer's name could not be read, machine is empty here, and the start goes on.
    refuseForeignHosts(server, HostNames{hostName(), options.allowedHosts});
    registerManagementRoutes(server, context);
    registerDeviceRoutes(server, context);
    registerSetupPages(server, context);
    // Bound only after the host check and all routes are registered, so the first request already
    // meets them. The port is stored back in context, because with port 0 it is not known earlier.
    context.listen.port = bindListener(server, options.listen, problem);
    if (context.listen.port == 0) return fail(problem, exit_code::Failed);
    std::unique_ptr<DiscoveryResponder> discovery;
    if (options.discoveryPort != 0) {
        // Started after the bind, since it is given the port that was really bound.
        discovery = DiscoveryResponder::start(options.listen, options.discoveryPort,
                                              context.listen.port, problem);
        if (discovery == nullptr) return fail(problem, exit_code::Failed);
    }
    const int signal = serveUntilSignal(server, endings, *session, options, context.listen.port);
    discovery.reset();
    // The http thread has been joined by now. The session goes before the simulator, whose port it
    // may have been using.
    session.reset();
    simulator.reset();
    // The exit code is derived from the signal that ended the wait, so the process that started
    // this one can tell which it was.
    return exit_code::signalled(signal);
}

}  // namespace

int main(int argc, char** argv) {
    const ParsedOptions parsed = parseServerOptions(argc, argv);
    // Parsing already did all that was asked: its text goes to stdout and no server starts. This
    // is tested first, so problem is not looked at in that case.
    if (parsed.done) {
        std::fputs(parsed.output.c_str(), stdout);
        return exit_code::Done;
    }
    if (!parsed.problem.empty()) return fail(parsed.problem, exit_code::BadUsage);
    return serve(parsed.options);
}
