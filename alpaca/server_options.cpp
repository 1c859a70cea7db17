/*
 * Declares the server's command line with CLI11 and turns one run of it into a ParsedOptions,
 * which ends in one of three ways: options to serve with, text to print with done set, or a
 * problem in words. CLI11 fills most options directly; the listen address passes through a string
 * that is parsed afterwards, and the verbosity is read last because it depends on the order of the
 * flags.
 */
#include "alpaca/server_options.h"

#include <CLI/CLI.hpp>

#include <memory>

#include "alpaca/ending_signals.h"
#include "tools/common/last_verbosity.h"
#include "tools/common/wrapped_help.h"
#ifdef _WIN32
#include "host/windows/com_port_names.h"
#endif

namespace tolvane::alpaca {
namespace {

constexpr int HighestPort = 65535;

// CLI11 keeps references to options and listen and writes to them during the parse, so both must
// outlive it.
void addOptions(CLI::App& app, ServerOptions& options, std::string& listen) {
    auto* port = app.add_option("--port", options.port,
                                "the mount's serial device; without it, the stored \"PortName\"")
                     ->type_name("DEVICE");
    // Given together with --port, this makes the parse throw, which ends as a problem.
    app.add_flag("--sim", options.simulator,
                 "serve the built-in simulator instead of a mount")
        ->excludes(port);
    app.add_option("--listen", listen,
                   "the address and port to serve on (default: the stored [Alpaca] Listen, else "
                   "127.0.0.1:11111); serving beyond this computer is a deliberate "
                   "0.0.0.0:11111 (Alpaca has no authentication)")
        ->type_name("ADDRESS:PORT");
    app.add_option("--discovery-port", options.discoveryPort,
                   "UDP port of the Alpaca discovery responder, on the listen address's "
                   "interface; 0: none")
        ->check(CLI::Range(0, HighestPort))
        ->capture_default_str();
    // Each --allow-host takes one name: without the limit CLI11 would let a list option take the
    // words after it as well.
    app.add_option("--allow-host", options.allowedHosts,
                   "also answer requests whose Host is NAME (repeat for more); besides it only an "
                   "address, localhost and this computer's own name are answered, anything else "
                   "gets HTTP 403")
        ->type_name("NAME")
        ->allow_extra_args(false);
    app.add_option("--settings", options.settingsPath,
                   "the settings file (default: the one every Tolvane program shares)")
        ->type_name("FILE");
    app.add_option("--log", options.logPath, "append the plug-in's and the server's log to FILE")
        ->type_name("FILE");
    // Read in the order given once the line is parsed: the last one counts.
    app.add_flag("-v,--verbose", "log every request on standard error");
    app.add_flag("-q,--quiet", "say nothing but failures (the last of -v and -q counts)");
}

}  // namespace

ParsedOptions parseServerOptions(int argc, char** argv) {
    ParsedOptions parsed;
    CLI::App app{
        "Serves one mount, through the Tolvane plug-in, as ASCOM Alpaca Telescope device 0. "
        "Serves until " + std::string(endingSignalsText()) +
            ", then stops any motion a client started, closes the link and exits.",
        "tolvane-alpaca"};
    app.formatter(std::make_shared<WrappedHelp>());
    app.set_version_flag("--version", "tolvane-alpaca " TOLVANE_VERSION,
                         "Print the version and exit");
    app.footer(
        "Exit codes: 0 help or version; 1 the plug-in, the settings or the listen address "
        "failed; 2 an argument was refused; 128+N stopped by signal N (130 for Ctrl-C, 143 "
        "for SIGTERM).");
    // Starts as the default address written out, so the address parse below takes one path whether
    // or not --listen was given.
    std::string listen = addressText(parsed.options.listen.host, false, parsed.options.listen.port);
    addOptions(app, parsed.options, listen);
    // Help and version arrive as exceptions derived from ParseError, so their handlers must stand
    // before the general one, or both would be reported as problems.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        parsed.done = true;
        parsed.output = app.help();
#ifdef _WIN32
        // Windows' own list, for --port.
        std::string ports;
        // Joins the names with commas: COM3 and COM4 become "COM3, COM4".
        for (const std::string& name : host::comPortNames())
            ports += (ports.empty() ? "" : ", ") + name;
        parsed.output += ports.empty() ? "\nWindows knows of no serial port now.\n"
                                       : "\nSerial ports Windows knows of now: " + ports + "\n";
#endif
        return parsed;
    } catch (const CLI::CallForVersion& version) {
        parsed.done = true;
        parsed.output = std::string(version.what()) + "\n";
        return parsed;
    } catch (const CLI::ParseError& error) {
        parsed.problem = std::string(error.what()) + " (--help lists the options)";
        return parsed;
    }
    std::string problem;
    const std::optional<ListenAddress> address = parseListenAddress(listen, problem);
    if (!address) {
        parsed.problem = "--listen: " + problem;
        return parsed;
    }
    parsed.options.listen = *address;
    // Kept apart from the address: --listen with the default's own text still counts as given,
    // which the address alone could not show.
    parsed.options.listenGiven = app.count("--listen") > 0;
    readLastVerbosity(app, parsed.options.verbosity);
    return parsed;
}

}  // namespace tolvane::alpaca
