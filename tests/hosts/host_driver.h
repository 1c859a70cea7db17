#pragma once
// One host on tolvane-sim, driven the way its own clients drive it: the table of
// behaviour runs every case through this, for tolvane, the INDI driver and
// tolvane-alpaca alike. A report is what the host told its user of a failure,
// whole, as its user reads it; "" when it told none.
#include <chrono>
#include <csignal>
#include <memory>
#include <string>
#include <vector>

namespace tolvane::hosts {

using namespace std::chrono_literals;

struct Target {
    double raHours;
    double decDegrees;
};

class HostDriver {
public:
    virtual ~HostDriver() = default;

    // tolvane-sim with these arguments (and a wire log), the host beside it; false
    // with problem set when either did not start.
    virtual bool start(const std::vector<std::string>& simArguments, std::string& problem) = 0;
    // A client links the host to the mount: "" once linked, else the report.
    virtual std::string link() = 0;

    // A goto: "" once the mount slews, else the report.
    virtual std::string startGoto(Target target) = 0;
    // Its gotos need tracking (Alpaca's, as ITelescope has it): startGoto turns it
    // on first, and a stopped goto leaves the mount tracking.
    virtual bool gotosNeedTracking() const { return false; }
    // Another goto while the mount still slews from the one before: as startGoto.
    virtual std::string gotoWhileSlewing(Target target) = 0;
    // The RA axis east at the fastest speed: "" once the mount moves, else the report.
    virtual std::string startJog() = 0;

    // Pulls the simulator's port out; the report once the host counts the link lost.
    virtual std::string pullPort() = 0;
    void restorePort() { signalSimulator(SIGUSR2); }

    virtual void signalHost(int signal) = 0;
    // True once the host's process ended.
    virtual bool awaitHostEnd(std::chrono::milliseconds within) = 0;
    // The host's client goes away as the host knows it.
    virtual void dropClient() = 0;
    // Ends the host outright, so that nothing more reaches the mount.
    virtual void killHost() = 0;

    virtual void signalSimulator(int signal) = 0;
    virtual std::string wireLog() const = 0;
    virtual std::string device() const = 0;
    // A folder of the rig's own, for files of the test.
    virtual std::string folder() const = 0;
    // What the host wrote, for a failure's message.
    virtual std::string hostOutput() = 0;
};

std::unique_ptr<HostDriver> makeTolvaneDriver();
std::unique_ptr<HostDriver> makeIndiDriver();
std::unique_ptr<HostDriver> makeAlpacaDriver();

}  // namespace tolvane::hosts
