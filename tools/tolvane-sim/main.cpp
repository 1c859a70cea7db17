// tolvane-sim: a simulated mount on a pseudo-terminal. Prints the device to open,
// then serves until SIGINT, SIGTERM or SIGHUP. SIGUSR1 pulls the port out, SIGUSR2 puts it back.
#include "sim/device_link.h"
#include "sim/fault_text.h"
#include "sim/mount_simulator.h"
#include "sim/pty_server.h"
#include "tools/common/exit_codes.h"
#include "tools/common/wrapped_help.h"

#include <CLI/CLI.hpp>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <pthread.h>
#include <string>
#include <vector>

namespace {

using tolvane::sim::FaultRule;
using tolvane::sim::SimOptions;

// What the fault options give, kept apart from SimOptions until parsing is over: the two times
// apply to every fault, wherever they stand on the command line.
struct FaultSettings {
    std::vector<std::string> texts;
    int lateMs = 1500;
    int vanishMs = -1;
};

// CLI11 keeps references to the variables given here and fills them during parse, so all of them
// must outlive the app's use. capture_default_str copies the value a variable holds at this moment
// into the help, so defaults must be set before this call.
void addOptions(CLI::App& app, SimOptions& options, FaultSettings& faults, std::string& link) {
    tolvane::sim::MountConfig& mount = options.mount;
    // A check returns an empty text to accept a value and the reason to refuse it; a refusal ends
    // parse with an error.
    app.add_option("--model", mount.modelCode,
                   "model code the mount answers to :MountInfo# (4 characters)")
        ->check([](const std::string& code) {
            return code.size() == 4 ? std::string() : "must be 4 characters";
        })
        ->capture_default_str();
    app.add_option("--firmware", mount.mainboardFirmware,
                   "mainboard firmware text the mount answers to :FW1# (12 characters)")
        ->check([](const std::string& text) {
            return text.size() == 12 ? std::string() : "must be 12 characters";
        })
        ->capture_default_str();
    app.add_option("--baud-only", options.answerOnlyAtBaud,
                   "answer only at this baud rate, to exercise a host's fall-back")
        ->check(CLI::IsMember({9600, 115200}));
    app.add_flag("--pace", options.paceOutput,
                 "hand out replies at the line's real speed (10 bits a byte)");
    // The texts go into a vector, so several faults can be given. Each is only tested here;
    // faultRules parses it again for its rule.
    app.add_option(
           "--fault", faults.texts,
           "inject a fault: KIND[@COMMAND][/COUNT], KIND one of silence, short, garbage, extra, "
           "late, "
           "vanish, ignore (answered, not carried out), refuse (answered 0, not carried out); "
           "e.g. late@:GLS#/1")
        ->check([](const std::string& text) {
            return tolvane::sim::parseFaultText(text) ? std::string() : "not a fault: " + text;
        });
    app.add_option("--late-ms", faults.lateMs, "delay of a late reply, milliseconds")
        ->capture_default_str();
    app.add_option(
           "--vanish-ms", faults.vanishMs,
           "a vanished port comes back after this many milliseconds (negative: on SIGUSR2 only)")
        ->capture_default_str();
    app.add_option("--wire-log", options.wireLogPath,
                   "log both directions of the line to FILE: each command and reply on "
                   "its own line, with its UTC time")
        ->type_name("FILE");
    app.add_option("--latitude", mount.latitudeDegrees, "site latitude, degrees, north positive")
        ->check(CLI::Range(-90.0, 90.0))
        ->capture_default_str();
    app.add_option("--longitude", mount.longitudeDegrees,
                   "site longitude, degrees, EAST positive, as the mount counts it")
        ->check(CLI::Range(-180.0, 180.0))
        ->capture_default_str();
    app.add_option("--gps-state", mount.gpsState, "0 missing, 1 no data yet, 2 data valid")
        ->check(CLI::Range(0, 2))
        ->capture_default_str();
    app.add_option("--slew-speed", mount.slewDegreesPerSecond, "slew speed, degrees per second")
        ->check(CLI::Range(0.1, 90.0))
        ->capture_default_str();
    app.add_option("--time-scale", mount.timeScale,
                   "the mount's time runs this many times faster: sky, slews and moves")
        ->check(CLI::Range(0.1, 1000.0))
        ->capture_default_str();
    app.add_flag("--start-parked", mount.startParked,
                 "start parked instead of at the zero position");
    app.add_flag("--ra-held-when-still", mount.raHeldWhenStill,
                 "report the RA the mount stopped at while it does not track, as some firmware "
                 "does, instead of an RA drifting at the sidereal rate");
    app.add_option(
           "--link", link,
           "also make PATH a symbolic link to the device, gone while the port is pulled out "
           "and back with it; an "
           "existing PATH is taken only when it is a simulator's link to a pseudo-terminal, "
           "and only the link made is removed at exit")
        ->type_name("PATH");
}

// Needs texts that have passed the check on --fault: the result of parseFaultText is dereferenced
// without another test.
std::vector<FaultRule> faultRules(const FaultSettings& settings) {
    std::vector<FaultRule> rules;
    for (const std::string& text : settings.texts) {
        FaultRule rule = *tolvane::sim::parseFaultText(text);
        // Every rule gets both times, whatever its kind. With the defaults that is 1500 ms for a
        // late reply and -1 for a port that stays away until SIGUSR2.
        rule.lateBy = std::chrono::milliseconds(settings.lateMs);
        rule.vanishFor = std::chrono::milliseconds(settings.vanishMs);
        rules.push_back(rule);
    }
    return rules;
}

}  // namespace

