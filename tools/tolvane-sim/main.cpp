// tolvane-sim: a simulated mount on a pseudo-terminal. Prints the device to open,
// then serves until SIGINT or SIGTERM. SIGUSR1 pulls the port out, SIGUSR2 puts it back.
#include "sim/device_link.h"
#include "sim/fault_text.h"
#include "sim/mount_simulator.h"
#include "sim/pty_server.h"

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

struct FaultSettings {
    std::vector<std::string> texts;
    int lateMs = 1500;
    int vanishMs = -1;
};

void addOptions(CLI::App& app, SimOptions& options, FaultSettings& faults, std::string& link) {
    tolvane::sim::MountConfig& mount = options.mount;
    app.add_option("--model", mount.modelCode, "model code the mount answers to :MountInfo# (4 characters)")
        ->check([](const std::string& code) { return code.size() == 4 ? std::string() : "must be 4 characters"; })
        ->capture_default_str();
    app.add_option("--baud-only", options.answerOnlyAtBaud,
                   "answer only at this baud rate, to exercise a host's fall-back")
        ->check(CLI::IsMember({9600, 115200}));
    app.add_flag("--pace", options.paceOutput, "hand out replies at the line's real speed (10 bits a byte)");
    app.add_option("--fault", faults.texts,
                   "inject a fault: KIND[@COMMAND][/COUNT], KIND one of silence, short, garbage, extra, late, "
                   "vanish, ignore (answered, not carried out); e.g. late@:GLS#/1")
        ->check([](const std::string& text) {
            return tolvane::sim::parseFaultText(text) ? std::string() : "not a fault: " + text;
        });
    app.add_option("--late-ms", faults.lateMs, "delay of a late reply, milliseconds")->capture_default_str();
    app.add_option("--vanish-ms", faults.vanishMs,
                   "a vanished port comes back after this many milliseconds (negative: on SIGUSR2 only)")
        ->capture_default_str();
    app.add_option("--wire-log", options.wireLogPath, "log both directions of the line, time-stamped, to FILE");
    app.add_option("--latitude", mount.latitudeDegrees, "site latitude, degrees, north positive")
        ->check(CLI::Range(-90.0, 90.0))
        ->capture_default_str();
    app.add_option("--longitude", mount.longitudeDegrees,
                   "site longitude, degrees, EAST positive (the mount counts east positive too; the host's "
                   "site facade is west-positive)")
        ->check(CLI::Range(-180.0, 180.0))
        ->capture_default_str();
    app.add_option("--gps-state", mount.gpsState, "0 missing, 1 no data yet, 2 data valid")
        ->check(CLI::Range(0, 2))
        ->capture_default_str();
    app.add_option("--slew-speed", mount.slewDegreesPerSecond, "slew speed, degrees per second")
        ->check(CLI::Range(0.1, 90.0))
        ->capture_default_str();
    app.add_flag("--start-parked", mount.startParked, "start parked instead of at the zero position");
    app.add_option("--link", link,
                   "also make PATH a symbolic link to the device, kept across a vanished port; only "
                   "a missing PATH or an earlier simulator's link to a pseudo-terminal is replaced, "
                   "and only the link made is removed at exit");
}

std::vector<FaultRule> faultRules(const FaultSettings& settings) {
    std::vector<FaultRule> rules;
    for (const std::string& text : settings.texts) {
        FaultRule rule = *tolvane::sim::parseFaultText(text);
        rule.lateBy = std::chrono::milliseconds(settings.lateMs);
        rule.vanishFor = std::chrono::milliseconds(settings.vanishMs);
        rules.push_back(rule);
    }
    return rules;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"A simulated mount on a pseudo-terminal. Prints the device path, then serves until "
                 "SIGINT or SIGTERM. SIGUSR1 pulls the port out, SIGUSR2 puts it back."};
    SimOptions options;
    FaultSettings faults;
    std::string link;
    addOptions(app, options, faults, link);
    CLI11_PARSE(app, argc, argv);
    options.faults = faultRules(faults);
    const std::string linkProblem = link.empty() ? "" : tolvane::sim::linkPathProblem(link);
    if (!linkProblem.empty()) {
        std::fprintf(stderr, "tolvane-sim: --link: %s\n", linkProblem.c_str());
        return 2;
    }

    // Signals are taken by sigwait below, never by the serving thread.
    sigset_t signals;
    sigemptyset(&signals);
    for (int signal : {SIGINT, SIGTERM, SIGUSR1, SIGUSR2}) sigaddset(&signals, signal);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    auto mount = std::make_shared<tolvane::sim::MountSimulator>(options);
    tolvane::sim::PtyServer server(mount, link);
    std::string error;
    if (!server.start(error)) {
        std::fprintf(stderr, "tolvane-sim: cannot open a pseudo-terminal (%s)\n", error.c_str());
        return 1;
    }
    std::printf("%s\n", server.devicePath().c_str());
    std::fflush(stdout);

    while (true) {
        int signal = 0;
        if (sigwait(&signals, &signal) != 0) break;
        if (signal == SIGUSR1) server.vanishPort(std::chrono::milliseconds(faults.vanishMs));
        else if (signal == SIGUSR2) server.restorePort();
        else break;
    }
    server.stop();
    return 0;
}
