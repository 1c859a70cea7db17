#pragma once
// One indiserver running indi_tolvane_telescope, on a free loopback port and a
// socket path of its own, with tolvane-sim serving the mount and logging the
// wire. INDI's own clients drive it.
#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/child_process.h"

namespace tolvane::indi_e2e {

using namespace std::chrono_literals;

// One command the driver wrote, as the simulator's wire log has it.
struct WireCommand {
    double seconds;  // since the simulator started
    std::string text;
};

class IndiRig {
public:
    // simArguments go to tolvane-sim after its wire log and port link.
    explicit IndiRig(std::vector<std::string> simArguments = {});
    ~IndiRig();
    IndiRig(const IndiRig&) = delete;
    IndiRig& operator=(const IndiRig&) = delete;

    // Points DEVICE_PORT at the simulator and connects; false with problem set.
    bool connect(std::string& problem);

    // indi_setprop "Tolvane.<assignment>"; its exit code.
    int set(const std::string& assignment);
    // Several assignments in one indi_setprop, sent together.
    int setTogether(const std::vector<std::string>& assignments);
    // indi_getprop of "Tolvane.<property>.<element>"; "" when it has none.
    std::string get(const std::string& propertyElement);
    // indi_eval -w: true once expression holds within the deadline.
    bool await(const std::string& expression, std::chrono::milliseconds within = 10s);
    // A property's state as indi_eval counts it: 0 Idle, 1 Ok, 2 Busy, 3 Alert.
    bool awaitState(const std::string& property, int state, std::chrono::milliseconds within = 10s);
    // XML sent as it is, for requests INDI's clients refuse to send.
    bool sendXml(const std::string& xml);

    // The driver's commands so far; marks cut the log into steps.
    std::vector<WireCommand> wire() const;
    std::size_t mark() const { return wire().size(); }
    // Commands since mark, without the polls (":GEP#", ":GLS#", ":GUT#").
    std::vector<std::string> commandsSince(std::size_t mark) const;
    // Waits until the commands since mark include text.
    bool awaitCommand(std::size_t mark, const std::string& text,
                      std::chrono::milliseconds within = 5s) const;

    // From now on the driver's messages (its log) are kept.
    void listenToMessages();
    // Waits until a message kept holds text; true when one does.
    bool awaitMessage(const std::string& text, std::chrono::milliseconds within = 10s);
    // The messages kept so far, one a line, as a person reads them.
    const std::string& messages() const { return messages_; }
    // Marks the property reports so far (listening from now, if not yet).
    std::size_t reportMark();
    // Waits for a report since mark that property is in state: what a client
    // subscribed before the request sees, however briefly the state lasts.
    bool awaitReport(std::size_t mark, const std::string& property, int state,
                     std::chrono::milliseconds within = 10s);
    // The first of states reported for property since mark; -1 at the deadline.
    int awaitReportOf(std::size_t mark, const std::string& property,
                      const std::vector<int>& states, std::chrono::milliseconds within = 10s);

    void signalSimulator(int signal);
    // Waits until the simulator's wire log holds a note with text ("the port is back").
    bool awaitSimulatorNote(const std::string& text, std::chrono::milliseconds within = 5s) const;
    void signalServer(int signal);
    // The driver's process, indiserver's one child; false when there is none.
    bool signalDriver(int signal);
    // Its process id, 0 when there is none.
    pid_t driverPid() const;
    const std::string& folder() const { return folder_; }
    std::string serverErrors();

private:
    int runClient(std::vector<std::string> argv, std::string* output = nullptr,
                  std::chrono::milliseconds within = 0s);

    std::string folder_;
    std::string portText_;
    std::string devicePath_;
    std::unique_ptr<e2e::ChildProcess> simulator_;
    std::unique_ptr<e2e::ChildProcess> server_;
    // Reads what the listener has within the deadline; false once it cannot.
    bool readListener(std::chrono::steady_clock::time_point deadline);

    struct Report {
        std::string property;
        std::string state;
    };
    int listener_ = -1;
    std::string received_;  // the XML since the last whole tag
    std::string messages_;
    std::vector<Report> reports_;
};

// Every command is a poll.
bool isPoll(const std::string& command);

// The driver's commands in tolvane-sim's wire log at path.
std::vector<WireCommand> readWireCommands(const std::string& path);

}  // namespace tolvane::indi_e2e