int main(int argc, char** argv) {
    namespace exit_code = tolvane::exit_code;
    CLI::App app{
        "A simulated mount on a pseudo-terminal. Prints the device path, then serves until "
        "SIGINT, SIGTERM or SIGHUP. SIGUSR1 pulls the port out, SIGUSR2 puts it back.",
        "tolvane-sim"};
    app.formatter(std::make_shared<tolvane::WrappedHelp>());
    app.set_version_flag("--version", "tolvane-sim " TOLVANE_VERSION, "Print the version and exit");
    app.footer(
        "Exit codes: 0 help or version; 1 no pseudo-terminal could be had; 2 an argument "
        "was refused; 128+N stopped by signal N (130 for Ctrl-C).");
    SimOptions options;
    FaultSettings faults;
    std::string link;
    addOptions(app, options, faults, link);
    try {
        // Help and version requests arrive as exceptions derived from ParseError, so their
        // handlers must stand before the general one; otherwise --help would end as a refused
        // argument.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::fputs(app.help().c_str(), stdout);
        return exit_code::Done;
    } catch (const CLI::CallForVersion& version) {
        std::printf("%s\n", version.what());
        return exit_code::Done;
    } catch (const CLI::ParseError& error) {
        std::fprintf(stderr, "tolvane-sim: %s (--help lists the options)\n", error.what());
        return exit_code::BadUsage;
    }
    // Only now are all the options read, so a --late-ms typed after --fault still counts.
    options.faults = faultRules(faults);
    // Checked before the simulator and the server exist, so a refused link leaves nothing to undo.
    const std::string linkProblem = link.empty() ? "" : tolvane::sim::linkPathProblem(link);
    if (!linkProblem.empty()) {
        std::fprintf(stderr, "tolvane-sim: --link: %s\n", linkProblem.c_str());
        return exit_code::BadUsage;
    }

    // Signals are taken by sigwait below, never by the serving thread.
    sigset_t signals;
    // A new thread inherits the signal mask of the one that makes it, so the signals must be
    // blocked before the simulator and the server are set up. In a thread that left them open,
    // SIGUSR1 would end the whole process by its default action instead of pulling the port out.
    sigemptyset(&signals);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGUSR1, SIGUSR2}) sigaddset(&signals, signal);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    auto mount = std::make_shared<tolvane::sim::MountSimulator>(options);
    // A wire log that cannot be used is reported as a refused argument, before any device is
    // offered.
    if (!mount->wireLogProblem().empty()) {
        std::fprintf(stderr, "tolvane-sim: %s\n", mount->wireLogProblem().c_str());
        return exit_code::BadUsage;
    }
    // The server shares ownership of the mount and is given the link path, which is empty when
    // --link was not used.
    tolvane::sim::PtyServer server(mount, link);
    std::string error;
    if (!server.start(error)) {
        std::fprintf(stderr, "tolvane-sim: cannot open a pseudo-terminal (%s)\n", error.c_str());
        return exit_code::Failed;
    }
    // The path goes out alone on its line and only after start has succeeded, so a script can read
    // it and open the device at once.
    std::printf("%s\n", server.devicePath().c_str());
    // Into a pipe or a file stdout is buffered in blocks; without the flush a waiting reader would
    // not see the path while the simulator runs.
    std::fflush(stdout);

    // No signal has the number 0, so 0 can stand for "not stopped yet".
    int stoppedBy = 0;
    while (stoppedBy == 0) {
        int signal = 0;
        // Sleeps until one of the blocked signals is pending and takes it. If sigwait itself fails
        // the loop ends with stoppedBy still 0, which is reported below as a failure.
        if (sigwait(&signals, &signal) != 0) break;
        // Pulling the port out by signal uses the same --vanish-ms as a vanish fault.
        if (signal == SIGUSR1) server.vanishPort(std::chrono::milliseconds(faults.vanishMs));
        else if (signal == SIGUSR2) server.restorePort();
        else stoppedBy = signal;
    }
    server.stop();
    // SIGTERM, number 15, gives 143.
    return stoppedBy == 0 ? exit_code::Failed : exit_code::signalled(stoppedBy);
}
