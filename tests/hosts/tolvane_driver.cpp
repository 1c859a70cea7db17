// tolvane: one run per command, each on a terminal of its own as a person runs it;
// its client is that terminal. A failure is its last "tolvane: " line.
#include <csignal>
#include <cstdio>

#include "tests/e2e/child_process.h"
#include "tests/e2e/terminal_child.h"
#include "tests/hosts/host_driver.h"
#include "tests/hosts/sim_on_pty.h"

namespace tolvane::hosts {
namespace {

constexpr auto RunEndsWithin = 30s;

// The last line the program began with "tolvane: ", without the terminal's line ends.
std::string lastReport(const std::string& written) {
    const std::size_t at = written.rfind("tolvane: ");
    if (at == std::string::npos) return "";
    const std::size_t end = written.find_first_of("\r\n", at);
    return written.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// Decimal, as a person may type them.
std::string decimalText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%+.6f", value);
    return text;
}

class TolvaneDriver : public HostDriver {
public:
    bool start(const std::vector<std::string>& simArguments, std::string& problem) override {
        return sim_.start("/tmp/tolvane-hosts-tolvane-", simArguments, problem);
    }

    // tolvane links for each run: a status run shows whether it can.
    std::string link() override {
        e2e::ChildProcess status(arguments({"status"}));
        const e2e::ChildProcess::Ending ended = status.finish(RunEndsWithin);
        written_ += ended.error;
        return ended.exited && ended.exitCode == 0 ? "" : lastReport(ended.error);
    }

    std::string startGoto(Target target) override {
        return startMotion({"goto", decimalText(target.raHours).substr(1), decimalText(target.decDegrees)},
                           "° left");
    }

    // One run holds the port: the run before is ended outright, its slew left running.
    std::string gotoWhileSlewing(Target target) override {
        killHost();
        return startGoto(target);
    }

    std::string startJog() override { return startMotion({"jog", "e", "256x", "15"}, "jog: east"); }

    // The run tells the loss when it next reaches the line: a jog at its end.
    std::string pullPort() override {
        sim_.signal(SIGUSR1);
        if (!motion_) return "";
        if (!motion_->await("tolvane: ", 25s)) return lastReport(motion_->screen());
        motion_->await("\n", 2s, motion_->screen().rfind("tolvane: "));
        return lastReport(motion_->screen());
    }

    void signalHost(int signal) override {
        if (motion_) motion_->signal(signal);
    }

    bool awaitHostEnd(std::chrono::milliseconds within) override {
        if (!motion_) return true;
        const e2e::TerminalChild::Ending ended = motion_->finish(within);
        lastScreen_ = motion_->screen();
        written_ += lastScreen_;
        motion_.reset();
        return ended.exited || ended.signal != 0;
    }

    void dropClient() override {
        if (motion_) motion_->hangUp();
    }

    void killHost() override {
        signalHost(SIGKILL);
        awaitHostEnd(5s);
    }

    void signalSimulator(int signal) override { sim_.signal(signal); }
    std::string wireLog() const override { return sim_.wireLog(); }
    std::string device() const override { return sim_.device(); }
    std::string folder() const override { return sim_.folder(); }
    std::string hostOutput() override { return written_ + (motion_ ? motion_->screen() : ""); }

private:
    std::vector<std::string> arguments(std::vector<std::string> words) const {
        std::vector<std::string> argv{TOLVANE_PROGRAM, "--settings", sim_.folder() + "/settings.ini",
                                      "--port", sim_.device()};
        argv.insert(argv.end(), words.begin(), words.end());
        return argv;
    }

    // "" once the run shows the motion's progress; the report when it ended first.
    std::string startMotion(std::vector<std::string> words, const std::string& progress) {
        motion_ = std::make_unique<e2e::TerminalChild>(arguments(std::move(words)),
                                                       std::vector<std::string>{});
        if (motion_->await(progress, 10s)) return "";
        awaitHostEnd(5s);
        const std::string report = lastReport(lastScreen_);
        return report.empty() ? "the run showed no progress: " + lastScreen_ : report;
    }

    SimOnPty sim_;
    std::unique_ptr<e2e::TerminalChild> motion_;
    std::string lastScreen_;  // of the run that ended last
    std::string written_;
};

}  // namespace

std::unique_ptr<HostDriver> makeTolvaneDriver() { return std::make_unique<TolvaneDriver>(); }

}  // namespace tolvane::hosts
