// The INDI driver under indiserver, driven by INDI's own clients through the INDI
// rig; its client's going is DISCONNECT. A failure is its first error or warning
// message after the request.
#include <signal.h>

#include <fstream>
#include <sstream>

#include "tests/hosts/host_driver.h"
#include "tests/indi/indi_rig.h"

namespace tolvane::hosts {
namespace {

using indi_e2e::IndiRig;

constexpr int Busy = 2;
constexpr int Alert = 3;

std::string gotoAssignment(Target target) {
    std::ostringstream text;
    text << "EQUATORIAL_EOD_COORD.RA;DEC=" << target.raHours << ";" << target.decDegrees;
    return text.str();
}

// A process that ended, or a zombie its parent has yet to reap.
bool processGone(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string skipped;
    std::string state;
    if (!(stat >> skipped)) return true;
    // The name in parentheses holds no blank here: indi_tolvane_telescope.
    stat >> skipped >> state;
    return state == "Z" || state == "X";
}

class IndiDriver : public HostDriver {
public:
    bool start(const std::vector<std::string>& simArguments, std::string& problem) override {
        rig_ = std::make_unique<IndiRig>(simArguments);
        rig_->listenToMessages();
        if (rig_->driverPid() > 0) return true;
        problem = "indiserver did not start its driver: " + rig_->serverErrors();
        return false;
    }

    std::string link() override {
        const std::size_t said = rig_->messages().size();
        std::string problem;
        if (rig_->connect(problem)) return "";
        rig_->reportMark();  // reads what came meanwhile
        const std::string report = reportSince(said);
        return report.empty() ? problem : report;
    }

    std::string startGoto(Target target) override {
        const std::size_t said = rig_->messages().size();
        const std::size_t reported = rig_->reportMark();
        if (rig_->set(gotoAssignment(target)) != 0) return "indi_setprop failed";
        const int state = rig_->awaitReportOf(reported, "EQUATORIAL_EOD_COORD", {Busy, Alert});
        if (state == Busy) return "";
        return reportAfter(said, state == Alert ? "" : "the goto was neither taken nor refused");
    }

    // While the mount slews every poll shows Busy: a new slew shows on the wire instead.
    std::string gotoWhileSlewing(Target target) override {
        const std::size_t said = rig_->messages().size();
        const std::size_t reported = rig_->reportMark();
        const std::size_t sent = rig_->mark();
        if (rig_->set(gotoAssignment(target)) != 0) return "indi_setprop failed";
        if (rig_->awaitReportOf(reported, "EQUATORIAL_EOD_COORD", {Alert}, 3s) == Alert)
            return reportAfter(said, "");
        return rig_->awaitCommand(sent, ":MS1#", 1s) ? "" : reportAfter(said, "");
    }

    std::string startJog() override {
        const std::size_t said = rig_->messages().size();
        const std::size_t sent = rig_->mark();
        if (rig_->set("TELESCOPE_SLEW_RATE.256x=On") != 0 ||
            rig_->set("TELESCOPE_MOTION_WE.MOTION_EAST=On") != 0)
            return "indi_setprop failed";
        if (rig_->awaitCommand(sent, ":me#")) return "";
        return reportAfter(said, "the move never reached the mount");
    }

    // Failed polls are warnings; the link counted lost is an error. The first says why.
    std::string pullPort() override {
        const std::size_t said = rig_->messages().size();
        rig_->signalSimulator(SIGUSR1);
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (rig_->messages().find("[ERROR]", said) == std::string::npos &&
               std::chrono::steady_clock::now() < deadline)
            readFor(50ms);
        return reportSince(said);
    }

    void signalHost(int signal) override {
        signalled_ = rig_->driverPid();
        if (signalled_ > 0) ::kill(signalled_, signal);
    }

    // The driver is indiserver's child: its end is seen in /proc.
    bool awaitHostEnd(std::chrono::milliseconds within) override {
        if (signalled_ <= 0) return false;
        const auto deadline = std::chrono::steady_clock::now() + within;
        while (!processGone(signalled_)) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            readFor(20ms);
        }
        return true;
    }

    void dropClient() override { rig_->set("CONNECTION.DISCONNECT=On"); }

    void killHost() override {
        signalHost(SIGKILL);
        awaitHostEnd(5s);
    }

    void signalSimulator(int signal) override { rig_->signalSimulator(signal); }
    std::string wireLog() const override { return rig_->folder() + "/wire.log"; }
    std::string device() const override { return rig_->folder() + "/mount"; }
    std::string folder() const override { return rig_->folder(); }
    std::string hostOutput() override { return rig_->messages() + rig_->serverErrors(); }

private:
    // The first error or warning among the messages after the first said of them.
    std::string reportSince(std::size_t said) const {
        std::istringstream lines(rig_->messages().substr(said));
        for (std::string line; std::getline(lines, line);)
            if (line.find("[ERROR]") != std::string::npos ||
                line.find("[WARNING]") != std::string::npos)
                return line;
        return "";
    }

    // The report, awaited a little: the message may come after the property's state.
    std::string reportAfter(std::size_t said, const std::string& otherwise) {
        const auto deadline = std::chrono::steady_clock::now() + 2s;
        while (reportSince(said).empty() && std::chrono::steady_clock::now() < deadline)
            readFor(50ms);
        const std::string report = reportSince(said);
        return report.empty() ? otherwise : report;
    }

    // Reads the server's reports and messages for a while.
    void readFor(std::chrono::milliseconds slice) { rig_->awaitMessage("\n\n", slice); }

    std::unique_ptr<IndiRig> rig_;
    pid_t signalled_ = 0;
};

}  // namespace

std::unique_ptr<HostDriver> makeIndiDriver() { return std::make_unique<IndiDriver>(); }

}  // namespace tolvane::hosts
